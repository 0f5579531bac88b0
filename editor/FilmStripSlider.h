#pragma once

#include "RandomLockable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FloatParameter;

// The editor's knob and meter: a slider that shows one frame of a vertical film strip, picked
// from its value, with the parameter's display text in its value bubble and the "Randomizer"
// lock menu. Alt resets the knob to its double-click value.
class FilmStripSlider : public juce::Slider, public RandomLockable
{
public:
    FilmStripSlider();
    ~FilmStripSlider() override;

    // A null image, or a count below 1, leaves the knob without frames.
    void setFilmStrip(juce::Image image, int frameCount);
    void setParameter(FloatParameter* newParameter) noexcept { parameter = newParameter; }

    // The frame shown for a value: trunc((v - min) / (max - min) x last), clamped to
    // [0, last]; a value that is not finite shows frame 0; -1 (nothing drawn) without frames
    // or when max is not above min.
    static int frameIndexFor(double value, double minimum, double maximum, int frameCount);
    int getFrameIndex() const;

    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    juce::String getTextFromValue(double value) override;

private:
    FloatParameter* parameter = nullptr;
    juce::Image filmStrip;
    int numFrames = 0;
    int lastFrameIndex = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};
