#pragma once

#include "FilmStripSlider.h"

#include <LevelMeter.h>
#include <ValueMapper.h>

#include <juce_gui_basics/juce_gui_basics.h>

// The valve behind the grille: dark while the valve stage is off, ramping up frame by frame to
// a dim glow when it is switched on, then glowing with the valve meter's level, and ramping
// down to dark when it is switched off. Message thread only.
class ValveComponent : public juce::Component, public juce::Timer
{
public:
    ValveComponent();
    ~ValveComponent() override;

    // A null meter is ignored; the previous source stays.
    void setLevelSource(LevelMeter* meter) noexcept;
    void switchOn();
    void switchOff() noexcept;

    // The glow for the source's current left level, 25 to 40; needs a source.
    float levelToGlowValue() const;
    // The glow for a meter reading (the level in dB plus 3, truncated toward zero).
    float glowValueForReading(int reading) const;

    void resized() override;
    void timerCallback() override;

    double getDisplayValue() const { return strip.getValue(); }
    bool isGlowing() const noexcept { return isOn; }
    bool isSwitchingOff() const noexcept { return switchingOff; }
    const FilmStripSlider& getStrip() const noexcept { return strip; }

    static constexpr int glowMin = 25;
    static constexpr int numFrames = 65;
    static constexpr int glowMax = 40;
    static constexpr int timerIntervalMs = 83;

private:
    void setDisplayValue(double v);

    FilmStripSlider strip;
    ValueMapper glowMapper;
    bool isOn = false;
    bool switchingOff = false;
    LevelMeter* levelSource = nullptr;
};
