#pragma once

#include <juce_graphics/juce_graphics.h>

// The overlay panels' typeface: "Arial" where it is installed, otherwise the metric-compatible
// "Liberation Sans". The family is looked up once per process.
class PanelFonts
{
public:
    static const juce::String& family();
    static juce::Font make(const juce::String& style, float height);
};
