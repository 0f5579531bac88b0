// What the window shows when it opens: the page, the switches and the valve display from the
// processor's state, every control's place and stacking, the hidden overlays, the pixels at
// the defaults, and that opening tells the processor and the host nothing.
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"

#include <BrasswickImages.h>
#include <EmbeddedImages.h>

#include <cmath>
#include <functional>
#include <limits>

namespace EditorTest
{
namespace
{
// The tests set the processor's state first and open the window afterwards, because the state is
// taken over at opening. Tests that loop close the window at the end of each pass, so that the
// next open() starts from the new state.
class EditorOpeningTest : public EditorFixture
{
};

TEST_F(EditorOpeningTest, ThePageComesFromTheProcessor)
{
    struct Case
    {
        int activePage;
        bool inputOutput;
    };
    // Only 2 selects the input/output page; an unknown number such as 3 or -1 shows the main page
    // but stays stored as it is.
    for (const auto& c : {Case{2, true}, Case{1, false}, Case{0, false}, Case{3, false}, Case{-1, false}})
    {
        SCOPED_TRACE("activePage " + std::to_string(c.activePage));
        processor.setActivePage(c.activePage);
        open();
        auto ui = controls();
        const auto& expected = c.inputOutput ? ui.backgroundInputOutputImage() : ui.backgroundMainImage();
        EXPECT_TRUE(ui.background().getImage() == expected);
        EXPECT_EQ(ui.inputGainKnob().isVisible(), c.inputOutput);
        EXPECT_EQ(ui.outputGainKnob().isVisible(), c.inputOutput);
        EXPECT_EQ(ui.bassKnob().isVisible(), !c.inputOutput);
        EXPECT_EQ(ui.trebleKnob().isVisible(), !c.inputOutput);
        EXPECT_EQ(ui.harmonicsKnob().isVisible(), !c.inputOutput);
        // Opening never rewrites the page, also not an unknown one.
        EXPECT_EQ(processor.getActivePage(), c.activePage);
        close();
    }
}

TEST_F(EditorOpeningTest, SwitchesAndValveDisplayFollowTheParameters)
{
    struct Case
    {
        float valveBypass;
        bool switchOn;
        bool warmingUp;
    };
    // 0.7 is the row that tells the two rules apart: the switch already counts it as on, while the
    // display starts its ramp at 1.0 and stays dark here.
    for (const auto& c : {Case{1.0f, true, true}, Case{0.0f, false, false}, Case{0.7f, true, false}})
    {
        SCOPED_TRACE("Valve Bypass " + std::to_string(c.valveBypass));
        processor.valveBypassParam->setValue(c.valveBypass);
        open();
        auto ui = controls();
        EXPECT_EQ(ui.valveBypassButton().getToggleState(), c.switchOn);
        // No messages are pumped after open(), so the ramp has not moved yet: the timer may run,
        // but the value is still 0 and nothing glows.
        EXPECT_EQ(ui.valveDisplay().isTimerRunning(), c.warmingUp);
        EXPECT_FALSE(ui.valveDisplay().isGlowing());
        EXPECT_EQ(ui.valveDisplay().getDisplayValue(), 0.0);
        close();
    }

    // The parameter never holds a NaN; the rule the editor applies still treats one as on
    // for the switch and dark for the display.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(BrasswickAudioProcessorEditor::switchOnAtOpening(nan));
    EXPECT_FALSE(BrasswickAudioProcessorEditor::valveDisplayLitAtOpening(nan));
    EXPECT_FALSE(BrasswickAudioProcessorEditor::valveDisplayLitAtOpening(0.7f));
    EXPECT_TRUE(BrasswickAudioProcessorEditor::valveDisplayLitAtOpening(1.0f));
}

TEST_F(EditorOpeningTest, ValveModeShowsPentodeOnlyAtZero)
{
    for (const float mode : {0.0f, 0.3f, 1.0f})
    {
        SCOPED_TRACE("Valve Mode " + std::to_string(mode));
        processor.valveModeParam->setValue(mode);
        open();
        auto ui = controls();
        // Any value other than zero counts as triode, so 0.3 shows the same picture as 1.0.
        const bool triode = mode != 0.0f;
        EXPECT_EQ(ui.valveModeButton().getToggleState(), triode);
        const auto shown = GuiTest::snapshot(ui.valveModeButton());
        const auto& picture = triode ? ui.valveModeDownImage() : ui.valveModeImage();
        // The pixel checks use the same coordinates in both images, which only makes sense when
        // their sizes match.
        ASSERT_EQ(shown.getBounds(), picture.getBounds());
        EXPECT_EQ(shown.getPixelAt(36, 20), picture.getPixelAt(36, 20));
        EXPECT_EQ(shown.getPixelAt(36, 80), picture.getPixelAt(36, 80));
        close();
    }
}

TEST_F(EditorOpeningTest, BypassButtonIsOnWhileTheDspRuns)
{
    for (const float bypass : {0.0f, 1.0f})
    {
        processor.dspBypassParam->setValue(bypass);
        open();
        // The button's state is the reverse of the parameter: bypass 0.0 gives a button that is
        // on.
        EXPECT_EQ(controls().bypassButton().getToggleState(), bypass == 0.0f);
        close();
    }
}

TEST_F(EditorOpeningTest, KnobsShowTheirParametersSnappedToTheirSteps)
{
    processor.valveDriveParam->setValue(0.123f);
    processor.bassParam->setValue(0.1234f);
    processor.outputGainParam->setValue(0.5f);
    open();
    auto ui = controls();
    // The value shown is rounded to the knob's step: 0.123 in steps of 0.01 becomes 0.12, while
    // the bass knob's finer step of 0.001 turns 0.1234 into 0.123.
    EXPECT_DOUBLE_EQ(ui.driveKnob().getValue(), 0.12);
    EXPECT_DOUBLE_EQ(ui.bassKnob().getValue(), 0.123);
    // Nothing in this test sets the treble, so 0.75 is the value the processor starts with.
    EXPECT_DOUBLE_EQ(ui.trebleKnob().getValue(), 0.75);
    EXPECT_DOUBLE_EQ(ui.outputGainKnob().getValue(), 0.5);
    // The rounding is for display only. Had opening written the knob's value back, the drive
    // parameter would now hold 0.12.
    EXPECT_EQ(processor.valveDriveParam->getValue(), 0.123f);
    EXPECT_EQ(processor.bassParam->getValue(), 0.1234f);
    // Until the first tick the meters rest at 26, frame 25.
    EXPECT_EQ(ui.vuMeterLeft().getValue(), 26.0);
    // The frame is the whole part of value * 64 / 65: 26 * 64 / 65 is 25.6, which gives frame 25.
    EXPECT_EQ(ui.vuMeterLeft().getFrameIndex(), 25);
    EXPECT_EQ(ui.vuMeterRight().getFrameIndex(), 25);
    // The return values do not depend on the current setting: bass stands at 0.123 here and still
    // returns to 0.25.
    EXPECT_DOUBLE_EQ(ui.driveKnob().getDoubleClickReturnValue(), 0.0);
    EXPECT_DOUBLE_EQ(ui.bassKnob().getDoubleClickReturnValue(), 0.25);
    EXPECT_DOUBLE_EQ(ui.inputGainKnob().getDoubleClickReturnValue(), 1.0);
}

TEST_F(EditorOpeningTest, LocksComeFromTheProcessor)
{
    // Locks every odd flag, so neighbouring controls differ and a flag applied to the wrong one
    // shows up.
    for (int i = 0; i < BrasswickAudioProcessor::numRandomLocks; ++i)
        processor.setRandomLock(i, i % 2 == 1);
    open();
    auto ui = controls();
    // The entries stand in the order of the flag numbers, from 0 for drive to 6 for valve mode.
    // With the odd flags set, bias, treble and valve bypass are the locked ones.
    const std::vector<bool> shown{ui.driveKnob().randomLocked,      ui.biasKnob().randomLocked,
                                  ui.bassKnob().randomLocked,       ui.trebleKnob().randomLocked,
                                  ui.harmonicsKnob().randomLocked,  ui.valveBypassButton().randomLocked,
                                  ui.valveModeButton().randomLocked};
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false, true, false}));
    EXPECT_FALSE(ui.inputGainKnob().randomLockMenuEnabled);
    EXPECT_FALSE(ui.outputGainKnob().randomLockMenuEnabled);
    EXPECT_FALSE(ui.bypassButton().randomLockMenuEnabled);
    EXPECT_TRUE(ui.valveModeButton().randomLockMenuEnabled);

    // The tick mirrors the widgets back; flags 7 to 9 are no control's and stay as they were.
    ui.driveKnob().setRandomLock(true);
    // Flag 0 was stored as unlocked, so finding it set afterwards shows that the widget's state
    // reached the processor.
    ui.tick();
    EXPECT_TRUE(processor.getRandomLock(0));
    // The loop above left flags 7 to 9 as true, false, true. A mix of values reveals a tick that
    // clears them as well as one that sets them.
    EXPECT_TRUE(processor.getRandomLock(7));
    EXPECT_FALSE(processor.getRandomLock(8));
    EXPECT_TRUE(processor.getRandomLock(9));
}

TEST_F(EditorOpeningTest, EveryControlSitsWhereTheLayoutPutsIt)
{
    processor.setActivePage(2); // both sets of lower knobs keep their bounds on either page
    open();
    auto ui = controls();
    struct Place
    {
        const char* name;
        // Held by reference so that the address can be compared with the editor's child below;
        // this checks the very object, not just its bounds.
        juce::Component& component;
        juce::Rectangle<int> bounds;
    };
    // The order of the rows is part of the check. A new control needs its row at the position
    // where the editor adds it, and ahead of the two overlays, which cover the whole window and
    // must stay on top.
    const std::vector<Place> places{
        {"background", ui.background(), {0, 0, 470, 517}},
        {"presetBox", ui.presetBox(), {61, 16, 183, 24}},
        {"logoButton", ui.logoButton(), {3, 6, 31, 42}},
        {"previousPresetButton", ui.previousPresetButton(), {42, 19, 15, 17}},
        {"nextPresetButton", ui.nextPresetButton(), {249, 19, 15, 17}},
        {"savePresetButton", ui.savePresetButton(), {273, 26, 23, 14}},
        {"deletePresetButton", ui.deletePresetButton(), {312, 26, 23, 14}},
        {"randomizeButton", ui.randomizeButton(), {360, 26, 23, 14}},
        {"optionsButton", ui.optionsButton(), {399, 26, 23, 14}},
        {"bypassButton", ui.bypassButton(), {434, 14, 30, 31}},
        {"vuMeterLeft", ui.vuMeterLeft(), {63, 74, 343, 21}},
        {"vuMeterRight", ui.vuMeterRight(), {63, 95, 343, 21}},
        {"valveDisplay", ui.valveDisplay(), {116, 125, 237, 110}},
        {"driveKnob", ui.driveKnob(), {58, 263, 102, 104}},
        {"biasKnob", ui.biasKnob(), {314, 263, 114, 104}},
        {"bassKnob", ui.bassKnob(), {48, 373, 122, 125}},
        {"trebleKnob", ui.trebleKnob(), {298, 373, 129, 125}},
        {"harmonicsKnob", ui.harmonicsKnob(), {183, 372, 115, 112}},
        {"valveBypassButton", ui.valveBypassButton(), {155, 263, 71, 104}},
        {"valveModeButton", ui.valveModeButton(), {242, 263, 73, 104}},
        {"inputGainKnob", ui.inputGainKnob(), {67, 372, 142, 128}},
        {"outputGainKnob", ui.outputGainKnob(), {263, 369, 139, 132}},
        {"aboutWindow", ui.aboutWindow(), {0, 0, 470, 517}},
        {"presetNameWindow", ui.presetNameWindow(), {0, 0, 470, 517}},
    };

    EXPECT_EQ(editor->getWidth(), 470);
    EXPECT_EQ(editor->getHeight(), 517);
    // The children's order is the stacking order: the table's rows, then the two overlays.
    ASSERT_EQ(editor->getNumChildComponents(), static_cast<int>(places.size()));
    // This loop walks only the table, so it is the count check before it that catches a child
    // without a row.
    for (size_t i = 0; i < places.size(); ++i)
    {
        SCOPED_TRACE(places[i].name);
        EXPECT_EQ(editor->getChildComponent(static_cast<int>(i)), &places[i].component);
        EXPECT_EQ(places[i].component.getBounds(), places[i].bounds);
    }

    EXPECT_FALSE(ui.aboutWindow().isVisible());
    EXPECT_FALSE(ui.presetNameWindow().isVisible());
    EXPECT_FALSE(ui.vuMeterLeft().isEnabled());
    EXPECT_FALSE(ui.vuMeterRight().isEnabled());
    EXPECT_TRUE(ui.bypassButton().getClickingTogglesState());
    EXPECT_EQ(ui.bypassButton().getTooltip(), "Bypass Plugin");
    EXPECT_EQ(ui.optionsButton().getTooltip(), "More options/settings");
    EXPECT_EQ(ui.logoButton().getTooltip(), "");
    EXPECT_EQ(ui.bassKnob().getInterval(), 0.001);
    EXPECT_EQ(ui.trebleKnob().getInterval(), 0.01);
    // The strips differ in length, so the last frame is 64 for the output gain and 63 for the
    // input gain. The pixel test at the end of the file relies on both.
    EXPECT_EQ(ui.outputGainKnob().getNumFrames(), 65);
    EXPECT_EQ(ui.inputGainKnob().getNumFrames(), 64);
}

TEST_F(EditorOpeningTest, MenusHoldTheirItemsAndColours)
{
    // Page 2 is set before opening so that the Input/Output item has to start out ticked.
    processor.setActivePage(2);
    open();
    auto ui = controls();
    const auto options = GuiTest::menuLines(ui.optionsMenu());
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0].id, 1920);
    EXPECT_EQ(options[0].text, "Input/Output");
    EXPECT_TRUE(options[0].isTicked);
    EXPECT_TRUE(options[1].isSeparator);
    EXPECT_EQ(options[2].text, "Visit Online Manual");
    EXPECT_EQ(options[3].id, 205);
    const auto logo = GuiTest::menuLines(ui.logoMenu());
    ASSERT_EQ(logo.size(), 4u);
    EXPECT_EQ(logo[0].id, 10);
    EXPECT_EQ(logo[2].text, "Visit our Twitter");
    EXPECT_EQ(logo[3].text, "Visit our Facebook");

    auto& look = ui.lookAndFeel();
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xFFCACDD2u);
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedTextColourId).getARGB(), 0xFF5F5F5Fu);
    // These compare addresses, so another look-and-feel object with the same colours would not
    // pass.
    EXPECT_EQ(&ui.presetBox().getLookAndFeel(), &look);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
}

TEST_F(EditorOpeningTest, PresetBoxShowsTheProcessorsPresetName)
{
    struct Case
    {
        juce::String presetName;
        juce::String shownText;
        int selectedId;
    };
    // The folder and its files have to exist before open(), as the box is expected to list them
    // straight away.
    ASSERT_TRUE(home.presetsFolder().createDirectory());
    home.presetsFolder().getChildFile("Warm.mvp").replaceWithText("<Brasswick_SETTINGS/>");
    home.presetsFolder().getChildFile("Bright.mvp").replaceWithText("<Brasswick_SETTINGS/>");
    // Warm is written first but is expected as item 2, after Bright, so the list does not follow
    // the order of writing. A name without a file, such as 01 - Default, is still shown as text,
    // with id 0, which JUCE uses for no selection.
    for (const auto& c : {Case{"Warm", "Warm", 2}, Case{"01 - Default", "01 - Default", 0}, Case{"", "", 0}})
    {
        SCOPED_TRACE(c.presetName);
        processor.setPresetName(c.presetName);
        // Created after the preset name is set and before open(), so that it covers the opening
        // itself.
        ParameterRecorder recorder(processor);
        open();
        auto& box = controls().presetBox();
        EXPECT_EQ(box.getNumItems(), 2);
        EXPECT_EQ(box.getText(), c.shownText);
        EXPECT_EQ(box.getSelectedId(), c.selectedId);
        EXPECT_EQ(box.getTextWhenNothingSelected(), "No preset loaded...");
        // A JUCE combo box can report a change through a later message. Pumping gives such a
        // message time to arrive, so that a preset load caused by it would be noticed below.
        GuiTest::pumpMessages(20);
        // Nothing is loaded: the name and the parameters stay as they were.
        EXPECT_EQ(processor.getPresetName(), c.presetName);
        EXPECT_TRUE(recorder.calls.empty());
        close();
    }
}

TEST_F(EditorOpeningTest, OpeningTellsTheProcessorAndTheHostNothing)
{
    processor.valveBypassParam->setValue(1.0f);
    // 0.3 and 0.123 lie off the controls' own positions: the mode button has two states and the
    // drive knob would round to 0.12. An editor that wrote its controls back would change them.
    processor.valveModeParam->setValue(0.3f);
    processor.valveDriveParam->setValue(0.123f);
    processor.setActivePage(2);
    ParameterRecorder recorder(processor);
    // The values are kept as well as the calls, because setValue on a JUCE parameter changes it
    // without notifying listeners.
    std::vector<float> before;
    for (auto* parameter : processor.getParameters())
        before.push_back(parameter->getValue());

    open();
    // Waits for two timer intervals and a little more, so the check includes the editor's regular
    // tick and not just its construction.
    GuiTest::pumpMessages(2 * BrasswickAudioProcessorEditor::timerIntervalMs + 10);

    EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.size() << " parameter calls";
    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_EQ(processor.getParameters()[i]->getValue(), before[static_cast<size_t>(i)]) << i;
}

// ---- pixels ------------------------------------------------------------------------------

// Draws one frame of a strip, as it must sit at the control's place.
void drawFrame(juce::Graphics& g, const juce::Image& strip, int numFrames, int frame, juce::Point<int> at)
{
    // The frames lie below each other at equal height. A strip of 65 frames that is 1365 pixels
    // tall gives 21 per frame, and frame 25 then starts at row 525.
    const int h = strip.getHeight() / numFrames;
    // Source and target have the same size, so nothing is scaled and the pixels can be compared
    // exactly.
    g.drawImage(strip, at.x, at.y, strip.getWidth(), h, 0, frame * h, strip.getWidth(), h);
}

// Walks the size of a, so the caller has to make sure that b is equally large. firstDifference is
// left untouched when the images match.
int countDifferences(const juce::Image& a, const juce::Image& b, juce::String& firstDifference)
{
    int differences = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
            {
                // The old count is tested before it goes up, so just the first differing pixel is
                // described and later ones are merely counted.
                if (differences++ == 0)
                    firstDifference = juce::String(x) + "," + juce::String(y) + ": " +
                                      a.getPixelAt(x, y).toDisplayString(true) + " vs " +
                                      b.getPixelAt(x, y).toDisplayString(true);
            }
    return differences;
}

TEST_F(EditorOpeningTest, WindowAtTheDefaultsIsTheBackgroundWithEachControlsFrame)
{
    for (const int page : {1, 2})
    {
        SCOPED_TRACE("page " + std::to_string(page));
        processor.setActivePage(page);
        open();
        auto ui = controls();
        // Taken before any message is pumped, so no timer tick has moved the meters from their
        // resting position.
        const auto shown = editor->createComponentSnapshot(editor->getLocalBounds());

        juce::Image expected(juce::Image::ARGB, 470, 517, true);
        {
            // The inner block ends the Graphics object, and with it all drawing into the image,
            // before the pixels are read.
            juce::Graphics g(expected);
            g.drawImageAt(page == 2 ? ui.backgroundInputOutputImage() : ui.backgroundMainImage(), 0, 0);
            {
                // The box draws only its text, over the toolbar.
                const juce::Graphics::ScopedSaveState state(g);
                // The box paints from its own top left corner, so the origin is moved to its
                // place. The saved state puts it back for the drawing that follows.
                g.setOrigin({61, 16});
                ui.presetBox().paintEntireComponent(g, false);
            }
            // The opacity stays in force for later images, so it has to return to 1.0 once the
            // logo is drawn.
            g.setOpacity(0.8f);
            g.drawImageAt(ui.logoButtonImage(), 3, 6);
            g.setOpacity(1.0f);
            g.drawImageAt(ui.previousImage(), 42, 19);
            g.drawImageAt(ui.nextImage(), 249, 19);
            // Save, delete, randomize and options share one picture and differ only in their x
            // position.
            for (const int x : {273, 312, 360, 399})
                g.drawImageAt(ui.toolbarButtonImage(), x, 26);
            g.drawImageAt(ui.bypassDownImage(), 434, 14); // on: the DSP runs
            drawFrame(g, ui.vuStripLeftImage(), 65, 25, {63, 74});
            drawFrame(g, ui.vuStripRightImage(), 65, 25, {63, 95});
            drawFrame(
                g, EmbeddedImages::get(BrasswickImages::valveStrip_png, BrasswickImages::valveStrip_pngSize),
                65, 0, {116, 125});
            drawFrame(g, ui.driveStripImage(), 64, 0, {58, 263});
            drawFrame(g, ui.biasStripImage(), 64, 0, {314, 263});
            if (page == 2)
            {
                // Both gain knobs stand at the last frame of their strips, 63 of 64 frames and 64
                // of 65, counted from 0.
                drawFrame(g, ui.inputGainStripImage(), 64, 63, {67, 372});
                drawFrame(g, ui.outputGainStripImage(), 65, 64, {263, 369});
            }
            else
            {
                // Over 64 frames, the bass value 0.25 gives 0.25 * 63 = 15.75 and the treble value
                // 0.75 gives 47.25; the frames drawn are the whole parts, 15 and 47.
                drawFrame(g, ui.bassStripImage(), 64, 15, {48, 373});
                drawFrame(g, ui.trebleStripImage(), 64, 47, {298, 373});
                drawFrame(g, ui.harmonicsStripImage(), 64, 0, {183, 372});
            }
            // Both switches are drawn with their off pictures, as the defaults leave the valve
            // bypass button off and the valve mode at pentode.
            g.drawImageAt(ui.valveBypassImage(), 155, 263);
            g.drawImageAt(ui.valveModeImage(), 242, 263);
        }

        // The comparison below needs equal sizes, so a mismatch ends the test here.
        ASSERT_EQ(shown.getBounds(), expected.getBounds());
        juce::String first;
        EXPECT_EQ(countDifferences(shown, expected, first), 0) << "first at " << first;
        close();
    }
}
} // namespace
} // namespace EditorTest
