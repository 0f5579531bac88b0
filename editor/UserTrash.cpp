/*
 * Moves a file into the trash; on Linux and BSD it does so by hand, elsewhere through JUCE.
 * moveToTrash makes the folders, then looks for a free name: it creates the restore record first,
 * which reserves the name, and moves the file only afterwards. A failed move takes the record away
 * again, so files/ and info/ stay in step.
 */
#include "UserTrash.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
const char* const trashFailure = "The preset could not be moved to the trash.";

// RFC 2396 escaping of a path, byte by byte over its UTF-8 form, keeping the separators.
juce::String escapedPath(const juce::String& path)
{
    juce::String escaped;
    for (auto p = path.toRawUTF8(); *p != 0; ++p)
    {
        // The byte must be unsigned: a negative one would print as eight hex digits. A space
        // becomes %20, the bytes C3 A9 become %C3%A9, and a tab is padded from 9 to %09.
        const auto c = static_cast<unsigned char>(*p);
        if (juce::CharacterFunctions::isLetterOrDigit(static_cast<char>(c)) && c < 128)
            escaped << static_cast<char>(c);
        else if (juce::String("/-_.~!*'()").containsChar(static_cast<juce::juce_wchar>(c)))
            escaped << static_cast<char>(c);
        else
            escaped << "%" << juce::String::toHexString(static_cast<int>(c)).paddedLeft('0', 2).toUpperCase();
    }
    return escaped;
}

#if JUCE_LINUX || JUCE_BSD
// The trash holds other people's restore records: its folders are the user's alone.
bool makePrivateFolder(const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    if (!folder.getParentDirectory().isDirectory() && !folder.getParentDirectory().createDirectory())
        return false;
    // When another program makes the folder between the test and this call, mkdir fails but the
    // folder is there, which is good enough.
    return ::mkdir(folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
}

enum class Claim
{
    made,
    taken,
    failed
};

// Claims "<name>.trashinfo" in info/ without racing another program for the same name.
Claim createExclusively(const juce::File& file, const juce::String& content)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return errno == EEXIST ? Claim::taken : Claim::failed;
    const auto* data = content.toRawUTF8();
    const auto size = content.getNumBytesAsUTF8();
    // A short write counts as failure, and so does a failing close, since some file systems report
    // a write error only then.
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return Claim::made;
    file.deleteFile();
    return Claim::failed;
}

// For Lead.xml, attempt 1 gives Lead.xml and attempt 2 gives Lead 2.xml.
juce::String candidateName(const juce::File& file, int attempt)
{
    if (attempt == 1)
        return file.getFileName();
    return file.getFileNameWithoutExtension() + " " + juce::String(attempt) + file.getFileExtension();
}
#endif
} // namespace

juce::File UserTrash::homeTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    if (juce::File::isAbsolutePath(dataHome))
        return juce::File(dataHome).getChildFile("Trash");
    return juce::File("~/.local/share/Trash");
}

juce::String UserTrash::trashInfoText(const juce::File& original, juce::Time deletionTime)
{
    // Line breaks in a path are escaped too, as %0A, so Path stays on one line.
    return "[Trash Info]\nPath=" + escapedPath(original.getFullPathName()) +
           "\nDeletionDate=" + deletionTime.formatted("%Y-%m-%dT%H:%M:%S") + "\n";
}

juce::Result UserTrash::moveToTrash(const juce::File& file)
{
    if (!file.exists())
        return juce::Result::ok();

#if JUCE_LINUX || JUCE_BSD
    const auto trash = homeTrashFolder();
    const auto filesFolder = trash.getChildFile("files");
    const auto infoFolder = trash.getChildFile("info");
    if (!(makePrivateFolder(trash) && makePrivateFolder(filesFolder) && makePrivateFolder(infoFolder)))
        return juce::Result::fail("The trash folder could not be created.");

    const auto info = trashInfoText(file, juce::Time::getCurrentTime());
    for (int attempt = 1; attempt < 1000; ++attempt)
    {
        const auto name = candidateName(file, attempt);
        const auto target = filesFolder.getChildFile(name);
        const auto infoFile = infoFolder.getChildFile(name + ".trashinfo");
        // moveFileTo would replace an existing target, so a used name is skipped even when no
        // record exists for it.
        if (target.exists())
            continue;
        const auto claim = createExclusively(infoFile, info);
        // taken means only that this name is in use, so the next number is tried, up to 999;
        // failed ends the search.
        if (claim == Claim::taken)
            continue;
        if (claim == Claim::failed)
            return juce::Result::fail(trashFailure);
        if (file.moveFileTo(target))
            return juce::Result::ok();
        infoFile.deleteFile();
        return juce::Result::fail(trashFailure);
    }
    return juce::Result::fail(trashFailure);
#else
    return file.moveToTrash() ? juce::Result::ok() : juce::Result::fail(trashFailure);
#endif
}
