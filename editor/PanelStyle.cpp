#include "PanelFonts.h"

const juce::String& PanelFonts::family()
{
    static const juce::String name = juce::Font::findAllTypefaceNames().contains("Arial") ? "Arial"
                                                                                            : "Liberation Sans";
    return name;
}

juce::Font PanelFonts::make(const juce::String& style, float height)
{
    return juce::Font(family(), style, height);
}
