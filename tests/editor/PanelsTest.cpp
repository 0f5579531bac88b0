/*
 * Checks the two overlays that cover the editor, the about window and the preset name window,
 * placed in a plain parent of the editor's size. Layout is compared with exact rectangles. Presses
 * are checked in two steps: getComponentAt tells which component would receive one, then the
 * handler is called directly. The name window reports a save as an action message, which arrives
 * asynchronously, so the queue is pumped before the messages are read.
 */
#include "GuiTestSupport.h"

#include <AboutWindow.h>
#include <SetPresetNameWindow.h>

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);

// The parent is declared before the panel, so the panel is destroyed first and can still leave a
// living parent.
template <typename Panel> struct InEditor
{
    InEditor()
    {
        parent.setSize(470, 517);
        // addChildComponent adds the panel without showing it, so it gets its bounds before it
        // becomes visible.
        parent.addChildComponent(panel);
        panel.setBounds(0, 0, 470, 517);
        panel.setVisible(true);
    }
    juce::Component parent;
    Panel panel;
};
} // namespace

TEST(AboutWindow, LayoutInTheEditor)
{
    InEditor<AboutWindow> e;
    auto& about = e.panel;
    // The panel is centred: (470 - 266) / 2 = 102 across, and (517 - 320) / 2 = 98.5, rounded down
    // to 98. The logo is 10 pixels wider on each side and keeps the same centre: 92 + 286 / 2 =
    // 235.
    EXPECT_EQ(about.getPanelBounds(), Rect(102, 98, 266, 320));
    EXPECT_EQ(about.getLogoComponent().getBounds(), Rect(92, 111, 286, 68));
    EXPECT_EQ(about.getCloseButton().getBounds(), Rect(359, 90, 18, 18));
    EXPECT_EQ(about.getTitleLabel().getBounds(), Rect(102, 186, 266, 21));
    EXPECT_EQ(about.getVersionLabel().getBounds(), Rect(102, 206, 266, 21));
    EXPECT_EQ(about.getCreditsLabel().getBounds(), Rect(102, 246, 266, 60));
    EXPECT_EQ(about.getSupportLabel().getBounds(), Rect(102, 321, 266, 60));
    EXPECT_EQ(about.getCopyrightLabel().getBounds(), Rect(102, 386, 266, 21));
    EXPECT_TRUE(about.isAlwaysOnTop());

    EXPECT_EQ(about.getTitleLabel().getText(), "Brasswick");
    EXPECT_EQ(about.getTitleLabel().getFont().getHeight(), 13.0f);
    EXPECT_TRUE(about.getTitleLabel().getFont().isBold());
    EXPECT_TRUE(about.getCreditsLabel().getFont().isBold());
    EXPECT_FALSE(about.getSupportLabel().getFont().isBold());
    EXPECT_EQ(about.getCreditsLabel().getFont().getHeight(), 15.0f);
    EXPECT_TRUE(about.getCreditsLabel().getText().startsWith("\n- Credits -\nProgramming: "));
    EXPECT_TRUE(about.getSupportLabel().getText().contains("\n "));
    EXPECT_EQ(about.getTitleLabel().findColour(juce::Label::textColourId), juce::Colour(0xFFB5BAC0));
}

TEST(AboutWindow, PanelFontIsAnInstalledFamily)
{
    // The temporary window lives until the end of this statement, and the name is copied out
    // before then.
    const auto family = AboutWindow().getTitleLabel().getFont().getTypefaceName();
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family;
    // JUCE quietly draws with another font when a family is missing, so a right name alone would
    // not prove what is drawn.
    EXPECT_TRUE(juce::Font::findAllTypefaceNames().contains(family)) << family << " is not installed";
}

TEST(AboutWindow, VersionLineNamesThePlatformOfTheBuild)
{
    EXPECT_EQ(AboutWindow::makeVersionText("1.5.2", "Win", 64), "Version: 1.5.2 (Win 64 Bits)");
    // The version and platform are spelled out here and below, so both lines have to change
    // together with the version.
    EXPECT_EQ(AboutWindow().getVersionText(), "Version: 1.5.2 (Linux 64 Bits)");
    InEditor<AboutWindow> e;
    EXPECT_EQ(e.panel.getVersionLabel().getText(), "Version: 1.5.2 (Linux 64 Bits)");
}

TEST(AboutWindow, AnyPressHidesIt)
{
    InEditor<AboutWindow> e;
    auto& about = e.panel;
    for (const auto mods : {left, rightButton})
    {
        // The points are a corner of the dimmed area, the logo and the credits label. The last two
        // lie on child components, which therefore have to let presses through to the panel.
        for (const auto where :
             {juce::Point<float>(5, 5), juce::Point<float>(200, 150), juce::Point<float>(235, 300)})
        {
            // Each round ends with the window hidden, so it has to be shown again first.
            about.setVisible(true);
            // Only the close button takes presses of its own; everything else reaches the panel.
            auto* hit = about.getComponentAt(where.toInt());
            EXPECT_EQ(hit, &about) << where.toString();
            about.mouseDown(GuiTest::mouseEvent(about, mods, where));
            EXPECT_FALSE(about.isVisible());
        }
    }
    about.setVisible(true);
    // The middle of the close button: 359 + 9 and 90 + 9.
    EXPECT_EQ(about.getComponentAt(juce::Point<int>(368, 99)), &about.getCloseButton());
    EXPECT_TRUE(about.getCloseButton().getTriggeredOnMouseDown());
    about.buttonClicked(&about.getCloseButton());
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutWindow, DimsTheEditorAndDrawsThePanel)
{
    InEditor<AboutWindow> e;
    const auto image = GuiTest::snapshot(e.panel);
    const auto dim = image.getPixelAt(5, 5);
    // The snapshot starts out transparent, so the alpha is the dimming itself: 0x66 is 102 of 255,
    // or 40 %.
    EXPECT_EQ(dim.getAlpha(), 0x66);
    // 0x5B is 91. At 40 % it is stored as 36 instead of 36.4, and 36 / 0.4 reads back as 90, hence
    // the tolerance of 1.
    EXPECT_NEAR(dim.getRed(), 0x5B, 1); // premultiplied storage rounds
    EXPECT_NEAR(dim.getBlue(), 0x5A, 1);
    // Just inside the panel's lower left corner: 8 pixels from its left edge at 102 and 4 above
    // its bottom edge at 98 + 320 = 418.
    EXPECT_EQ(image.getPixelAt(110, 420 - 6).getAlpha(), 255);
}

TEST(SetPresetNameWindow, LayoutInTheEditor)
{
    InEditor<SetPresetNameWindow> e;
    auto& w = e.panel;
    // Centred like the about panel: (470 - 230) / 2 = 120, and (517 - 108) / 2 = 204.5 becomes
    // 204.
    EXPECT_EQ(w.getPanelBounds(), Rect(120, 204, 230, 108));
    EXPECT_EQ(w.getPromptLabel().getBounds(), Rect(132, 216, 172, 22));
    EXPECT_EQ(w.getNameEditor().getBounds(), Rect(135, 242, 200, 24));
    EXPECT_EQ(w.getCancelButton().getBounds(), Rect(134, 276, 82, 22));
    EXPECT_EQ(w.getSaveButton().getBounds(), Rect(255, 276, 82, 22));
    EXPECT_EQ(w.getPromptLabel().getText(), "Set a name for this preset:");
    EXPECT_TRUE(w.getPromptLabel().getFont().isBold());
    EXPECT_EQ(w.getPromptLabel().getFont().getHeight(), 16.0f);
    EXPECT_EQ(w.getSaveButton().getButtonText(), "Save");
    EXPECT_EQ(w.getCancelButton().getButtonText(), "Cancel");
    EXPECT_NE(dynamic_cast<juce::LookAndFeel_V3*>(&w.getLookAndFeel()), nullptr);
}

TEST(SetPresetNameWindow, PressesOnTheDimmedAreaHideItPressesOnThePanelDoNot)
{
    InEditor<SetPresetNameWindow> e;
    auto& w = e.panel;
    // The panel's empty parts belong to the blocker, not to the overlay.
    EXPECT_NE(w.getComponentAt(juce::Point<int>(125, 300)), &w);
    EXPECT_NE(w.getComponentAt(juce::Point<int>(345, 208)), &w);
    // One pixel outside the panel's corner at (120, 204), where the dimmed area begins.
    EXPECT_EQ(w.getComponentAt(juce::Point<int>(119, 203)), &w);
    w.mouseDown(GuiTest::mouseEvent(w, rightButton, {10, 10}));
    EXPECT_FALSE(w.isVisible());
}

TEST(SetPresetNameWindow, SaveOnlyWithANonEmptyName)
{
    InEditor<SetPresetNameWindow> e;
    auto& w = e.panel;
    GuiTest::ActionRecorder actions;
    w.addActionListener(&actions);

    w.setPresetName("");
    GuiTest::snapshot(w); // drawing re-applies the rule
    EXPECT_FALSE(w.getSaveButton().isEnabled());
    // The return key must follow the same rule as the disabled button, or it would be a way round
    // it.
    w.textEditorReturnKeyPressed(w.getNameEditor());
    GuiTest::pumpMessages(20);
    EXPECT_TRUE(actions.messages.isEmpty());
    EXPECT_TRUE(w.isVisible());

    w.setPresetName("My Crunch");
    GuiTest::pumpMessages(20); // the field reports its change asynchronously
    EXPECT_TRUE(w.getSaveButton().isEnabled());
    // Two presses give two messages, because the window stays open and does not filter repeats;
    // the receiver has to cope with the second.
    w.buttonClicked(&w.getSaveButton());
    w.buttonClicked(&w.getSaveButton());
    GuiTest::pumpMessages(20);
    EXPECT_EQ(actions.messages, juce::StringArray({"SavePresetButtonClicked", "SavePresetButtonClicked"}));
    EXPECT_EQ(w.getPresetName(), "My Crunch");
    EXPECT_TRUE(w.isVisible()) << "the editor hides it after saving";

    actions.messages.clear();
    // Blanks count as a name here. The window refuses nothing but empty text; names of blanks are
    // turned down later, by PresetBrowser::saveAs.
    w.getNameEditor().setText("   ", true);
    w.getNameEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    GuiTest::pumpMessages(20);
    EXPECT_EQ(actions.messages, juce::StringArray({"SavePresetButtonClicked"}));
    EXPECT_EQ(w.getPresetName(), "   ") << "taken as typed";

    w.getNameEditor().setText("", true);
    GuiTest::pumpMessages(20);
    EXPECT_FALSE(w.getSaveButton().isEnabled());
}

TEST(SetPresetNameWindow, CancelHidesAndKeepsTheLastAcceptedName)
{
    InEditor<SetPresetNameWindow> e;
    auto& w = e.panel;
    GuiTest::ActionRecorder actions;
    w.addActionListener(&actions);
    w.setPresetName("Kept");
    w.acceptName();
    // Text in the field is not yet the preset name: getPresetName changes on accepting, so
    // cancelling leaves "Kept" and sends no second message.
    w.setPresetName("Typed but cancelled");
    w.buttonClicked(&w.getCancelButton());
    GuiTest::pumpMessages(20);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.getPresetName(), "Kept");
    EXPECT_EQ(actions.messages, juce::StringArray({"SavePresetButtonClicked"}));
}
