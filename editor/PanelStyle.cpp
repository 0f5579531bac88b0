/*
 * Gives overlay panels their font, centred position, backdrop and child handling. The only state
 * is the family name, chosen on the first call and then kept.
 */
#include "PanelStyle.h"

const juce::String& PanelStyle::family()
{
    static const juce::String name =
        juce::Font::findAllTypefaceNames().contains("Arial") ? "Arial" : "Liberation Sans";
    return name;
}

juce::Font PanelStyle::font(const juce::String& style, float height)
{
    return juce::Font(family(), style, height);
}

juce::Point<int> PanelStyle::centredOrigin(juce::Rectangle<int> overlay, int panelWidth, int panelHeight)
{
    // Relative to the overlay's own corner, so its x and y are ignored. A panel larger than the
    // overlay gets a negative origin.
    return {(overlay.getWidth() - panelWidth) / 2, (overlay.getHeight() - panelHeight) / 2};
}

void PanelStyle::paintBackdrop(juce::Graphics& g, juce::Rectangle<int> panel)
{
    // The panel colour 0xFF1A1A19 brightened by 0.4, at alpha 0.4.
    g.fillAll(juce::Colour(0x665B5B5A));
    g.setColour(juce::Colour(0xFF1A1A19));
    g.fillRoundedRectangle(panel.toFloat(), 6.0f);
}

void PanelStyle::showChild(juce::Component& parent, juce::Component& child)
{
    if (child.getParentComponent() != &parent)
        parent.addAndMakeVisible(child);
    else
        child.setVisible(true);
}
