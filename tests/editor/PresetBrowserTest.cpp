/*
 * Runs the preset browser against a real processor, combo box and files in a temporary home
 * folder, with message boxes recorded instead of shown. A typical test writes presets, opens the
 * browser on a name, performs one action, answers the box if one came up, and pumps the queue,
 * because the combo box reports its change asynchronously and loading happens in that callback.
 * Loads are recognised by the processor's mute counter and by the drive value stored in each file.
 * The main rule under test is that opening, saving, cancelling and failing never load a preset,
 * while stepping and deleting may.
 */
#include "GuiTestSupport.h"
#include "MessageBoxRecorder.h"

#include <BrasswickAudioProcessor.h>
#include <PresetBrowser.h>
#include <PresetLocations.h>
#include <support/TemporaryHome.h>
#include <UserTrash.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A processor and a browser in a fresh HOME, with a preset box and a name panel as the editor
// has them. Every preset file written here has its own Valve Drive value, so a load shows.
class PresetBrowserTest : public testing::Test, public juce::ComboBox::Listener
{
protected:
    PresetBrowserTest()
    {
        box.addListener(this);
        box.setTextWhenNothingSelected("No preset loaded...");
        processor.prepareToPlay(44100.0, 64);
        // The panel has to be visible for saveAs to do its work; a save request that comes while
        // it is hidden is ignored.
        namePanel.setVisible(true);
    }

    // Detached before the members go, so no change of the box can reach a half-destroyed fixture.
    ~PresetBrowserTest() override { box.removeListener(this); }

    void comboBoxChanged(juce::ComboBox*) override
    {
        // Some tests delete the browser and keep the box, whose pending change may still be
        // delivered.
        if (browser != nullptr)
            browser->boxChanged();
    }

    void writePresets(std::initializer_list<std::pair<const char*, float>> presets)
    {
        for (const auto& [name, drive] : presets)
        {
            // The value has to be set before saving, since the file takes it from the processor's
            // current state.
            processor.valveDriveParam->setValueNotifyingHost(drive);
            ASSERT_TRUE(processor.savePreset(locations.getPresetFile(name)).wasOk()) << name;
        }
        // Back to a value that no file in these tests holds, so a drive value read later cannot be
        // left over from writing.
        processor.valveDriveParam->setValueNotifyingHost(0.0f);
    }

    // The browser opening on the processor's preset name, with the mute settled, so that a
    // later load can be told by the mute it arms.
    void open(const juce::String& presetName)
    {
        // The name comes first, because showCurrentPreset takes what it shows from the processor.
        processor.setPresetName(presetName);
        browser->showCurrentPreset();
        settleMute();
    }

    void settleMute()
    {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        // Eight blocks are enough to bring the counter from the -5 that a load sets to its resting
        // 2. If they were not, the check below would stop the test before it could mistake an old
        // load for a new one.
        for (int i = 0; i < 8; ++i)
            processor.processBlock(buffer, midi);
        ASSERT_EQ(processor.getMuteCounter(), 2);
    }

    // Delivers the box's asynchronous change, if any.
    void settle() { GuiTest::pumpMessages(30); }

    // This holds while no audio is processed after the load, so a test must not call settleMute
    // between its action and this check.
    bool presetLoaded() const { return processor.getMuteCounter() == -5; }
    float drive() const { return processor.valveDriveParam->getValue(); }
    // "text#id" of every item, joined.
    std::string items() const
    {
        juce::StringArray names;
        for (int i = 0; i < box.getNumItems(); ++i)
            names.add(box.getItemText(i) + "#" + juce::String(box.getItemId(i)));
        return names.joinIntoString(" ").toStdString();
    }
    std::string shown() const { return box.getText().toStdString(); }
    std::string presetName() const { return processor.getPresetName().toStdString(); }
    juce::String fileText(const juce::String& name) const
    {
        return locations.getPresetFile(name).loadFileAsString();
    }

    // Declared first, so the temporary home is in place before the processor and the locations are
    // constructed.
    TemporaryHome home;
    BrasswickAudioProcessor processor;
    PresetLocations locations;
    juce::ComboBox box;
    juce::Component namePanel;
    MessageBoxRecorder boxes;
    // Declared last: it is built from four of the members above and is destroyed before them.
    std::unique_ptr<PresetBrowser> browser =
        std::make_unique<PresetBrowser>(processor, locations, box, namePanel);
};
} // namespace

TEST_F(PresetBrowserTest, ListsPresetFilesSortedIgnoringCaseWithoutHiddenOrOtherFiles)
{
    writePresets({{"b", 0.2f}, {"A", 0.1f}, {"C", 0.3f}});
    const auto folder = home.presetsFolder();
    folder.getChildFile("notes.txt").replaceWithText("x");
    folder.getChildFile(".hidden.mvp").replaceWithText("x");
    // A folder with the preset extension must not be listed either, although its name matches.
    folder.getChildFile("Folder.mvp").createDirectory();

    open("b");

    // A case-sensitive sort would give A, C, b. Item ids start at 1, because a combo box uses 0
    // for "nothing selected".
    EXPECT_EQ(items(), "A#1 b#2 C#3");
    EXPECT_EQ(box.getSelectedItemIndex(), 1);
    // Selecting the shown name could queue a change that loads the preset, so the queue has to run
    // before the check means anything.
    settle();
    EXPECT_FALSE(presetLoaded());
}

TEST_F(PresetBrowserTest, OpeningShowsTheProcessorsNameAndLoadsNothing)
{
    writePresets({{"A", 0.1f}});
    struct Case
    {
        const char* presetName;
        int selected;
        const char* text;
    };
    // A name without a file is still shown as text, with nothing selected. For the empty name the
    // text is "" and not the placeholder, which the box draws but does not return.
    for (const auto& c : {Case{"A", 0, "A"}, Case{"From a project", -1, "From a project"}, Case{"", -1, ""}})
    {
        SCOPED_TRACE(c.presetName);
        open(c.presetName);
        settle();
        EXPECT_EQ(box.getSelectedItemIndex(), c.selected);
        EXPECT_EQ(shown(), c.text);
        EXPECT_EQ(presetName(), c.presetName);
        EXPECT_FALSE(presetLoaded());
    }
}

TEST(PresetBrowserSteps, IndexTable)
{
    struct Case
    {
        int selected, count, step, expected;
    };
    // Steps wrap at both ends: from 0 of 3 back to 2, from 2 forward to 0. With nothing selected
    // (-1), forward starts at the first item and back at the last. An index past the end, 5 of 3,
    // goes forward to 0, and an empty list gives -1 in both directions.
    for (const auto& c :
         {Case{0, 3, -1, 2}, Case{1, 3, -1, 0}, Case{2, 3, 1, 0}, Case{0, 3, 1, 1}, Case{-1, 3, -1, 2},
          Case{-1, 3, 1, 0}, Case{5, 3, 1, 0}, Case{0, 1, 1, 0}, Case{-1, 0, 1, -1}, Case{-1, 0, -1, -1}})
        EXPECT_EQ(PresetBrowser::steppedIndex(c.selected, c.count, c.step), c.expected)
            << c.selected << " of " << c.count << " step " << c.step;
}

TEST_F(PresetBrowserTest, PreviousAndNextWrapSelectAndLoad)
{
    writePresets({{"A", 0.1f}, {"B", 0.2f}, {"C", 0.3f}});
    struct Case
    {
        const char* shown;
        bool next;
        const char* expected;
        float expectedDrive;
    };
    for (const auto& c :
         {Case{"A", false, "C", 0.3f}, Case{"C", true, "A", 0.1f}, Case{"A", true, "B", 0.2f},
          Case{"B", false, "A", 0.1f}, Case{"Not listed", true, "A", 0.1f},
          Case{"Not listed", false, "C", 0.3f}, Case{"", true, "A", 0.1f}, Case{"", false, "C", 0.3f}})
    {
        SCOPED_TRACE(juce::String(c.shown) + (c.next ? " next" : " previous"));
        // Reopening settles the mute as well, so the load seen at the end of each round belongs to
        // that round's step.
        open(c.shown);
        c.next ? browser->selectNext() : browser->selectPrevious();
        // The step changes the box's selection; the load follows when the box delivers its change.
        settle();
        EXPECT_EQ(shown(), c.expected);
        EXPECT_EQ(presetName(), c.expected);
        EXPECT_TRUE(presetLoaded());
        EXPECT_FLOAT_EQ(drive(), c.expectedDrive);
    }
}

TEST_F(PresetBrowserTest, StepsInAnEmptyListOrOntoTheSameItemDoNothing)
{
    open("From a project");
    // With no items the stepped index is -1, and the name from the project must survive that.
    browser->selectNext();
    browser->selectPrevious();
    settle();
    EXPECT_EQ(shown(), "From a project");
    EXPECT_EQ(presetName(), "From a project");
    EXPECT_FALSE(presetLoaded());

    writePresets({{"Only", 0.4f}});
    open("Only");
    // With a single item the step wraps onto itself, so the preset is not loaded again and edits
    // made since would be kept.
    browser->selectNext();
    settle();
    EXPECT_EQ(shown(), "Only");
    EXPECT_FALSE(presetLoaded());
}

TEST_F(PresetBrowserTest, SavingANewNameWritesSelectsAndClosesThePanelWithoutLoading)
{
    writePresets({{"A", 0.1f}});
    open("A");
    // An edit that is in no file yet. Reloading A would bring back 0.1, but reloading the new file
    // would give 0.77 again, so it takes the mute check to rule that out.
    processor.valveDriveParam->setValueNotifyingHost(0.77f);

    browser->saveAs("Warm");
    settle();

    EXPECT_TRUE(locations.getPresetFile("Warm").existsAsFile());
    EXPECT_EQ(items(), "A#1 Warm#2");
    EXPECT_EQ(box.getSelectedItemIndex(), 1);
    EXPECT_EQ(presetName(), "Warm");
    EXPECT_FALSE(namePanel.isVisible());
    EXPECT_FALSE(presetLoaded());
    EXPECT_FLOAT_EQ(drive(), 0.77f);
    EXPECT_TRUE(boxes.shown.empty());

    // The second message of a double press arrives after the panel closed: no overwrite prompt.
    browser->saveAs("Warm");
    // The hidden panel marks the request as stale. Without that rule the file just written would
    // count as an existing one and raise the question.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PresetBrowserTest, SavingOverAnExistingFileAsksFirst)
{
    for (const bool ok : {false, true})
    {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Written anew in each round, so A holds 0.1 again before its text is taken for
        // comparison.
        writePresets({{"A", 0.1f}, {"B", 0.2f}});
        open("B");
        namePanel.setVisible(true);
        boxes.shown.clear();
        const auto before = fileText("A");
        // Differs from A's 0.1, so an overwrite is sure to change the file's text.
        processor.valveDriveParam->setValueNotifyingHost(0.55f);

        browser->saveAs("A");
        ASSERT_EQ(boxes.unanswered(), 1);
        EXPECT_EQ(boxes.last(), "Overwrite: Are you sure you want to overwrite A?");
        EXPECT_EQ(boxes.shown.back().request.icon, juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ(fileText("A"), before); // nothing written while the box is open
        boxes.answer(ok);
        settle();

        // The file, the panel, the box and the processor's name have to agree: all move on with
        // OK, and all stay as they were with Cancel.
        EXPECT_EQ(fileText("A") != before, ok);
        EXPECT_EQ(namePanel.isVisible(), !ok);
        EXPECT_EQ(shown(), ok ? "A" : "B");
        EXPECT_EQ(presetName(), ok ? "A" : "B");
        EXPECT_FALSE(presetLoaded());
        EXPECT_EQ(boxes.shown.size(), 1u);
    }
}

TEST_F(PresetBrowserTest, InvalidNamesAreRefusedWithTheirReasonAndNothingIsWritten)
{
    open("Kept");
    // The list of every file in the home folder, so a file written in an unexpected place would
    // show as well.
    const auto filesBefore = home.allFiles().joinIntoString("\n").toStdString();
    struct Case
    {
        juce::String name;
        const char* reason;
    };
    // "..\b" is refused for its backslash, not for its dots: the rule about dots covers the whole
    // names "." and "..". The last name is one byte too long, as 252 + 4 for ".mvp" is 256 and a
    // Linux file name may have 255.
    for (const auto& c :
         {Case{"", "A preset needs a name."}, Case{"   ", "A preset name cannot be only blanks."},
          Case{" Warm", "A preset name cannot start or end with a blank."},
          Case{"Warm ", "A preset name cannot start or end with a blank."},
          Case{".", "A preset name cannot be \".\" or \"..\"."},
          Case{"..", "A preset name cannot be \".\" or \"..\"."},
          Case{"a/b", "A preset name cannot contain \"/\" or \"\\\"."},
          Case{"..\\b", "A preset name cannot contain \"/\" or \"\\\"."},
          Case{"a\tb", "A preset name cannot contain control characters."},
          Case{juce::String::repeatedString("x", 252), "The preset name is too long."}})
    {
        SCOPED_TRACE(c.name.quoted());
        boxes.shown.clear();
        browser->saveAs(c.name);
        ASSERT_EQ(boxes.shown.size(), 1u);
        // A refusal is a plain notice with nothing to decide, and the panel stays open so the name
        // can be corrected.
        EXPECT_FALSE(boxes.shown.back().request.withCancel);
        EXPECT_EQ(boxes.last(), std::string("Invalid preset name: ") + c.reason);
        EXPECT_TRUE(namePanel.isVisible());
        EXPECT_EQ(home.allFiles().joinIntoString("\n").toStdString(), filesBefore);
        EXPECT_EQ(presetName(), "Kept");
    }
    // The longest name that fits: 251 bytes and ".mvp".
    EXPECT_TRUE(PresetBrowser::nameProblem(juce::String::repeatedString("x", 251)).isEmpty());
    EXPECT_TRUE(PresetBrowser::nameProblem("Warm & Dry (v2).1").isEmpty());
}

TEST_F(PresetBrowserTest, AFolderThatCannotBeMadeReportsAndWritesNothingAnywhere)
{
    // A plain file stands where the maker's folder would be made.
    const auto maker = home.getFolder().getChildFile("Documents/Morvendale");
    // The folder may exist already and its parent may not, so the way is cleared and the parent
    // made before the blocking file is written.
    ASSERT_TRUE(maker.deleteRecursively());
    ASSERT_TRUE(maker.getParentDirectory().createDirectory());
    ASSERT_TRUE(maker.replaceWithText("a file in the way"));
    open("Kept");
    const auto filesBefore = home.allFiles().joinIntoString("\n").toStdString();

    browser->saveAs("Warm");

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.last(), "Problem saving preset: The presets folder could not be created.");
    EXPECT_FALSE(boxes.shown.back().request.withCancel);
    // The same list of files as before, so the save did not fall back to some other folder.
    EXPECT_EQ(home.allFiles().joinIntoString("\n").toStdString(), filesBefore);
    EXPECT_TRUE(namePanel.isVisible());
    EXPECT_EQ(presetName(), "Kept");
}

TEST_F(PresetBrowserTest, AFailedSaveReportsInAOneButtonBoxAndKeepsThePanelOpen)
{
    writePresets({{"A", 0.1f}});
    // A folder holds the target name, so writing the file fails. It is no existing preset, so the
    // overwrite question does not come up and the failure notice is the one box shown.
    home.presetsFolder().getChildFile("Warm.mvp").createDirectory();
    open("A");

    browser->saveAs("Warm");

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(boxes.shown.back().request.withCancel);
    EXPECT_EQ(boxes.shown.back().request.title.toStdString(), "Problem saving preset");
    EXPECT_TRUE(boxes.shown.back().request.message.isNotEmpty());
    EXPECT_TRUE(namePanel.isVisible());
    // The list, the selection and the processor's name are updated after a successful write, so a
    // failed one leaves them alone.
    EXPECT_EQ(items(), "A#1");
    EXPECT_EQ(shown(), "A");
    EXPECT_EQ(presetName(), "A");
}

TEST_F(PresetBrowserTest, DeletingMovesTheShownPresetToTheTrashAndLoadsTheFirstLeft)
{
    writePresets({{"A", 0.1f}, {"B", 0.2f}});
    open("A");

    // This only asks; the file is not touched until the box is answered.
    browser->deleteShown();
    ASSERT_EQ(boxes.unanswered(), 1);
    EXPECT_EQ(boxes.last(), "Delete Preset: Are you sure you want to delete A?");
    EXPECT_EQ(boxes.shown.back().request.icon, juce::MessageBoxIconType::QuestionIcon);
    boxes.answer(true);
    settle();

    EXPECT_FALSE(locations.getPresetFile("A").exists());
    // The desktop trash keeps the file under files and a matching record under info, which is what
    // lets a file manager restore it.
    const auto trash = home.getFolder().getChildFile(".local/share/Trash");
    EXPECT_TRUE(trash.getChildFile("files/A.mvp").existsAsFile());
    EXPECT_TRUE(trash.getChildFile("info/A.mvp.trashinfo").existsAsFile());
    // The list is rebuilt, so B moves up and takes id 1.
    EXPECT_EQ(items(), "B#1");
    EXPECT_EQ(shown(), "B");
    EXPECT_EQ(presetName(), "B");
    // Here a load is wanted: the deleted preset's sound is replaced by that of the first one left,
    // whose file holds 0.2.
    EXPECT_TRUE(presetLoaded());
    EXPECT_FLOAT_EQ(drive(), 0.2f);
}

TEST_F(PresetBrowserTest, DeletingTheLastPresetLeavesNothingLoaded)
{
    writePresets({{"A", 0.1f}});
    open("A");

    browser->deleteShown();
    boxes.answer(true);
    settle();

    EXPECT_EQ(box.getNumItems(), 0);
    EXPECT_EQ(shown(), "");
    // No placeholder item or old text may remain, or a later delete or step would start from a
    // preset that is gone.
    EXPECT_EQ(box.getSelectedItemIndex(), -1);
    EXPECT_EQ(presetName(), "");
    EXPECT_FALSE(presetLoaded());
}

TEST_F(PresetBrowserTest, CancelOrAFailedTrashChangesNothing)
{
    writePresets({{"A", 0.1f}, {"B", 0.2f}});
    // Cancel comes first and leaves both files in place, so the second round can use them again.
    for (const bool trashBlocked : {false, true})
    {
        SCOPED_TRACE(trashBlocked ? "trash blocked" : "cancel");
        if (trashBlocked)
        {
            const auto trash = home.getFolder().getChildFile(".local/share/Trash");
            ASSERT_TRUE(trash.getParentDirectory().createDirectory());
            // A plain file where the trash folder belongs keeps its subfolders from being made, so
            // the move fails after the user has said OK.
            ASSERT_TRUE(trash.replaceWithText("in the way"));
        }
        open("A");
        boxes.shown.clear();

        browser->deleteShown();
        // The flag serves as the answer too: Cancel in the first round, OK in the blocked one.
        boxes.answer(trashBlocked);
        settle();

        EXPECT_TRUE(locations.getPresetFile("A").existsAsFile());
        EXPECT_EQ(items(), "A#1 B#2");
        EXPECT_EQ(shown(), "A");
        EXPECT_EQ(presetName(), "A");
        EXPECT_FALSE(presetLoaded());
        // The blocked round shows the question and then the failure notice; the cancelled one
        // shows just the question.
        EXPECT_EQ(boxes.shown.size(), trashBlocked ? 2u : 1u);
        EXPECT_EQ(boxes.shown.back().request.title.toStdString(),
                  trashBlocked ? "Problem deleting preset" : "Delete Preset");
    }
}

TEST_F(PresetBrowserTest, DeleteAsksOnlyAboutAListedPreset)
{
    writePresets({{"A", 0.1f}});
    // A name from a host project, an empty box, and a name that is a folder's other file.
    home.presetsFolder().getChildFile("notes.txt").replaceWithText("x");
    // What the box shows is free text and need not be a preset. "notes.txt" exists in the folder
    // and "../A" is a path, yet neither is an item of the list, so neither may lead to a question.
    for (const char* shown : {"From a project", "", "notes.txt", "../A"})
    {
        SCOPED_TRACE(shown);
        open(shown);
        browser->deleteShown();
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_TRUE(locations.getPresetFile("A").existsAsFile());
}

TEST_F(PresetBrowserTest, WhileAConfirmationIsOpenSavesDeletesAndStepsAreIgnored)
{
    writePresets({{"A", 0.1f}, {"B", 0.2f}});
    open("A");
    browser->deleteShown();
    ASSERT_TRUE(browser->isConfirmationPending());

    // Each of these calls would act on its own: the first would ask about overwriting, the second
    // would write a file and the steps would load B. One pending question blocks them all, so its
    // answer still applies to the preset it named.
    browser->saveAs("A");
    browser->saveAs("New");
    browser->deleteShown();
    browser->selectNext();
    browser->selectPrevious();
    settle();

    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(locations.getPresetFile("New").exists());
    EXPECT_EQ(shown(), "A");
    EXPECT_FALSE(presetLoaded());

    // Cancel has to end the pending state too, or the browser would ignore every later action.
    boxes.answer(false);
    EXPECT_FALSE(browser->isConfirmationPending());
    browser->selectNext();
    settle();
    EXPECT_EQ(shown(), "B");
}

TEST_F(PresetBrowserTest, AnAnswerAfterTheBrowserIsGoneDoesNothing)
{
    writePresets({{"A", 0.1f}, {"B", 0.2f}});
    open("A");
    browser->deleteShown();
    // Ignored because the delete question is still open, so the single waiting box is the one
    // about A.
    browser->saveAs("B");
    // The recorder still holds the answer callback, which now outlives the browser it was made
    // for.
    browser.reset();

    boxes.answer(true);
    settle();

    EXPECT_TRUE(locations.getPresetFile("A").existsAsFile());
    // The trash folder was never created, so the late OK did not even begin the move.
    EXPECT_FALSE(UserTrash::homeTrashFolder().exists());
}
