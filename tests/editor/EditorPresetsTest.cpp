/*
 * Drives the editor's preset strip by handing its own buttons to buttonClicked and pumping the
 * message loop before most results are read. Presets are written through the processor before the
 * editor opens, so the box lists them from the start. A load leaves two traces to check: the
 * processor's mute counter, run down beforehand by processing blocks, and the drive value that
 * came from the file. Message boxes go to a recorder, through which a test counts them, reads
 * their text and answers them.
 */
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"
#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The preset strip through the editor's own buttons, box and name panel, in a fresh HOME.
// Every preset written here has its own Valve Drive value, so a load shows.
class EditorPresetsTest : public EditorTest::EditorFixture
{
protected:
    void SetUp() override { processor.prepareToPlay(44100.0, 64); }

    void writePresets(std::initializer_list<std::pair<const char*, float>> presets)
    {
        for (const auto& [name, drive] : presets)
            ASSERT_TRUE(writePreset(name, drive)) << name;
        // The drive goes back to 0, a value no preset written here holds, so a later 0.1, 0.2 or
        // 0.3 must have come from a load.
        processor.valveDriveParam->setValueNotifyingHost(0.0f);
    }
    bool writePreset(const char* name, float drive)
    {
        // The drive has to be set first, because savePreset stores the processor's state as it is
        // at that moment.
        processor.valveDriveParam->setValueNotifyingHost(drive);
        return processor.savePreset(locations.getPresetFile(name)).wasOk();
    }

    // Opens on a preset name with the mute settled, so that a later load shows by its mute.
    void openOn(const juce::String& presetName)
    {
        // The name is set before the editor is built, so the editor starts out showing it.
        processor.setPresetName(presetName);
        open();
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        for (int i = 0; i < 8; ++i)
            processor.processBlock(buffer, midi);
    }

    // Calls the listener method directly, so no mouse event is needed and the handler has returned
    // when the next line runs.
    void click(ImageButtonW& button) { editor->buttonClicked(&button); }
    // Delivers messages posted by a click or by the panel; a check made before this may still see
    // the old state.
    void settle() { GuiTest::pumpMessages(40); }

    // Save pressed, a name typed, then Save in the panel.
    void saveAs(const juce::String& name)
    {
        click(controls().savePresetButton());
        auto& panel = controls().presetNameWindow();
        // The false keeps the text editor from sending a change message, so acceptName alone
        // starts the save.
        panel.getNameEditor().setText(name, false);
        panel.acceptName();
        settle();
    }

    // A load leaves the counter at -5. No test processes audio after openOn, so the value is still
    // there once the messages have been pumped.
    bool presetLoaded() const { return processor.getMuteCounter() == -5; }
    std::string shown() { return controls().presetBox().getText().toStdString(); }
    std::string presetName() const { return processor.getPresetName().toStdString(); }
    // The box's items in order, joined by spaces: "A Warm" means two items, so the listed presets
    // need names without spaces.
    std::string items()
    {
        auto& box = controls().presetBox();
        juce::StringArray names;
        for (int i = 0; i < box.getNumItems(); ++i)
            names.add(box.getItemText(i));
        return names.joinIntoString(" ").toStdString();
    }

    // The fixture's base members are built before this one, so the temporary HOME is already in
    // place.
    PresetLocations locations;
    MessageBoxRecorder boxes;
};
} // namespace

TEST_F(EditorPresetsTest, SaveOpensThePanelWithTheBoxTextAndSavesANewNameWithoutReloading)
{
    writePresets({{"A", 0.1f}});
    openOn("A");
    click(controls().savePresetButton());
    EXPECT_TRUE(controls().presetNameWindow().isVisible());
    EXPECT_EQ(controls().presetNameWindow().getNameEditor().getText(), "A");
    // Hides the panel, so saveAs has to bring it up again by itself.
    controls().presetNameWindow().setVisible(false);

    processor.valveDriveParam->setValueNotifyingHost(0.66f);
    saveAs("Warm");

    EXPECT_TRUE(locations.getPresetFile("Warm").existsAsFile());
    EXPECT_EQ(items(), "A Warm");
    EXPECT_EQ(shown(), "Warm");
    EXPECT_EQ(controls().presetBox().getSelectedItemIndex(), 1);
    EXPECT_EQ(presetName(), "Warm");
    EXPECT_FALSE(controls().presetNameWindow().isVisible());
    // Saving adds Warm to the box and selects it; that selection must not come back as a load.
    EXPECT_FALSE(presetLoaded());
    EXPECT_TRUE(boxes.shown.empty());

    // Two quick presses send two messages: the second, for the file just written, asks nothing.
    click(controls().savePresetButton());
    auto& panel = controls().presetNameWindow();
    panel.getNameEditor().setText("Cool", false);
    panel.acceptName();
    // Nothing is pumped between the two calls, so both messages are queued before either is
    // handled.
    panel.acceptName();
    settle();
    EXPECT_TRUE(locations.getPresetFile("Cool").existsAsFile());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EditorPresetsTest, OverwriteAsksAndAnInvalidNameKeepsThePanelAndItsText)
{
    writePresets({{"A", 0.1f}, {"B", 0.2f}});
    openOn("B");
    const auto before = locations.getPresetFile("A").loadFileAsString();
    // A was stored with a drive of 0.1, so saving at 0.9 must change its file; an unchanged file
    // shows that a refusal wrote nothing.
    processor.valveDriveParam->setValueNotifyingHost(0.9f);

    saveAs("A");
    ASSERT_EQ(boxes.unanswered(), 1);
    EXPECT_EQ(boxes.last(), "Overwrite: Are you sure you want to overwrite A?");
    // While it is open, further saves, deletes and steps are ignored.
    click(controls().nextPresetButton());
    click(controls().deletePresetButton());
    click(controls().savePresetButton());
    settle();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(shown(), "B");

    boxes.answer(false);
    EXPECT_EQ(locations.getPresetFile("A").loadFileAsString(), before);
    EXPECT_TRUE(controls().presetNameWindow().isVisible());

    // The panel stayed open after the refusal, so the name is typed straight into it without
    // pressing Save again.
    controls().presetNameWindow().getNameEditor().setText("A", false);
    controls().presetNameWindow().acceptName();
    settle();
    // No pump follows this answer: the file, the box and the panel are expected to be up to date
    // when it returns.
    boxes.answer(true);
    EXPECT_NE(locations.getPresetFile("A").loadFileAsString(), before);
    EXPECT_EQ(shown(), "A");
    EXPECT_FALSE(controls().presetNameWindow().isVisible());

    saveAs("a/b");
    EXPECT_EQ(boxes.last(), "Invalid preset name: A preset name cannot contain \"/\" or \"\\\".");
    EXPECT_TRUE(controls().presetNameWindow().isVisible());
    EXPECT_EQ(controls().presetNameWindow().getNameEditor().getText(), "a/b");
    EXPECT_EQ(items(), "A B");
}

TEST_F(EditorPresetsTest, DeleteAsksThenTrashesTheShownPresetAndLoadsTheFirst)
{
    writePresets({{"A", 0.1f}, {"B", 0.2f}});
    openOn("A");

    click(controls().deletePresetButton());
    ASSERT_EQ(boxes.unanswered(), 1);
    boxes.answer(false);
    settle();
    EXPECT_EQ(items(), "A B");
    EXPECT_FALSE(presetLoaded());

    click(controls().deletePresetButton());
    boxes.answer(true);
    settle();
    EXPECT_EQ(items(), "B");
    EXPECT_EQ(shown(), "B");
    EXPECT_EQ(presetName(), "B");
    EXPECT_TRUE(presetLoaded());
    // The drive was 0 before the delete, so 0.2 can only be B's stored value.
    EXPECT_FLOAT_EQ(processor.valveDriveParam->getValue(), 0.2f);
    // The trash folder lies under the temporary HOME; finding the file there shows that it was
    // moved, not erased.
    EXPECT_TRUE(home.getFolder().getChildFile(".local/share/Trash/files/A.mvp").existsAsFile());
}

TEST_F(EditorPresetsTest, ANameFromTheHostThatNamesNoFileIsNeverDeleted)
{
    // A is the only preset, so it is the one that would go if an unmatched name fell back to the
    // first item.
    writePresets({{"A", 0.1f}});
    openOn("From a project");
    click(controls().deletePresetButton());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(locations.getPresetFile("A").existsAsFile());
}

TEST_F(EditorPresetsTest, PreviousAndNextWalkTheListAndLoad)
{
    writePresets({{"A", 0.1f}, {"B", 0.2f}, {"C", 0.3f}});
    openOn("");
    struct Step
    {
        bool next;
        const char* expected;
        float drive;
    };
    // The steps cross both ends of the list: Previous from A wraps round to C, and Next from C
    // wraps back to A.
    for (const auto& step : {Step{true, "A", 0.1f}, Step{false, "C", 0.3f}, Step{false, "B", 0.2f},
                             Step{true, "C", 0.3f}, Step{true, "A", 0.1f}})
    {
        SCOPED_TRACE(step.expected);
        click(step.next ? controls().nextPresetButton() : controls().previousPresetButton());
        settle();
        EXPECT_EQ(shown(), step.expected);
        EXPECT_EQ(presetName(), step.expected);
        EXPECT_FLOAT_EQ(processor.valveDriveParam->getValue(), step.drive);
    }
}

TEST_F(EditorPresetsTest, ChoosingTheSelectedItemAgainLoadsNothing)
{
    writePresets({{"A", 0.1f}});
    openOn("A");
    // Item 0 is selected already. The notification is asynchronous, so the pump below gives a load
    // its chance to happen before the check.
    controls().presetBox().setSelectedItemIndex(0, juce::sendNotificationAsync);
    settle();
    EXPECT_FALSE(presetLoaded());
}
