/*
 * Draws popup menu items and strips the combo box down to its text. drawPopupMenuItem works
 * inwards on one rectangle: the icon column from the left, the arrow from the right, then the text
 * in what remains.
 */
#include "mLookAndFeel.h"

mLookAndFeel::mLookAndFeel()
{
    // JUCE draws the combo box's "nothing selected" text with this table's colour, not the box's.
    setColour(juce::ComboBox::textColourId, juce::Colour(comboTextColour));
}

void mLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced(5, 0);
        // For an area 10 high, 4 pixels are skipped, so the dark line falls on row 4 and the light
        // one on row 5, counted from 0.
        r.removeFromTop(r.getHeight() / 2 - 1);
        g.setColour(juce::Colour(0x33000000));
        g.fillRect(r.removeFromTop(1));
        g.setColour(juce::Colour(0x66FFFFFF));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    auto colour = findColour(juce::PopupMenu::textColourId);
    if (textColour != nullptr)
        colour = *textColour;

    auto r = area.reduced(1);
    // The highlight has its own text colour, so a textColour passed in shows only on items that
    // are not highlighted.
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour(colour);
    }

    // Opacity changes the colour set above, so it must follow setColour. Tick, arrow and text are
    // dimmed by it; the icon is drawn at its own opacity of 1.
    if (!isActive)
        g.setOpacity(0.3f);

    // Unlike JUCE's own, the font keeps its full height whatever the item's.
    const auto font = getPopupMenuFont();
    g.setFont(font);

    // The column is taken off even with no icon or tick, so the texts line up. With r 20 high it
    // is 25 wide, and reduced(3) leaves 19 by 14.
    const auto iconArea = r.removeFromLeft((r.getHeight() * 5) / 4).reduced(3).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea, true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = static_cast<float>(r.removeFromRight(static_cast<int>(arrowH)).getX());
        const auto halfH = static_cast<float>(r.getY() + r.getHeight() / 2);
        juce::Path arrow;
        arrow.addTriangle(x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
        g.fillPath(arrow);
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}

juce::Font mLookAndFeel::getPopupMenuFont()
{
    return juce::Font(14.0f);
}

int mLookAndFeel::getDefaultMenuBarHeight()
{
    return 22;
}

// The text still shows, because the combo box keeps it in a child label.
void mLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font mLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return juce::Font(14.0f);
}

void mLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // No arrow is drawn, so no room is kept for one at the right.
    label.setBounds(1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}
