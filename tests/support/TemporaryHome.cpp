/*
 * Points HOME at a newly made folder for the object's lifetime; the destructor puts the old value
 * back, then deletes the folder and its contents.
 */
#include "TemporaryHome.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
{
    const char* old = std::getenv("HOME");
    // An unset HOME is told apart from an empty one, so that the destructor can unset it again.
    hadHome = old != nullptr;
    if (hadHome)
        previousHome = old;
    std::string pattern = "/tmp/brasswick-home-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) != nullptr)
        folder = juce::File(pattern);
    setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (hadHome)
        setenv("HOME", previousHome.c_str(), 1);
    else
        unsetenv("HOME");
    folder.deleteRecursively();
}

juce::File TemporaryHome::presetsFolder() const
{
    return folder.getChildFile("Documents/Morvendale/Presets/Brasswick");
}

juce::StringArray TemporaryHome::allFiles() const
{
    juce::StringArray files;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles))
        files.add(entry.getFile().getRelativePathFrom(folder));
    files.sort(false);
    return files;
}
