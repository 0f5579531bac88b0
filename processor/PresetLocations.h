#pragma once

#include <juce_core/juce_core.h>

// Names the per-user presets folder (documents / maker / "Presets" / product) and creates
// every missing level on each request. It also owns the rule that turns a preset name into a
// file: every save, load, delete and listing goes through getPresetFile or isPresetFile.
// Without a usable home (HOME unset, empty, relative, the root or no folder) there is no
// presets folder and nothing is created anywhere.
class PresetLocations
{
public:
    PresetLocations();

    // The folder's full path, or an empty string when it does not exist afterwards.
    juce::String getPresetsFolder() const;
    // The folder's full path when it exists already, or an empty string; creates nothing.
    juce::String findPresetsFolder() const;

    juce::String getProduct() const { return product; }
    juce::String getCompany() const { return company; }

    // A name is used as a file name only when it is a plain one: not empty, not "." or "..",
    // no path separator, no control character, and at most 255 bytes with the extension.
    static bool isPlainPresetName(const juce::String& name);

    // The file "<name>.mvp" directly inside the presets folder; an empty File when the name is
    // not plain or the folder cannot be made.
    juce::File getPresetFile(const juce::String& name) const;
    // The same file in a folder that exists already; creates nothing.
    juce::File findPresetFile(const juce::String& name) const;

    // True when the file is what getPresetFile gives for its own name; creates nothing.
    bool isPresetFile(const juce::File& file) const;

    // The names of the preset files in the folder, sorted by name ignoring letter case.
    juce::StringArray listPresetNames() const;

private:
    juce::String presetsFolder(bool createMissing) const;
    juce::File presetFile(const juce::String& name, bool createMissing) const;
    static juce::File presetFileIn(const juce::File& folder, const juce::String& name);

    juce::String product;
    juce::String company;
};
