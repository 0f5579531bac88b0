#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: popup menus with a 14-pixel item font that is never shrunk, and
// a combo box that draws no frame, background or arrow, its text over the whole width.
class mLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // The preset box's text colour, also used for its placeholder, which JUCE draws with the
    // look-and-feel's own combo-box text colour.
    static constexpr juce::uint32 comboTextColour = 0xFFB5BAC0;

    mLookAndFeel();

    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getDefaultMenuBarHeight() override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
};
