#include "PresetLocations.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const char* const presetExtension = ".mvp";
constexpr int maxFileNameBytes = 255;

void createIfMissing(const juce::File& folder)
{
    if (!folder.isDirectory())
        folder.createDirectory();
}
} // namespace

PresetLocations::PresetLocations()
    : product(juce::String("Brasswick").removeCharacters(" ")),
      company(juce::String("Morvendale").removeCharacters(" "))
{
}

juce::String PresetLocations::getPresetsFolder() const
{
    const juce::File documents(
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getFullPathName());
    createIfMissing(documents);

    const juce::File makerPresets = documents.getChildFile(company).getChildFile("Presets");
    createIfMissing(makerPresets);

    const juce::File productFolder = makerPresets.getChildFile(product);
    createIfMissing(productFolder);

    return productFolder.isDirectory() ? productFolder.getFullPathName() : juce::String();
}

bool PresetLocations::isPlainPresetName(const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf("/\\"))
        return false;

    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 32 || c == 127)
            return false;
    }

    const auto numBytes = name.getNumBytesAsUTF8() + std::strlen(presetExtension);
    return numBytes <= static_cast<size_t>(maxFileNameBytes);
}

juce::File PresetLocations::presetFileIn(const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || !isPlainPresetName(name))
        return {};

    // Joined as text: File::getChildFile would read a leading "~" as another user's home.
    const auto fileName = name + presetExtension;
    const juce::File file(folder.getFullPathName() + "/" + fileName);
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};
    return file;
}

juce::File PresetLocations::getPresetFile(const juce::String& name) const
{
    const auto folder = getPresetsFolder();
    return folder.isEmpty() ? juce::File() : presetFileIn(juce::File(folder), name);
}

bool PresetLocations::isPresetFile(const juce::File& file) const
{
    if (file == juce::File())
        return false;
    return getPresetFile(file.getFileNameWithoutExtension()) == file;
}

juce::StringArray PresetLocations::listPresetNames() const
{
    const auto folderPath = getPresetsFolder();
    if (folderPath.isEmpty())
        return {};

    const juce::File folder(folderPath);
    std::vector<juce::String> names;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, juce::String("*") + presetExtension,
                                                           juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getFileNameWithoutExtension();
        if (presetFileIn(folder, name) == file)
            names.push_back(name);
    }

    // Directory listings come in no particular order; names equal but for case keep a fixed one.
    std::sort(names.begin(), names.end(),
              [](const juce::String& a, const juce::String& b)
              {
                  const int byCase = a.compareIgnoreCase(b);
                  return byCase != 0 ? byCase < 0 : a.compare(b) < 0;
              });

    juce::StringArray result;
    for (const auto& name : names)
        result.add(name);
    return result;
}
