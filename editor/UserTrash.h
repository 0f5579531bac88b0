#pragma once

#include <juce_core/juce_core.h>

// Moves files to the user's trash so that a file manager can restore them. On Linux this is
// the freedesktop home trash, made when missing (JUCE's own File::moveToTrash fails when no
// trash folder exists yet and writes no restore record); elsewhere the system's recycle bin.
class UserTrash
{
public:
    // A file that does not exist counts as moved. On failure the file stays where it was and
    // nothing is left behind in the trash.
    static juce::Result moveToTrash(const juce::File& file);

    // $XDG_DATA_HOME/Trash when that variable holds an absolute path, else ~/.local/share/Trash.
    static juce::File homeTrashFolder();

    // The restore record of a file trashed at a given time.
    static juce::String trashInfoText(const juce::File& original, juce::Time deletionTime);
};
