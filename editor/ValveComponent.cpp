/*
 * Shows a valve's glow as frames of a film strip, driven by a timer. switchOn and switchOff set
 * flags, and switchOn starts the timer; each timerCallback then moves the strip one frame up or
 * down or, once the ramp up is over, follows the meter. The timer stops itself when the strip is
 * dark again.
 */
#include "ValveComponent.h"

#include "EmbeddedImages.h"

#include <BrasswickImages.h>

ValveComponent::ValveComponent()
{
    glowMapper.setRanges(0.0f, 1.0f, static_cast<float>(glowMin), static_cast<float>(glowMax));

    addAndMakeVisible(strip);
    strip.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    strip.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    strip.setFilmStrip(
        EmbeddedImages::get(BrasswickImages::valveStrip_png, BrasswickImages::valveStrip_pngSize), numFrames);
    strip.setEnabled(false);
    strip.setOpaque(true);
    strip.setRange(0.0, static_cast<double>(numFrames), 1.0);
    strip.setValue(0.0, juce::dontSendNotification);
}

ValveComponent::~ValveComponent()
{
    stopTimer();
}

void ValveComponent::setLevelSource(LevelMeter* meter) noexcept
{
    if (meter != nullptr)
        levelSource = meter;
}

void ValveComponent::switchOn()
{
    isOn = false;
    switchingOff = false;
    // Restarting a running timer would reset its phase.
    if (!isTimerRunning())
        startTimer(timerIntervalMs);
}

void ValveComponent::switchOff() noexcept
{
    switchingOff = true;
}

float ValveComponent::glowValueForReading(int reading) const
{
    if (reading >= 3)
        return static_cast<float>(glowMax);
    if (reading <= -21)
        return static_cast<float>(glowMin);
    // The 24 steps from -21 to 3 become 0 to 1: a reading of -9 gives 12 / 24 = 0.5.
    const float p = juce::jlimit(0.0f, 1.0f, static_cast<float>(reading + 21) / 24.0f);
    return glowMapper.mapClamped(p);
}

float ValveComponent::levelToGlowValue() const
{
    if (levelSource == nullptr)
        return static_cast<float>(glowMin);
    // The meter reading: the left level in dB plus 3, truncated toward zero.
    return glowValueForReading(static_cast<int>(levelSource->getLevelDb(0)));
}

void ValveComponent::resized()
{
    strip.setBounds(0, 0, getWidth(), getHeight());
}

void ValveComponent::setDisplayValue(double v)
{
    strip.setValue(v, juce::dontSendNotification);
}

void ValveComponent::timerCallback()
{
    // Tested first, so switching off also works in the middle of the ramp up; it counts down from
    // the frame then shown.
    if (switchingOff)
    {
        const int v = static_cast<int>(strip.getValue() - 1.0);
        setDisplayValue(v);
        if (v <= 0)
        {
            isOn = false;
            switchingOff = false;
            stopTimer();
        }
        return;
    }
    if (!isOn)
    {
        const int v = static_cast<int>(strip.getValue() + 1.0);
        // From dark, 24 ticks show frames 1 to 24; the 25th shows nothing new but sets isOn, and
        // the level takes over one tick later, after about 2.2 seconds.
        if (v < glowMin)
            setDisplayValue(v);
        else
            isOn = true;
        return;
    }
    if (levelSource != nullptr)
        setDisplayValue(levelToGlowValue());
}
