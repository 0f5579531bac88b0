/*
 * Turns preset names into files inside one per-user folder and lists what that folder holds. Both
 * public ways to ask for the folder end in presetsFolder, whose flag decides whether missing
 * levels are made: the find variants and isPresetFile leave the disk as it is, while listing may
 * create the folder. Names pass isPlainPresetName before presetFileIn joins them to the folder
 * path. The folder is worked out anew on each call, and failure shows as an empty string or an
 * empty File, so callers must test the result before using it.
 */
#include "PresetLocations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const char* const presetExtension = ".mvp";
// The limit includes the four bytes of the extension, which leaves 251 bytes for the name itself.
constexpr int maxFileNameBytes = 255;

// The user's documents folder, or nothing without a usable home: the framework would read an
// empty HOME as the file-system root and a relative one as a folder beneath the working folder.
juce::File documentsFolder()
{
#if JUCE_LINUX || JUCE_BSD
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    const juce::File homeFolder(juce::String::fromUTF8(home));
#else
    const auto homeFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
#endif
    if (homeFolder == juce::File() || homeFolder.isRoot() || !homeFolder.isDirectory())
        return {};

    const juce::File documents(
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getFullPathName());
    // The documents location can be configured apart from the home folder, so it gets its own test
    // against the root.
    if (documents == juce::File() || documents.isRoot())
        return {};
    return documents;
}

bool existsOrIsCreated(const juce::File& folder, bool createMissing)
{
    // The result of createDirectory is ignored because the test below decides: a folder made
    // meanwhile by another process counts, a plain file in its place does not.
    if (!folder.isDirectory() && createMissing)
        folder.createDirectory();
    return folder.isDirectory();
}
} // namespace

PresetLocations::PresetLocations()
    : product(juce::String("Brasswick").removeCharacters(" ")),
      company(juce::String("Morvendale").removeCharacters(" "))
{
}

juce::String PresetLocations::getPresetsFolder() const
{
    return presetsFolder(true);
}

juce::String PresetLocations::findPresetsFolder() const
{
    return presetsFolder(false);
}

juce::String PresetLocations::presetsFolder(bool createMissing) const
{
    const auto documents = documentsFolder();
    if (documents == juce::File())
        return {};

    // Each level is tested, and made when asked to, in turn; only the last test decides.
    const juce::File makerPresets = documents.getChildFile(company).getChildFile("Presets");
    const juce::File productFolder = makerPresets.getChildFile(product);
    // The && stops at the first level that fails, so nothing is created beneath a level that could
    // not be made.
    const bool exists = existsOrIsCreated(documents, createMissing) &&
                        existsOrIsCreated(makerPresets, createMissing) &&
                        existsOrIsCreated(productFolder, createMissing);
    return exists ? productFolder.getFullPathName() : juce::String();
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

    // The size is counted in UTF-8 bytes, not characters: 126 letters of two bytes each make 252,
    // and with the extension 256, which is refused.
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
    // File normalises the path it is given, so the parts are read back; if the folder or the file
    // name came out changed, the name is refused.
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};
    return file;
}

juce::File PresetLocations::getPresetFile(const juce::String& name) const
{
    return presetFile(name, true);
}

juce::File PresetLocations::findPresetFile(const juce::String& name) const
{
    return presetFile(name, false);
}

juce::File PresetLocations::presetFile(const juce::String& name, bool createMissing) const
{
    const auto folder = presetsFolder(createMissing);
    return folder.isEmpty() ? juce::File() : presetFileIn(juce::File(folder), name);
}

bool PresetLocations::isPresetFile(const juce::File& file) const
{
    if (file == juce::File())
        return false;
    // The round trip through the name checks folder and extension together: "a.txt" gives the name
    // "a", which leads to "a.mvp" and so differs. Whether the file exists is not tested.
    return findPresetFile(file.getFileNameWithoutExtension()) == file;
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
        // An entry whose name does not lead back to the same file is left out, such as one called
        // just ".mvp", so each listed name can be handed to findPresetFile.
        if (presetFileIn(folder, name) == file)
            names.push_back(name);
    }

    // Directory listings come in no particular order; names equal but for case keep a fixed one.
    std::sort(names.begin(), names.end(),
              [](const juce::String& a, const juce::String& b)
              {
                  // With "bass", "alto" and "Bass" the result is "alto", "Bass", "bass": the first
                  // comparison treats the last two as equal and the exact one puts the capital
                  // first.
                  const int byCase = a.compareIgnoreCase(b);
                  return byCase != 0 ? byCase < 0 : a.compare(b) < 0;
              });

    juce::StringArray result;
    for (const auto& name : names)
        result.add(name);
    return result;
}
