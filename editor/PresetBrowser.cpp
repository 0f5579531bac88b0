/*
 * Keeps the preset box, the processor's preset name and the files in the presets folder in step.
 * Stepping, and deleting while presets remain, select an item with an asynchronous notification;
 * the box's owner passes it to boxChanged, which does the loading. Refreshing and saving change
 * the box silently, so they load nothing. Overwriting and deleting go through askThen, whose
 * pending flag holds off further steps, saves and deletes until the answer comes.
 */
#include "PresetBrowser.h"

#include "MessageBoxes.h"
#include "UserTrash.h"

PresetBrowser::PresetBrowser(BrasswickAudioProcessor& processorToUse, const PresetLocations& locationsToUse,
                             juce::ComboBox& boxToUse, juce::Component& namePanelToUse)
    : processor(processorToUse), locations(locationsToUse), box(boxToUse), namePanel(namePanelToUse)
{
}

juce::StringArray PresetBrowser::listedNames() const
{
    // Hidden files are not presets a user chose to keep (editor backups, a file manager's own).
    auto names = locations.listPresetNames();
    names.strings.removeIf([this](const juce::String& name)
                           { return locations.findPresetFile(name).isHidden(); });
    return names;
}

void PresetBrowser::refreshList()
{
    box.clear(juce::dontSendNotification);
    const auto names = listedNames();
    // Item ids start at 1 because JUCE reserves 0 for no selection.
    for (int i = 0; i < names.size(); ++i)
        box.addItem(names[i], i + 1);
}

void PresetBrowser::showCurrentPreset()
{
    refreshList();
    box.setText(processor.getPresetName(), juce::dontSendNotification);
}

juce::String PresetBrowser::nameProblem(const juce::String& name)
{
    if (name.isEmpty())
        return "A preset needs a name.";
    // Must come before the next test: a name of only blanks also differs from its trimmed form and
    // would get the wrong message.
    if (name.trim().isEmpty())
        return "A preset name cannot be only blanks.";
    if (name.trim() != name)
        return "A preset name cannot start or end with a blank.";
    if (PresetLocations::isPlainPresetName(name))
        return {};

    // The verdict is the presets folder's own rule; this only says which part failed.
    if (name == "." || name == "..")
        return "A preset name cannot be \".\" or \"..\".";
    if (name.containsAnyOf("/\\"))
        return "A preset name cannot contain \"/\" or \"\\\".";
    // Length is counted in UTF-8 bytes, not characters: a refused name of 130 two-byte letters
    // takes 260 and is reported as too long.
    if (name.getNumBytesAsUTF8() <= 251)
        return "A preset name cannot contain control characters.";
    return "The preset name is too long.";
}

int PresetBrowser::steppedIndex(int selected, int count, int step)
{
    if (count <= 0)
        return -1;
    if (!juce::isPositiveAndBelow(selected, count))
        return step < 0 ? count - 1 : 0;
    // In C++ the remainder keeps the sign of the dividend, so count is added before the second
    // one. With 5 items, a step of -1 from 0 gives -1, then 4; a step of +1 from 4 gives 0, then
    // 5, then 0.
    return ((selected + step) % count + count) % count;
}

void PresetBrowser::selectPrevious()
{
    step(-1);
}

void PresetBrowser::selectNext()
{
    step(1);
}

void PresetBrowser::step(int direction)
{
    if (confirmationPending)
        return;
    // The selected index is -1 when the box shows a text that matches no item, so stepping then
    // starts from one end of the list.
    const int index = steppedIndex(box.getSelectedItemIndex(), box.getNumItems(), direction);
    if (index >= 0)
        box.setSelectedItemIndex(index, juce::sendNotificationAsync);
}

void PresetBrowser::boxChanged()
{
    const auto name = box.getText();
    // The processor takes the name even when it is empty or matches no file; only the load below
    // depends on finding one.
    processor.setPresetName(name);
    if (name.isEmpty())
        return;
    const auto file = locations.findPresetFile(name);
    if (file != juce::File())
        processor.loadPreset(file.getFullPathName());
}

void PresetBrowser::saveAs(const juce::String& name)
{
    // A second Save for a name just written arrives after the panel closed: it is not a request.
    if (confirmationPending || !namePanel.isVisible())
        return;

    const auto problem = nameProblem(name);
    if (problem.isNotEmpty())
    {
        MessageBoxes::showMessage(juce::MessageBoxIconType::WarningIcon, invalidNameTitle, problem);
        return;
    }
    if (locations.getPresetsFolder().isEmpty())
    {
        MessageBoxes::showMessage(juce::MessageBoxIconType::WarningIcon, saveFailedTitle, noFolderText);
        return;
    }

    const auto file = locations.getPresetFile(name);
    if (!file.existsAsFile())
    {
        // Nothing would be overwritten, so the save runs at once without a question.
        finishSave(file);
        return;
    }

    askThen(juce::MessageBoxIconType::NoIcon, overwriteTitle,
            "Are you sure you want to overwrite " + name + "?",
            [file](PresetBrowser& browser) { browser.finishSave(file); });
}

void PresetBrowser::finishSave(const juce::File& file)
{
    // On failure the name panel stays open and the box keeps its text, so another name can be
    // tried.
    const auto result = processor.savePreset(file);
    if (result.failed())
    {
        MessageBoxes::showMessage(juce::MessageBoxIconType::WarningIcon, saveFailedTitle,
                                  result.getErrorMessage());
        return;
    }

    // The saved values are the current ones: nothing is loaded again.
    refreshList();
    box.setText(file.getFileNameWithoutExtension(), juce::dontSendNotification);
    namePanel.setVisible(false);
}

void PresetBrowser::deleteShown()
{
    if (confirmationPending)
        return;

    // Only a file the folder lists: a name restored from a host project may name none.
    const auto name = box.getText();
    if (name.isEmpty() || !listedNames().contains(name))
        return;
    // Looked up again after the listing, since the file may have gone in between; an empty File
    // means there is nothing to ask about.
    const auto file = locations.findPresetFile(name);
    if (file == juce::File())
        return;

    askThen(juce::MessageBoxIconType::QuestionIcon, deleteTitle,
            "Are you sure you want to delete " + name + "?",
            [file](PresetBrowser& browser) { browser.finishDelete(file); });
}

void PresetBrowser::askThen(juce::MessageBoxIconType icon, const juce::String& title,
                            const juce::String& message, std::function<void(PresetBrowser&)> onOk)
{
    // The file and name were captured by the caller: the answer acts on what was asked about.
    confirmationPending = true;
    MessageBoxes::askOkCancel(
        icon, title, message,
        [self = juce::WeakReference<PresetBrowser>(this), onOk = std::move(onOk)](bool ok)
        {
            if (self == nullptr)
                return;
            // Cleared for Cancel as well as OK, otherwise the browser would ignore every later
            // step, save and delete.
            self->confirmationPending = false;
            if (ok)
                onOk(*self);
        });
}

void PresetBrowser::finishDelete(const juce::File& file)
{
    // The list is refreshed only after the move succeeds; a failure leaves the box showing the
    // same preset.
    const auto result = UserTrash::moveToTrash(file);
    if (result.failed())
    {
        MessageBoxes::showMessage(juce::MessageBoxIconType::WarningIcon, deleteFailedTitle,
                                  result.getErrorMessage());
        return;
    }

    refreshList();
    // The first remaining preset becomes current: the notification reaches boxChanged later, which
    // names and loads it.
    if (box.getNumItems() > 0)
        box.setSelectedItemIndex(0, juce::sendNotificationAsync);
    else
        boxChanged(); // the box is empty: the name goes, nothing is loaded
}
