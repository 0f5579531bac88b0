#pragma once

#include <juce_core/juce_core.h>

// Names the per-user presets folder (documents / maker / "Presets" / product) and creates
// every missing level on each request. It also owns the rule that turns a preset name into a
// file: every save, load, delete and listing goes through getPresetFile or isPresetFile.
class PresetLocations
{
public:
    PresetLocations();

    // The folder's full path, or an empty string when it does not exist afterwards.
    juce::String getPresetsFolder() const;

    juce::String getProduct() const { return product; }
    juce::String getCompany() const { return company; }

    // A name is used as a file name only when it is a plain one: not empty, not "." or "..",
    // no path separator, no control character, and at most 255 bytes with the extension.
    static bool isPlainPresetName(const juce::String& name);

    // The file "<name>.mvp" directly inside the presets folder; an empty File when the name is
    // not plain or the folder cannot be made.
    juce::File getPresetFile(const juce::String& name) const;

    // True when the file is what getPresetFile gives for its own name.
    bool isPresetFile(const juce::File& file) const;

    // The names of the preset files in the folder, sorted by name ignoring letter case.
    juce::StringArray listPresetNames() const;

private:
    static juce::File presetFileIn(const juce::File& folder, const juce::String& name);

    juce::String product;
    juce::String company;
};
