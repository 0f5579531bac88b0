/*
 * Exercises saving, loading, listing and naming of preset files with real files below a temporary
 * home directory. The tests write files by hand or through the processor, load them, and then
 * compare the parameter values, the preset name, the files left on disk and the mute counter. That
 * counter tells whether a load was attempted: it reads -2 on a processor that has loaded nothing
 * and -5 right after an attempt, even one whose content was rejected. Files and HOME have to be in
 * place before a processor is constructed, because its constructor already looks for the default
 * preset.
 */
#include <BrasswickAudioProcessor.h>
#include <PresetLocations.h>

#include "support/Render.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// googletest creates a new fixture object for every test, so no test sees the files of another.
// The home is built before the test body runs and outlives the processors declared in it.
class PresetFiles : public ::testing::Test
{
protected:
    TemporaryHome home;
};

// Returns the bytes as stored, without converting line ends, so CR LF differences show up in
// comparisons.
std::string readFile(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// Creates the parent folders first, because a fresh home does not contain the presets folder yet.
void writeFile(const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData(text.data(), text.size());
}

// Lists the values in id order. setValues uses the same order, and the vectors compared in the
// tests rely on both lists agreeing.
std::vector<float> valuesOf(BrasswickAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter :
         {p.valveDriveParam, p.valveBiasParam, p.valveBypassParam, p.valveModeParam, p.bassParam,
          p.trebleParam, p.harmonicsParam, p.dspBypassParam, p.inputGainParam, p.outputGainParam})
        values.push_back(parameter->getValue());
    return values;
}

// Ten different values, so that two swapped parameters are noticed. All but the last, the output
// gain of 1.0, differ from the parameter's default, so a load that did nothing is noticed too.
const std::vector<float> tenths = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

// Expects at least ten values, one for each parameter in the list.
void setValues(BrasswickAudioProcessor& p, const std::vector<float>& values)
{
    std::vector<FloatParameter*> parameters = {
        p.valveDriveParam, p.valveBiasParam, p.valveBypassParam, p.valveModeParam, p.bassParam,
        p.trebleParam,     p.harmonicsParam, p.dspBypassParam,   p.inputGainParam, p.outputGainParam};
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setValue(values[i]);
}

// The same values as tenths, written as attributes. The tests compare the loaded floats exactly,
// so each text has to parse to the very float of the literal above.
const std::string tenthsAttributes =
    " ValveDrive=\"0.1\" ValveBias=\"0.2\" ValveBypass=\"0.3\" ValveMode=\"0.4\""
    " Bass=\"0.5\" Treble=\"0.6\" Harmonics=\"0.7\" DSPBypass=\"0.8\""
    " InputGain=\"0.9\" OuputGain=\"1\"";

// The attributes follow the tag directly and therefore have to begin with a space, or be empty.
std::string presetText(const std::string& attributes, const std::string& tag = "Brasswick_SETTINGS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + tag + attributes + "/>\r\n";
}

std::string repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Processes blocks of a constant 0.5 and returns the first sample and the last of each.
std::vector<std::pair<float, float>> renderBlocks(BrasswickAudioProcessor& p, int count, int n)
{
    p.prepareToPlay(44100.0, n);
    std::vector<std::pair<float, float>> ends;
    juce::AudioBuffer<float> block(2, n);
    for (int b = 0; b < count; ++b)
    {
        // Refilled for every block, because processing overwrites the buffer in place.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(block.getWritePointer(c), 0.5f, n);
        Render::processBlockLikeHost(p, block);
        ends.emplace_back(block.getSample(0, 0), block.getSample(0, n - 1));
    }
    return ends;
}
} // namespace

TEST_F(PresetFiles, FolderIsCreatedLevelByLevelAndAgainWhenRemoved)
{
    const PresetLocations locations;
    EXPECT_FALSE(home.getFolder().getChildFile("Documents").exists());
    EXPECT_EQ(locations.getPresetsFolder(), home.presetsFolder().getFullPathName());
    EXPECT_TRUE(home.presetsFolder().isDirectory());
    EXPECT_EQ(locations.getPresetsFolder(), home.presetsFolder().getFullPathName());

    // Removes three levels at once (Morvendale, Presets and Brasswick), so the next call has to
    // rebuild the whole chain and not just the last folder.
    home.getFolder().getChildFile("Documents/Morvendale").deleteRecursively();
    EXPECT_EQ(locations.getPresetsFolder(), home.presetsFolder().getFullPathName());
    EXPECT_EQ(locations.getPresetFile("01 - Default"), home.presetsFolder().getChildFile("01 - Default.mvp"));
}

// A failure has to be harmless at each stage: the location calls return an empty path, file or
// list, saving reports an error, and loading leaves the mute counter at -2 because it is never
// attempted.
TEST_F(PresetFiles, WithoutAFolderSavingFailsAndLoadingDoesNothing)
{
    // A plain file where the product folder belongs.
    writeFile(home.presetsFolder(), "not a folder");
    const PresetLocations locations;
    EXPECT_EQ(locations.getPresetsFolder(), "");
    EXPECT_EQ(locations.getPresetFile("x"), juce::File());
    EXPECT_TRUE(locations.listPresetNames().isEmpty());

    BrasswickAudioProcessor p;
    EXPECT_EQ(p.getMuteCounter(), -2);
    const auto noFolder = p.savePreset(locations.getPresetFile("x"));
    EXPECT_TRUE(noFolder.failed());
    EXPECT_EQ(noFolder.getErrorMessage(), "The presets folder could not be created.");
    // An absolute path outside the presets folder is no way round the missing folder, neither for
    // saving nor for loading.
    EXPECT_TRUE(p.savePreset(juce::File("/x.mvp")).failed());
    EXPECT_FALSE(juce::File("/x.mvp").exists());
    p.loadPreset("/x.mvp");
    EXPECT_EQ(p.getMuteCounter(), -2);
    EXPECT_EQ(home.allFiles(), juce::StringArray("Documents/Morvendale/Presets/Brasswick"));
}

// Hosts instantiate plug-ins to scan them and the LV2 build runs the constructor to write its
// manifest: neither may leave folders in the user's home.
TEST_F(PresetFiles, ConstructionCreatesNoFolder)
{
    {
        BrasswickAudioProcessor p;
        // The find calls only look and return an empty result when the folder is absent. The get
        // calls further down create it, so code that runs during construction has to use the find
        // calls.
        EXPECT_EQ(p.getPresetLocations().findPresetsFolder(), "");
        EXPECT_EQ(p.getPresetLocations().findPresetFile("01 - Default"), juce::File());
    }
    // Checked after the processor's scope has ended, so its destruction is covered as well.
    // Folders are counted too, not only files.
    EXPECT_EQ(home.getFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    const PresetLocations locations;
    EXPECT_EQ(locations.getPresetsFolder(), home.presetsFolder().getFullPathName());
    EXPECT_EQ(locations.findPresetsFolder(), home.presetsFolder().getFullPathName());
}

// HOME as CI, services and odd launchers leave it. The framework reads an empty HOME as the
// root (as root, /Documents/Morvendale/... was created) and an unset one from the password
// database; without a usable home nothing is created anywhere.
TEST_F(PresetFiles, WithoutAUsableHomeThereIsNoFolderAndNothingIsCreated)
{
    const auto homeFile = home.getFolder().getChildFile("home-is-a-file");
    ASSERT_TRUE(homeFile.replaceWithText("x"));
    const auto relativeHome = juce::File::getCurrentWorkingDirectory().getChildFile("relative-home");
    ASSERT_FALSE(relativeHome.exists());

    // With HOME unset, the home directory could still be taken from this password database entry.
    // The entry may be missing, in which case a path that should not exist stands in for it.
    const auto* account = getpwuid(getuid());
    const juce::File accountHome(account != nullptr ? account->pw_dir : "/nonexistent");
    const juce::File watched[] = {
        juce::File("/Documents/Morvendale"),
        accountHome.getChildFile("Documents/Morvendale/Presets/Brasswick"),
        relativeHome,
    };
    // A developer's machine may already have some of these folders. Only those absent at the start
    // are checked later, so existing ones cannot fail the test.
    std::vector<bool> existedBefore;
    for (const auto& folder : watched)
        existedBefore.push_back(folder.exists());

    struct Case
    {
        const char* what;
        // No value means that HOME is unset, which is a different case from an empty string.
        std::optional<std::string> home;
    };
    const Case cases[] = {
        {"unset", std::nullopt},
        {"empty", std::string()},
        {"the root", std::string("/")},
        {"relative", std::string("relative-home")},
        {"a plain file", homeFile.getFullPathName().toStdString()},
        {"missing", home.getFolder().getChildFile("gone").getFullPathName().toStdString()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.home)
            setenv("HOME", c.home->c_str(), 1);
        else
            unsetenv("HOME");

        // Constructed inside the loop, after HOME has been changed, and so is the processor below.
        const PresetLocations locations;
        EXPECT_EQ(locations.getPresetsFolder(), "");
        EXPECT_EQ(locations.getPresetFile("x"), juce::File());
        EXPECT_TRUE(locations.listPresetNames().isEmpty());

        BrasswickAudioProcessor p;
        EXPECT_EQ(p.getMuteCounter(), -2) << "no default preset";
        const auto saved = p.savePreset(juce::File("/tmp/x.mvp"));
        EXPECT_EQ(saved.getErrorMessage(), "The presets folder could not be created.");
        EXPECT_FALSE(juce::File("/tmp/x.mvp").exists());

        for (size_t i = 0; i < existedBefore.size(); ++i)
        {
            if (!existedBefore[i])
            {
                EXPECT_FALSE(watched[i].exists()) << watched[i].getFullPathName();
            }
        }
    }
    // The list of files does not show empty folders, so the second check counts the direct
    // children and finds any folder created beside the one file.
    EXPECT_EQ(home.allFiles(), juce::StringArray("home-is-a-file"));
    EXPECT_EQ(home.getFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(PresetFiles, DefaultValuesSaveAsTheFixtureFile)
{
    BrasswickAudioProcessor p;
    const auto file = p.getPresetLocations().getPresetFile("Factory");
    ASSERT_TRUE(p.savePreset(file).wasOk());
    const auto text = readFile(file);
    juce::MemoryBlock fixture;
    juce::File(BRASSWICK_FIXTURES_DIR).getChildFile("default-preset.mvp").loadFileAsData(fixture);
    // Checking the size of the fixture separately tells a missing or converted fixture from a
    // change in what the processor writes. The comparison below is byte for byte, so attribute
    // order, number format and line ends all count.
    EXPECT_EQ(fixture.getSize(), 227u);
    EXPECT_EQ(text, std::string(static_cast<const char*>(fixture.getData()), fixture.getSize()));
    EXPECT_EQ(p.getPresetName(), "Factory");
}

TEST_F(PresetFiles, SaveThenLoadRestoresOnlyTheParameters)
{
    BrasswickAudioProcessor source;
    setValues(source, tenths);
    const auto file = source.getPresetLocations().getPresetFile("My.Preset");
    ASSERT_TRUE(source.savePreset(file).wasOk());
    EXPECT_EQ(source.getPresetName(), "My.Preset"); // only the final extension goes
    EXPECT_EQ(file.getFileName(), "My.Preset.mvp");

    BrasswickAudioProcessor target;
    // Page, name and random lock get values of their own before the load, which has to leave them
    // alone: a preset file carries the ten parameters and no other state.
    target.setActivePage(2);
    target.setPresetName("Kept");
    target.setRandomLock(8, true);
    target.loadPreset(file.getFullPathName());
    EXPECT_EQ(valuesOf(target), tenths);
    EXPECT_EQ(target.getActivePage(), 2);
    EXPECT_EQ(target.getPresetName(), "Kept");
    EXPECT_TRUE(target.getRandomLock(8));
    EXPECT_EQ(target.getMuteCounter(), -5);
    EXPECT_FALSE(target.isSuspended());

    // Saving again under the same name replaces the content whole and leaves nothing else.
    setValues(source, std::vector<float>(10, 0.0f));
    ASSERT_TRUE(source.savePreset(file).wasOk());
    target.loadPreset(file.getFullPathName());
    EXPECT_EQ(valuesOf(target), std::vector<float>(10, 0.0f));
    EXPECT_EQ(home.allFiles(), juce::StringArray("Documents/Morvendale/Presets/Brasswick/My.Preset.mvp"));
}

// The tag decides whether a file is accepted, and its letter case does not matter. Attributes that
// are no parameters are ignored, and a rejected file leaves all values as they were.
TEST_F(PresetFiles, ElementsAreReadByTagAndPosition)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool restored;
    };
    // The nested case holds 20000 * 3 = 60000 bytes of tags and stays below 64 KiB (65536), so its
    // size is not what rejects it. The last case is well-formed with 70000 spaces before the
    // closing slash, so only its size counts against it. The document type names /dev/zero, which
    // never ends when read.
    const Case cases[] = {
        {"a host state element",
         presetText(tenthsAttributes + " ActivePage=\"1\" Preset=\"Other\" lock0=\"1\""), true},
        {"a tag in lower case", presetText(tenthsAttributes, "brasswick_settings"), true},
        {"no declaration, LF line ends", "<Brasswick_SETTINGS" + tenthsAttributes + "\n/>\n", true},
        {"another tag", presetText(tenthsAttributes, "Other_SETTINGS"), false},
        {"not XML", "ValveDrive=0.1", false},
        {"an external document type",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE x SYSTEM \"/dev/zero\">\r\n<Brasswick_SETTINGS" +
             tenthsAttributes + "/>",
         false},
        {"nested tags", "<Brasswick_SETTINGS" + tenthsAttributes + ">" + repeated("<a>", 20000), false},
        {"over 64 KiB", presetText(tenthsAttributes + std::string(70000, ' ')), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        BrasswickAudioProcessor p;
        p.setActivePage(2);
        p.setPresetName("Kept");
        const auto before = valuesOf(p);
        // Each round overwrites the same file, so the path is acceptable in all cases and only the
        // content differs.
        const auto file = home.presetsFolder().getChildFile("Case.mvp");
        writeFile(file, c.text);
        p.loadPreset(file.getFullPathName());
        EXPECT_EQ(valuesOf(p), c.restored ? tenths : before);
        EXPECT_EQ(p.getActivePage(), 2);
        EXPECT_EQ(p.getPresetName(), "Kept");
        EXPECT_EQ(p.getMuteCounter(), -5); // re-armed for every load
        EXPECT_FALSE(p.isSuspended());
    }
}

TEST_F(PresetFiles, FilesThatAreNoPresetsAreNeverRead)
{
    const auto folder = home.presetsFolder();
    folder.createDirectory();
    // Every regular file here gets content that would load, so a refusal can only come from its
    // path or extension.
    const auto valid = presetText(tenthsAttributes);
    writeFile(home.getFolder().getChildFile("Outside.mvp"), valid);
    writeFile(folder.getChildFile("Wrong.xml"), valid);
    writeFile(folder.getChildFile("sub/Deeper.mvp"), valid);
    // Opening a pipe for reading blocks until a writer appears, and the linked device below never
    // reaches its end. A loader that opened either as a normal file would hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo(folder.getChildFile("Pipe.mvp").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", folder.getChildFile("Zero.mvp").getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        juce::String path;
        bool muted; // a load was attempted
    };
    // The second path climbs from Brasswick through Presets, Morvendale and Documents back to the
    // home, and so names the same Outside.mvp as the first. The first seven are refused by their
    // path alone and leave the mute counter at -2. The last three lie directly in the folder with
    // the right extension, so the load is attempted and the mute armed, although no value changes.
    const Case cases[] = {
        {home.getFolder().getChildFile("Outside.mvp").getFullPathName(), false},
        {folder.getFullPathName() + "/../Brasswick/../../../../Outside.mvp", false},
        {folder.getChildFile("Wrong.xml").getFullPathName(), false},
        {folder.getChildFile("sub/Deeper.mvp").getFullPathName(), false},
        {"Outside.mvp", false},
        {"", false},
        {"/etc/passwd", false},
        {folder.getChildFile("Missing.mvp").getFullPathName(), true},
        {folder.getChildFile("Pipe.mvp").getFullPathName(), true},
        {folder.getChildFile("Zero.mvp").getFullPathName(), true},
    };
    for (const auto& c : cases)
    {
        BrasswickAudioProcessor p;
        const auto before = valuesOf(p);
        p.loadPreset(c.path);
        EXPECT_EQ(valuesOf(p), before) << c.path;
        EXPECT_EQ(p.getMuteCounter(), c.muted ? -5 : -2) << c.path;
        EXPECT_FALSE(p.isSuspended()) << c.path;
    }
}

TEST_F(PresetFiles, DefaultPresetIsLoadedAtConstructionWithItsMute)
{
    // Has to be written before the processor is constructed. Bass 0.5 and DSP bypass 1 differ from
    // their defaults of 0.25 and 0, which makes the load visible.
    writeFile(home.presetsFolder().getChildFile("01 - Default.mvp"),
              presetText(" ValveDrive=\"0\" ValveBias=\"0\" ValveBypass=\"0\" ValveMode=\"0\" Bass=\"0.5\""
                         " Treble=\"0.75\" Harmonics=\"0\" DSPBypass=\"1\" InputGain=\"1\" OuputGain=\"1\""));
    BrasswickAudioProcessor p;
    EXPECT_EQ(p.bassParam->getValue(), 0.5f);
    EXPECT_EQ(p.dspBypassParam->getValue(), 1.0f);
    EXPECT_EQ(p.getPresetName(), "01 - Default");
    EXPECT_FALSE(p.isSuspended());

    // DSP bypass passes the input, so only the mute shapes it: six silent blocks, then the fade.
    const int n = 64;
    const auto ends = renderBlocks(p, 8, n);
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(ends[static_cast<size_t>(b)], std::make_pair(0.0f, 0.0f)) << b;
    EXPECT_EQ(ends[6].first, 0.0f);
    // Sample i of the fade has the gain i / n, so the last of 64 samples reaches 0.5 * 63 / 64 =
    // 0.4921875. Full level starts with the first sample of the next block.
    EXPECT_NEAR(ends[6].second, 0.5f * static_cast<float>(n - 1) / static_cast<float>(n), 1e-6f);
    EXPECT_EQ(ends[7], std::make_pair(0.5f, 0.5f));
}

// Only a regular file counts as the default preset. The counter at -2 shows that no load was even
// attempted, and bass keeps its default.
TEST_F(PresetFiles, AFolderNamedLikeTheDefaultPresetIsSkipped)
{
    home.presetsFolder().getChildFile("01 - Default.mvp").createDirectory();
    BrasswickAudioProcessor p;
    EXPECT_EQ(p.getMuteCounter(), -2);
    EXPECT_EQ(p.bassParam->getValue(), 0.25f);
}

TEST_F(PresetFiles, NamesThatAreNoPlainFileNamesFailCleanly)
{
    BrasswickAudioProcessor p;
    // This call creates the folder, so the failures below come from the names and not from a
    // missing folder.
    const auto folder = juce::File(p.getPresetLocations().getPresetsFolder());
    // The last name has 252 bytes and makes 256 with the extension, one more than a file name may
    // have. The others are empty, mean a folder, or contain a separator, a backslash or a control
    // character.
    const juce::String unsafe[] = {"a/b",         "../x",      "",
                                   "..",          ".",         "a\\b",
                                   "line\nbreak", "tab\there", juce::String::repeatedString("x", 252)};
    for (const auto& name : unsafe)
    {
        EXPECT_FALSE(PresetLocations::isPlainPresetName(name)) << name;
        EXPECT_EQ(p.getPresetLocations().getPresetFile(name), juce::File()) << name;
        EXPECT_TRUE(p.savePreset(p.getPresetLocations().getPresetFile(name)).failed()) << name;
        // Joined by hand as the path rule reads, the file is refused too.
        const auto refused = p.savePreset(juce::File(folder.getFullPathName() + "/" + name + ".mvp"));
        EXPECT_TRUE(refused.getErrorMessage().startsWith("The preset cannot be saved under this name"))
            << name << ": " << refused.getErrorMessage();
    }
    // This is the name a processor reports before any preset has been saved; a refused save must
    // not change it.
    EXPECT_EQ(p.getPresetName(), "01 - Default");
    EXPECT_TRUE(home.allFiles().isEmpty()) << home.allFiles().joinIntoString(", ");
}

TEST_F(PresetFiles, ANameUpToTheFileNameLimitWorks)
{
    // 240 bytes of name and the extension fit the 255-byte limit of file names.
    const auto name = juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 120);
    // The limit counts bytes and not characters: 120 letters of two bytes each make 240, and the
    // extension brings the file name to 244.
    ASSERT_EQ(name.getNumBytesAsUTF8(), 240u);
    BrasswickAudioProcessor source;
    setValues(source, tenths);
    const auto file = source.getPresetLocations().getPresetFile(name);
    ASSERT_NE(file, juce::File());
    ASSERT_TRUE(source.savePreset(file).wasOk());
    EXPECT_EQ(source.getPresetName(), name);
    EXPECT_EQ(source.getPresetLocations().listPresetNames(), juce::StringArray(name));

    BrasswickAudioProcessor target;
    target.loadPreset(file.getFullPathName());
    EXPECT_EQ(valuesOf(target), tenths);
}

TEST_F(PresetFiles, AFailedSaveLeavesNothingBehind)
{
    BrasswickAudioProcessor p;
    const auto& locations = p.getPresetLocations();
    // A folder in the way of the target: the move over it fails.
    const auto blocked = locations.getPresetFile("Blocked");
    ASSERT_TRUE(blocked.createDirectory().wasOk());
    // The file inside shows whether the failed save removed or replaced the folder. The final
    // listing would also reveal a temporary file left behind.
    writeFile(blocked.getChildFile("inside"), "x");
    const auto result = p.savePreset(blocked);
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().isNotEmpty());
    EXPECT_EQ(p.getPresetName(), "01 - Default");
    EXPECT_TRUE(blocked.isDirectory());
    EXPECT_EQ(home.allFiles(), juce::StringArray("Documents/Morvendale/Presets/Brasswick/Blocked.mvp/inside"))
        << home.allFiles().joinIntoString(", ");
}

TEST_F(PresetFiles, ListingHoldsPresetFilesSortedIgnoringCase)
{
    BrasswickAudioProcessor p;
    const auto& locations = p.getPresetLocations();
    // Alpha and alpha are two separate presets, which needs a file system that distinguishes case.
    // The name a.b has to keep its own dot when the extension is removed.
    for (const auto* name : {"beta", "Alpha", "gamma", "alpha", "a.b", "Delta"})
        ASSERT_TRUE(p.savePreset(locations.getPresetFile(name)).wasOk()) << name;
    const auto folder = home.presetsFolder();
    // None of these three may be listed: a wrong extension, an extension in upper case, and a
    // folder with the right one.
    writeFile(folder.getChildFile("notes.txt"), "x");
    writeFile(folder.getChildFile("Upper.MVP"), "x");
    folder.getChildFile("folder.mvp").createDirectory();

    // Case is ignored for the order, so Delta comes after beta. Names that differ only in case
    // still have a fixed order, with Alpha before alpha.
    const juce::StringArray expected = {"a.b", "Alpha", "alpha", "beta", "Delta", "gamma"};
    EXPECT_EQ(locations.listPresetNames(), expected) << locations.listPresetNames().joinIntoString(", ");
}
