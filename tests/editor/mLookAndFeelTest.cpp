/*
 * Draws with the custom look and feel into off-screen images and judges it by the pixels left
 * behind, along with direct checks of fonts, sizes and colours. drawItem paints one menu item on a
 * transparent image, and inkWidth and maxAlpha measure how wide and how opaque the marks are, so
 * an alpha of 0 means nothing was drawn there. ShrinkingLookAndFeel supplies JUCE's own drawing
 * for comparison. The combo box tests attach the look and feel to a box and detach it before they
 * end.
 */
#include "GuiTestSupport.h"

#include <mLookAndFeel.h>

#include <gtest/gtest.h>

namespace
{
// Draws one menu item on a transparent image.
template <typename LookAndFeel>
juce::Image drawItem(LookAndFeel& laf, int width, int height, bool isSeparator, bool isActive, bool isTicked,
                     const juce::String& text, const juce::Drawable* icon = nullptr)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    // The fixed false values are the highlighted and sub-menu flags, the empty braces are the
    // shortcut text, and the last null passes no text colour of its own.
    laf.drawPopupMenuItem(g, {0, 0, width, height}, isSeparator, isActive, false, isTicked, false, text, {},
                          icon, nullptr);
    return image;
}

// Counts columns from the leftmost to the rightmost mark, gaps included. With no marks the result
// is negative: a blank image 600 wide gives -1 - 600 + 1 = -600.
int inkWidth(const juce::Image& image)
{
    int first = image.getWidth(), last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
            {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last - first + 1;
}

// The right and bottom edges are exclusive, and an empty area gives 0.
juce::uint8 maxAlpha(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::uint8 m = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            m = std::max(m, image.getPixelAt(x, y).getAlpha());
    return m;
}

// JUCE's own drawing with the same 14-pixel font, which it shrinks to fit short items.
struct ShrinkingLookAndFeel : juce::LookAndFeel_V3
{
    juce::Font getPopupMenuFont() override { return juce::Font(14.0f); }
};

const juce::String longText = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
} // namespace

TEST(mLookAndFeel, FontsAndSizes)
{
    mLookAndFeel laf;
    EXPECT_EQ(laf.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FALSE(laf.getPopupMenuFont().isBold());
    EXPECT_EQ(laf.getDefaultMenuBarHeight(), 22);

    juce::ComboBox tall;
    // At 40 pixels high the box has room for a larger font, so 14 shows that the size does not
    // follow the box.
    tall.setBounds(0, 0, 100, 40);
    EXPECT_EQ(laf.getComboBoxFont(tall).getHeight(), 14.0f);

    int width = 0, height = 0;
    // The -1 asks for no particular item height, which leaves the 18 to the look and feel.
    laf.getIdealPopupMenuItemSize("Lock Random", false, -1, width, height);
    EXPECT_EQ(height, 18);
}

TEST(mLookAndFeel, MenuItemTextKeepsItsFullHeight)
{
    mLookAndFeel laf;
    ShrinkingLookAndFeel shrinking;
    const auto ours = inkWidth(drawItem(laf, 600, 18, false, true, false, longText));
    const auto juces = inkWidth(drawItem(shrinking, 600, 18, false, true, false, longText));
    EXPECT_GT(ours, juces) << "an 18-pixel item is not shrunk to 13.85";
    // At 40 pixels high JUCE has room for the full 14-pixel font, so both widths should agree to
    // within a pixel.
    const auto roomy = inkWidth(drawItem(shrinking, 600, 40, false, true, false, longText));
    EXPECT_NEAR(ours, roomy, 1) << "same as JUCE's where nothing needs shrinking";
}

TEST(mLookAndFeel, SeparatorLines)
{
    mLookAndFeel laf;
    // An even and an odd height check the integer division: 10 puts the lines on rows 4 and 5, and
    // 7 puts them on rows 2 and 3.
    for (const int h : {10, 7})
    {
        const auto image = drawItem(laf, 60, h, true, true, false, {});
        const int top = h / 2 - 1;
        // A black line at 20 percent opacity (0x33 of 0xFF) sits directly above a white one at 40
        // percent (0x66).
        EXPECT_EQ(image.getPixelAt(30, top).getARGB(), 0x33000000u) << h;
        EXPECT_EQ(image.getPixelAt(30, top + 1).getARGB(), 0x66FFFFFFu) << h;
        EXPECT_EQ(image.getPixelAt(5, top).getAlpha(), 0x33);
        EXPECT_EQ(image.getPixelAt(54, top).getAlpha(), 0x33);
        EXPECT_EQ(image.getPixelAt(4, top).getAlpha(), 0) << "5 pixels short of the left";
        EXPECT_EQ(image.getPixelAt(55, top).getAlpha(), 0) << "5 pixels short of the right";
        // The rows above and below the pair must stay empty; for height 7 those are rows 0 and 1,
        // and 4 to 6.
        EXPECT_EQ(maxAlpha(image, {0, 0, 60, top}), 0);
        EXPECT_EQ(maxAlpha(image, {0, top + 2, 60, h - top - 2}), 0);
    }
}

TEST(mLookAndFeel, IconWinsOverTickAndInactiveItemsAreFaint)
{
    mLookAndFeel laf;
    // White has full red and the icon below has none, so the red channel shows whether a tick was
    // drawn over it.
    laf.setColour(juce::PopupMenu::textColourId, juce::Colours::white);

    juce::Image iconImage(juce::Image::ARGB, 12, 12, true);
    iconImage.clear(iconImage.getBounds(), juce::Colour(0xFF00FF00));
    juce::DrawableImage icon(iconImage);

    const auto withIcon = drawItem(laf, 120, 18, false, true, true, {}, &icon);
    // Icon area: (18 - 2) x 5 / 4 = 20 wide from x 1, reduced by 3.
    const auto centre = withIcon.getPixelAt(11, 9);
    EXPECT_EQ(centre.getGreen(), 255);
    EXPECT_EQ(centre.getRed(), 0) << "no white tick over the icon";

    const auto ticked = drawItem(laf, 120, 18, false, true, true, {});
    EXPECT_GT(maxAlpha(ticked, {4, 4, 14, 10}), 200) << "a tick without an icon";

    const auto inactive = drawItem(laf, 300, 18, false, false, true, longText);
    const auto faint = maxAlpha(inactive, inactive.getBounds());
    // Makes sure something was drawn, as a blank image would pass the upper limit. That limit
    // comes from 0.3 x 255 = 76.5, rounded up.
    EXPECT_GT(faint, 0);
    EXPECT_LE(faint, 77) << "opacity 0.3";
}

TEST(mLookAndFeel, ComboBoxDrawsOnlyItsText)
{
    mLookAndFeel laf;
    juce::ComboBox box;
    box.setLookAndFeel(&laf);
    box.setBounds(0, 0, 183, 24);

    juce::Image image(juce::Image::ARGB, 183, 24, true);
    {
        juce::Graphics g(image);
        laf.drawComboBox(g, 183, 24, false, 160, 0, 23, 24, box);
    }
    // The box's own drawing leaves no background, outline or arrow; the text belongs to the child
    // label examined next.
    EXPECT_EQ(maxAlpha(image, image.getBounds()), 0);

    juce::Label* label = nullptr;
    // The label is found by its type among the box's children.
    for (auto* child : box.getChildren())
        if ((label = dynamic_cast<juce::Label*>(child)) != nullptr)
            break;
    ASSERT_NE(label, nullptr);
    // The label starts one pixel in, takes the box's full width and loses two pixels of height: 24
    // - 2 = 22.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(1, 1, 183, 22));
    EXPECT_EQ(label->getFont().getHeight(), 14.0f);
    box.setLookAndFeel(nullptr);
}

TEST(mLookAndFeel, PlaceholderUsesTheToolbarTextColour)
{
    mLookAndFeel laf;
    EXPECT_EQ(laf.findColour(juce::ComboBox::textColourId), juce::Colour(mLookAndFeel::comboTextColour));

    juce::ComboBox box;
    box.setLookAndFeel(&laf);
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xFF20201F));
    box.setColour(juce::ComboBox::textColourId, juce::Colour(0xFFB5BAC0));
    box.setTextWhenNothingSelected("No preset loaded...");
    box.setJustificationType(juce::Justification::centred);
    box.setBounds(0, 0, 183, 24);

    // On the toolbar's own dark colour the placeholder's brightest pixel is clearly lighter.
    juce::Image image(juce::Image::RGB, 183, 24, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF20201F));
        // Paints the box, its children and whatever is painted over them; a plain paint() call
        // would cover only the first.
        box.paintEntireComponent(g, false);
    }
    int brightest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 183; ++x)
            brightest = std::max(brightest, static_cast<int>(image.getPixelAt(x, y).getBrightness() * 255));
    // The background's brightest channel is 0x20, so the text has to reach more than three times
    // that.
    EXPECT_GT(brightest, 0x60);
    box.setLookAndFeel(nullptr);
}
