/*
 * Moves files to the user's trash inside a temporary home folder and checks the result on disk:
 * the folders and their modes, the restore record, name clashes and failures. Tests create a file
 * with makeFile, pass it to UserTrash::moveToTrash and then look in the trash's files and info
 * folders. The fixture unsets XDG_DATA_HOME, which puts the trash under .local/share unless a test
 * sets the variable with its own ScopedDataHome. The variable belongs to the whole process, so
 * nested scopes must end in reverse order.
 */
#include <support/TemporaryHome.h>
#include <UserTrash.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace
{
// Returns the nine permission bits, or -1 when stat fails, so a missing folder cannot match an
// expected mode.
int modeOf(const juce::File& folder)
{
    // The struct keyword is needed because the function stat hides the type of the same name.
    struct stat info
    {
    };
    return ::stat(folder.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int>(info.st_mode & 0777)
                                                                    : -1;
}

// XDG_DATA_HOME for one test, restored afterwards.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const char* value)
    {
        // The text is copied before the variable changes, since a later setenv or unsetenv may
        // invalidate the pointer from getenv.
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            previous = old;
        // Tells an unset variable from one set to an empty string; previous is empty in both
        // cases.
        hadValue = std::getenv("XDG_DATA_HOME") != nullptr;
        if (value != nullptr)
            setenv("XDG_DATA_HOME", value, 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    ~ScopedDataHome()
    {
        if (hadValue)
            setenv("XDG_DATA_HOME", previous.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    std::string previous;
    bool hadValue = false;
};

class UserTrashTest : public testing::Test
{
protected:
    juce::File makeFile(const juce::String& relativePath, const juce::String& content = "preset")
    {
        const auto file = home.getFolder().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(content);
        return file;
    }

    TemporaryHome home;
    // Null unsets the variable. Being declared after home, this is undone before home is
    // destroyed.
    ScopedDataHome noDataHome{nullptr};
};
} // namespace

TEST_F(UserTrashTest, MakesTheHomeTrashWhenMissingAndLeavesARestoreRecordBesideTheFile)
{
    // The space and the ampersand show the encoding: the record's path has %20 and %26 and keeps
    // its slashes, while the trashed file keeps its plain name.
    const auto file = makeFile("Documents/Morvendale/Presets/Brasswick/Warm & Dry.mvp", "values");
    const auto before = juce::Time::getCurrentTime();

    ASSERT_TRUE(UserTrash::moveToTrash(file).wasOk());

    const auto trash = home.getFolder().getChildFile(".local/share/Trash");
    EXPECT_EQ(UserTrash::homeTrashFolder(), trash);
    for (const auto& folder : {trash, trash.getChildFile("files"), trash.getChildFile("info")})
        EXPECT_EQ(modeOf(folder), 0700) << folder.getFullPathName();

    EXPECT_FALSE(file.exists());
    const auto moved = trash.getChildFile("files/Warm & Dry.mvp");
    EXPECT_EQ(moved.loadFileAsString(), "values");

    const auto info = trash.getChildFile("info/Warm & Dry.mvp.trashinfo");
    juce::StringArray lines;
    lines.addLines(info.loadFileAsString());
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(lines[1], "Path=" + home.getFolder().getFullPathName() +
                            "/Documents/Morvendale/Presets/Brasswick/Warm%20%26%20Dry.mvp");
    ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
    const auto date = lines[2].fromFirstOccurrenceOf("=", false, false);
    // Nineteen characters is a date, a T and a time to the second, with no zone. Only the first
    // eleven are compared below, because the clock moves on during the test.
    EXPECT_EQ(date.length(), 19);
    EXPECT_EQ(date.substring(0, 11), before.formatted("%Y-%m-%dT"));
}

TEST_F(UserTrashTest, AnAbsoluteDataHomeIsUsedAndARelativeOneIgnored)
{
    const auto dataHome = home.getFolder().getChildFile("data");
    {
        // Leaving this block unsets the variable again, so the relative case below starts from the
        // fixture's state.
        ScopedDataHome absolute(dataHome.getFullPathName().toRawUTF8());
        EXPECT_EQ(UserTrash::homeTrashFolder(), dataHome.getChildFile("Trash"));
        ASSERT_TRUE(UserTrash::moveToTrash(makeFile("a.mvp")).wasOk());
        EXPECT_TRUE(dataHome.getChildFile("Trash/files/a.mvp").existsAsFile());
        EXPECT_TRUE(dataHome.getChildFile("Trash/info/a.mvp.trashinfo").existsAsFile());
    }
    ScopedDataHome relative("data");
    EXPECT_EQ(UserTrash::homeTrashFolder(), home.getFolder().getChildFile(".local/share/Trash"));
}

TEST_F(UserTrashTest, ASecondFileOfTheSameNameGetsItsOwnPlaceInTheTrash)
{
    ASSERT_TRUE(UserTrash::moveToTrash(makeFile("one/A.mvp", "first")).wasOk());
    ASSERT_TRUE(UserTrash::moveToTrash(makeFile("two/A.mvp", "second")).wasOk());

    const auto trash = UserTrash::homeTrashFolder();
    EXPECT_EQ(trash.getChildFile("files/A.mvp").loadFileAsString(), "first");
    // The number goes before the extension, and the record's file name follows it, while the path
    // inside the record still names the original A.mvp.
    EXPECT_EQ(trash.getChildFile("files/A 2.mvp").loadFileAsString(), "second");
    EXPECT_TRUE(trash.getChildFile("info/A 2.mvp.trashinfo").loadFileAsString().contains("/two/A.mvp"));
}

TEST_F(UserTrashTest, AFileThatIsGoneCountsAsMoved)
{
    // The file was never created, and the move still reports success.
    EXPECT_TRUE(UserTrash::moveToTrash(home.getFolder().getChildFile("missing.mvp")).wasOk());
}

TEST_F(UserTrashTest, ATrashThatCannotBeMadeFailsAndLeavesTheFileInPlace)
{
    // A plain file where a trash folder belongs (tests run as root, so permissions would not stop it).
    for (const juce::String blocker : {".local/share/Trash", ".local/share/Trash/info"})
    {
        SCOPED_TRACE(blocker);
        // The first round leaves a plain file at .local/share/Trash, which would keep makeFile
        // from creating that folder in the second.
        home.getFolder().getChildFile(".local").deleteRecursively();
        makeFile(blocker, "in the way");
        const auto file = makeFile("A.mvp", "keep me");

        const auto result = UserTrash::moveToTrash(file);

        EXPECT_TRUE(result.failed());
        EXPECT_EQ(file.loadFileAsString(), "keep me");
        // A file whose record cannot be written must not end up in the trash.
        EXPECT_FALSE(UserTrash::homeTrashFolder().getChildFile("files/A.mvp").exists());
    }
}
