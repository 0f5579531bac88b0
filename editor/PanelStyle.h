#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the two overlay panels share: their typeface ("Arial" where it is installed, otherwise
// the metric-compatible "Liberation Sans", looked up once per process), the dimmed backdrop
// with its rounded panel, and the panel's centring.
class PanelStyle
{
public:
    static const juce::String& family();
    static juce::Font font(const juce::String& style, float height);

    // The panel's top-left corner centred in the overlay, truncating toward zero.
    static juce::Point<int> centredOrigin(juce::Rectangle<int> overlay, int panelWidth, int panelHeight);
    // Fills the overlay with the dimming colour and draws the panel on it.
    static void paintBackdrop(juce::Graphics& g, juce::Rectangle<int> panel);
    // Adds the child when it is not yet one, and shows it.
    static void showChild(juce::Component& parent, juce::Component& child);
};
