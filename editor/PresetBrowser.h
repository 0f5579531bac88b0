#pragma once

#include <BrasswickAudioProcessor.h>
#include <PresetLocations.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset strip's logic: the list in the preset box, loading the chosen preset, previous
// and next, saving under a name from the name panel (asking before it overwrites) and moving
// the shown preset to the trash (after asking). Every path comes from the presets-folder
// functions. While a confirmation is open, further saves, deletes and steps are ignored; an
// answer that arrives after the browser is gone does nothing.
class PresetBrowser
{
public:
    static constexpr const char* overwriteTitle = "Overwrite";
    static constexpr const char* deleteTitle = "Delete Preset";
    static constexpr const char* saveFailedTitle = "Problem saving preset";
    static constexpr const char* invalidNameTitle = "Invalid preset name";
    static constexpr const char* deleteFailedTitle = "Problem deleting preset";
    static constexpr const char* noFolderText = "The presets folder could not be created.";

    // The box's owner reports its changes to boxChanged; the panel is hidden after a save.
    PresetBrowser(BrasswickAudioProcessor& processor, const PresetLocations& locations, juce::ComboBox& box,
                  juce::Component& namePanel);

    // Refills the box from the folder, sending nothing; the callers set the box's text.
    void refreshList();
    // At opening: the list and the processor's preset name, which selects its item when listed.
    // Nothing is loaded.
    void showCurrentPreset();

    bool isConfirmationPending() const noexcept { return confirmationPending; }

    // A name accepted in the name panel; ignored unless the panel is shown.
    void saveAs(const juce::String& name);
    // Asks, then moves the shown preset to the trash; only a listed preset.
    void deleteShown();
    void selectPrevious();
    void selectNext();
    // The box's text changed: it becomes the processor's preset name and, when not empty, that
    // preset is loaded.
    void boxChanged();

    // The one rule for a name typed to save under: empty when usable, otherwise why not.
    static juce::String nameProblem(const juce::String& name);
    // The index that a step of -1 (previous) or +1 (next) selects, wrapping; with nothing
    // selected previous gives the last and next the first; -1 for an empty list.
    static int steppedIndex(int selected, int count, int step);

private:
    // The folder's presets, sorted ignoring case, without hidden files.
    juce::StringArray listedNames() const;
    void step(int direction);
    // Shows an OK/Cancel box; while it is open the browser ignores saves, deletes and steps.
    void askThen(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                 std::function<void(PresetBrowser&)> onOk);
    void finishSave(const juce::File& file);
    void finishDelete(const juce::File& file);

    BrasswickAudioProcessor& processor;
    const PresetLocations& locations;
    juce::ComboBox& box;
    juce::Component& namePanel;
    bool confirmationPending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetBrowser)
    JUCE_DECLARE_NON_COPYABLE(PresetBrowser)
};
