/*
 * Checks how the processor saves its state to a binary chunk and takes one back. A chunk is a
 * 4-byte magic, a little-endian 32-bit text length, the XML text and a zero byte; the helpers
 * build, split and apply chunks. The tests cover the exact bytes written, which odd texts are
 * still accepted, host notification during a restore, saving on one thread while another restores,
 * and broken chunks, which must leave the state as it was. The parameter lists here share one
 * order, and the tests pair them by index.
 */
#include <BrasswickAudioProcessor.h>
#include <SettingsXml.h>

#include "support/Render.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// googletest builds a new fixture for each test, so home exists before a test creates its
// processor and is destroyed only after it.
class HostState : public ::testing::Test
{
protected:
    TemporaryHome home;
};

Bytes readFixture(const char* name)
{
    juce::MemoryBlock block;
    juce::File(BRASSWICK_FIXTURES_DIR).getChildFile(name).loadFileAsData(block);
    const auto* data = static_cast<const unsigned char*>(block.getData());
    return Bytes(data, data + block.getSize());
}

Bytes stateOf(BrasswickAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    const auto* data = static_cast<const unsigned char*>(block.getData());
    return Bytes(data, data + block.getSize());
}

void restore(BrasswickAudioProcessor& p, const Bytes& chunk)
{
    p.setStateInformation(chunk.empty() ? nullptr : chunk.data(), static_cast<int>(chunk.size()));
}

// A chunk around any text, with a correct header and the trailing zero.
Bytes chunkAround(const std::string& text)
{
    const auto n = static_cast<juce::uint32>(text.size());
    // For the text "abc" the chunk is four magic bytes, 3 0 0 0, the text and one zero, 12 bytes
    // in all. The vector starts zeroed, so the last byte needs no write.
    Bytes chunk(text.size() + 9, 0);
    const unsigned char header[] = {0x56, 0x43, 0x32, 0x21};
    for (size_t i = 0; i < 4; ++i)
    {
        chunk[i] = header[i];
        chunk[4 + i] = static_cast<unsigned char>((n >> (8 * i)) & 0xff);
    }
    for (size_t i = 0; i < text.size(); ++i)
        chunk[8 + i] = static_cast<unsigned char>(text[i]);
    return chunk;
}

std::string textOf(const Bytes& chunk)
{
    // Drops the 8 header bytes and the last byte without looking at the length field, so it suits
    // only chunks that end in their zero.
    return chunk.size() > 9 ? std::string(chunk.begin() + 8, chunk.end() - 1) : std::string();
}

// This order is also that of parameterAttributes and the value tables below. A parameter added or
// moved here has to move in all of them.
std::vector<FloatParameter*> parametersOf(BrasswickAudioProcessor& p)
{
    return {p.valveDriveParam, p.valveBiasParam, p.valveBypassParam, p.valveModeParam, p.bassParam,
            p.trebleParam,     p.harmonicsParam, p.dspBypassParam,   p.inputGainParam, p.outputGainParam};
}

std::vector<float> valuesOf(BrasswickAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : parametersOf(p))
        values.push_back(parameter->getValue());
    return values;
}

// A state far from the defaults in every field.
void setDistinctiveState(BrasswickAudioProcessor& p)
{
    // Each value differs from the one at the same index in tenths, for example 0.123 against 0.1
    // and 1e-5 against 1, so a test can tell a restored parameter from one that kept its value.
    const float values[] = {0.123f, 0.3f, 1.0f, 1.0f, 0.6f, 0.2f, 0.9f, 0.0f, 0.7f, 1e-5f};
    const auto parameters = parametersOf(p);
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setValue(values[i]);
    p.setActivePage(2);
    p.setPresetName("Before");
    for (int i = 0; i < BrasswickAudioProcessor::numRandomLocks; ++i)
        p.setRandomLock(i, i % 3 == 0);
}

// These names belong to the saved format and have to match the processor's output letter for
// letter, OuputGain included.
const char* const parameterAttributes[] = {"ValveDrive", "ValveBias", "ValveBypass", "ValveMode",
                                           "Bass",       "Treble",    "Harmonics",   "DSPBypass",
                                           "InputGain",  "OuputGain"};

// The ten parameter attributes with the given value texts, under the given names.
std::string parameterAttributeText(const std::vector<std::string>& values,
                                   const std::vector<std::string>& names = {std::begin(parameterAttributes),
                                                                            std::end(parameterAttributes)})
{
    // Each attribute brings its own leading space, so the result can directly follow a tag name or
    // another attribute. names needs at least as many entries as values.
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += " " + names[i] + "=\"" + values[i] + "\"";
    return text;
}

const std::vector<std::string> tenthsText = {"0.1", "0.2", "0.3", "0.4", "0.5",
                                             "0.6", "0.7", "0.8", "0.9", "1"};
// The same numbers as the texts above. Tests compare them exactly, so reading a text must end at
// the very same float.
const std::vector<float> tenths = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

std::string settingsText(const std::string& attributes, const std::string& tag = "Brasswick_SETTINGS")
{
    return "<" + tag + attributes + "/>";
}
} // namespace

TEST_F(HostState, DefaultChunkMatchesTheFixtureByteForByte)
{
    BrasswickAudioProcessor p;
    const auto chunk = stateOf(p);
    const auto fixture = readFixture("default-state.bin");
    // 308 is 299 text bytes, 8 header bytes and the zero. A fixture file that could not be read is
    // empty and stops the test here.
    ASSERT_EQ(fixture.size(), 308u);
    EXPECT_EQ(chunk, fixture) << textOf(chunk);
    EXPECT_EQ(textOf(chunk).size(), 299u);

    // Another block's old content is replaced whole.
    juce::MemoryBlock block(5000, true);
    p.getStateInformation(block);
    EXPECT_EQ(block.getSize(), 308u);
}

TEST(HostStateNumbers, TwentySignificantDigitsInTheGeneralForm)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The texts follow printf's %.20g: trailing zeros are dropped, so 0.123f shows 19 digits, and
    // an exponent appears below 1e-4 and from 1e20 on. Floats are widened to double first, which
    // is why 0.1f shows its binary rounding.
    const Case cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {0.25, "0.25"},
        {0.5, "0.5"},
        {0.75, "0.75"},
        {static_cast<double>(0.123f), "0.1230000033974647522"},
        {static_cast<double>(1e-5f), "9.9999997473787516356e-06"},
        {static_cast<double>(0.1f), "0.10000000149011611938"},
        {static_cast<double>(1.0f / 3.0f), "0.3333333432674407959"},
        {static_cast<double>(0.7f), "0.69999998807907104492"},
        {1e20, "1e+20"},
        {123456789.0, "123456789"},
        {-0.5, "-0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsXml::numberText(c.value), c.text) << c.text;
}

TEST_F(HostState, ValuesAreWrittenWithTwentyDigits)
{
    BrasswickAudioProcessor p;
    p.valveDriveParam->setValue(0.123f);
    p.outputGainParam->setValue(1e-5f);
    const auto text = textOf(stateOf(p));
    EXPECT_NE(text.find(" ValveDrive=\"0.1230000033974647522\" "), std::string::npos) << text;
    EXPECT_NE(text.find(" OuputGain=\"9.9999997473787516356e-06\" "), std::string::npos) << text;
}

TEST_F(HostState, RoundTripIsByteIdenticalForAwkwardPresetNames)
{
    // XML readers turn a raw line break or tab in an attribute into a space, so that name survives
    // only if those characters are written as references.
    const juce::String names[] = {
        "a & b",
        "\"quoted\"",
        "<x> y",
        "^caret `grave",
        juce::String::fromUTF8("caf\xc3\xa9"),
        "line\nbreak\ttab",
        juce::String::fromUTF8("smile \xf0\x9f\x98\x80"),
        "",
        "it's",
    };
    for (const auto& name : names)
    {
        BrasswickAudioProcessor source;
        setDistinctiveState(source);
        source.setPresetName(name);
        const auto first = stateOf(source);

        BrasswickAudioProcessor target;
        restore(target, first);
        // Equal bytes show that reading undoes the escaping. The getters below then show that the
        // values really arrived and were not just lost the same way twice.
        EXPECT_EQ(stateOf(target), first) << textOf(first);
        EXPECT_EQ(target.getPresetName(), name);
        EXPECT_EQ(valuesOf(target), valuesOf(source));
        EXPECT_EQ(target.getActivePage(), 2);
        for (int i = 0; i < BrasswickAudioProcessor::numRandomLocks; ++i)
            EXPECT_EQ(target.getRandomLock(i), i % 3 == 0);
        EXPECT_FALSE(target.isSuspended());
    }
}

TEST_F(HostState, PresetNameIsEscapedToAscii)
{
    BrasswickAudioProcessor p;
    p.setPresetName(juce::String::fromUTF8("a&\"<>^`\xc3\xa9\n\x7f\xf0\x9f\x98\x80'z"));
    const auto text = textOf(stateOf(p));
    // A character beyond 16 bits is written as one code point: U+1F600 becomes the single
    // reference 128512, not two surrogates. The apostrophe can stay as it is because values stand
    // in double quotes.
    EXPECT_NE(text.find(" Preset=\"a&amp;&quot;&lt;&gt;&#94;&#96;&#233;&#10;&#127;&#128512;'z\" "),
              std::string::npos)
        << text;
    for (const auto c : text)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127);
}

TEST_F(HostState, ParametersAreMatchedByPositionAndExactName)
{
    struct Case
    {
        const char* what;
        std::string text;
        // True at index i if parameter i should take tenths[i], false if it should keep its
        // distinctive value.
        std::vector<bool> restored; // per parameter
    };
    const std::vector<bool> all(10, true);
    std::vector<bool> notFirstTwo(10, true);
    notFirstTwo[0] = notFirstTwo[1] = false;
    std::vector<bool> notFirst(10, true);
    notFirst[0] = false;

    const auto attributes = parameterAttributeText(tenthsText);
    std::vector<std::string> swapped(std::begin(parameterAttributes), std::end(parameterAttributes));
    // With ValveBias at position 0 and ValveDrive at position 1 neither name fits its place, so
    // both values are ignored while the other eight still apply.
    std::swap(swapped[0], swapped[1]);
    std::vector<std::string> lowerCase(std::begin(parameterAttributes), std::end(parameterAttributes));
    lowerCase[0] = "valveDrive";

    // The tag is compared without regard to case, unlike the attribute names, and an element with
    // another tag restores nothing.
    const Case cases[] = {
        {"as written", settingsText(attributes), all},
        {"first two swapped", settingsText(parameterAttributeText(tenthsText, swapped)), notFirstTwo},
        {"attribute name in another case", settingsText(parameterAttributeText(tenthsText, lowerCase)),
         notFirst},
        {"tag in lower case", settingsText(attributes, "brasswick_settings"), all},
        {"another tag", settingsText(attributes, "Other_SETTINGS"), std::vector<bool>(10, false)},
        {"empty element with a closing tag", "<Brasswick_SETTINGS" + attributes + "></Brasswick_SETTINGS>",
         all},
        {"with a declaration and line breaks",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Brasswick_SETTINGS" + attributes +
             "\r\n  />\r\n",
         all},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        BrasswickAudioProcessor p;
        setDistinctiveState(p);
        const auto before = valuesOf(p);
        restore(p, chunkAround(c.text));
        const auto after = valuesOf(p);
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], c.restored[i] ? tenths[i] : before[i]) << parameterAttributes[i];
        EXPECT_FALSE(p.isSuspended());
    }
}

TEST_F(HostState, PresetStyleElementResetsPageNameAndLocks)
{
    BrasswickAudioProcessor p;
    setDistinctiveState(p);
    // The element carries only the ten parameters. Missing page, name and lock attributes mean
    // page 0, an empty name and no locks; the old values are not kept.
    restore(p, chunkAround(settingsText(parameterAttributeText(tenthsText))));
    EXPECT_EQ(valuesOf(p), tenths);
    EXPECT_EQ(p.getActivePage(), 0);
    EXPECT_EQ(p.getPresetName(), "");
    for (int i = 0; i < BrasswickAudioProcessor::numRandomLocks; ++i)
        EXPECT_FALSE(p.getRandomLock(i));
}

TEST_F(HostState, PageAndLockTexts)
{
    struct PageCase
    {
        const char* text;
        int page;
    };
    // A page is read as a leading number, cut toward zero and held to the int range: 2.9 gives 2,
    // -1.5 gives -1 and 1e300 gives the maximum. Text without a number counts as 0.
    const PageCase pages[] = {{"2", 2},
                              {"2.9", 2},
                              {"-1.5", -1},
                              {"abc", 0},
                              {"", 0},
                              {" 7junk", 7},
                              {"1e300", std::numeric_limits<int>::max()},
                              {"-1e300", std::numeric_limits<int>::min()},
                              {"nan", 5},
                              {"inf", 5},
                              {"-inf", 5}}; // non-finite keeps the page (5)
    for (const auto& c : pages)
    {
        BrasswickAudioProcessor p;
        // No finite case expects 5, so ending on 5 means that the page was kept.
        p.setActivePage(5);
        restore(p, chunkAround(settingsText(std::string(" ActivePage=\"") + c.text + "\"")));
        EXPECT_EQ(p.getActivePage(), c.page) << c.text;
    }

    struct LockCase
    {
        const char* text;
        bool locked;
    };
    // In these cases the first character after any space decides: 1, t or y, in either letter
    // case, locks, and the rest unlock.
    const LockCase locks[] = {{"1", true}, {"true", true}, {"yes", true},    {"Y", true},   {" 1", true},
                              {"T", true}, {"0", false},   {"false", false}, {"no", false}, {"", false}};
    for (const auto& c : locks)
    {
        BrasswickAudioProcessor p;
        // Starts from the opposite state, so the lock must really change for a case to pass.
        p.setRandomLock(3, !c.locked);
        restore(p, chunkAround(settingsText(std::string(" lock3=\"") + c.text + "\"")));
        EXPECT_EQ(p.getRandomLock(3), c.locked) << c.text;
    }
}

TEST_F(HostState, ChunkWrittenByTheFrameworkIsRead)
{
    // The framework's own writer adds a declaration and prints doubles its own way.
    juce::XmlElement xml("Brasswick_SETTINGS");
    // The parameters go in first and in table order, since each is recognised by its position as
    // well as its name.
    for (size_t i = 0; i < 10; ++i)
        xml.setAttribute(parameterAttributes[i], static_cast<double>(tenths[i]));
    xml.setAttribute("ActivePage", 2);
    xml.setAttribute("Preset", juce::String::fromUTF8("Caf\xc3\xa9 & \"friends\""));
    xml.setAttribute("lock4", 1);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);

    BrasswickAudioProcessor p;
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(valuesOf(p), tenths);
    EXPECT_EQ(p.getActivePage(), 2);
    EXPECT_EQ(p.getPresetName(), juce::String::fromUTF8("Caf\xc3\xa9 & \"friends\""));
    EXPECT_TRUE(p.getRandomLock(4));
    EXPECT_FALSE(p.getRandomLock(3));
}

TEST_F(HostState, RestoreNotifiesTheHostOutsideTheCallbackLockWhileSuspended)
{
    // A host whose callbacks wait for its audio thread would deadlock if we held the lock that
    // the audio thread takes for every block.
    struct Listener : juce::AudioProcessorListener
    {
        BrasswickAudioProcessor* processor = nullptr;
        int changes = 0;
        int gestureBegins = 0;
        int gestureEnds = 0;
        int lockedOrRunning = 0;

        void check()
        {
            // The callback lock is re-entrant, so a try on this thread would succeed even if the
            // restore held it here. Another thread has to try, and it leaves again at once if it
            // got in.
            auto lockFree = std::async(std::launch::async,
                                       [this]
                                       {
                                           const bool entered = processor->getCallbackLock().tryEnter();
                                           if (entered)
                                               processor->getCallbackLock().exit();
                                           return entered;
                                       });
            if (!lockFree.get() || !processor->isSuspended())
                ++lockedOrRunning;
        }
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override
        {
            ++changes;
            check();
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
        {
            ++gestureBegins;
        }
        void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestureEnds; }
    };

    BrasswickAudioProcessor p;
    Listener listener;
    listener.processor = &p;
    p.addListener(&listener);
    const int muteBefore = p.getMuteCounter();
    restore(p, chunkAround(settingsText(parameterAttributeText(tenthsText))));
    // The listener is declared after the processor and so destroyed before it; it has to come off
    // the list first.
    p.removeListener(&listener);

    EXPECT_EQ(listener.changes, 10);
    EXPECT_EQ(listener.gestureBegins, 10);
    EXPECT_EQ(listener.gestureEnds, 10);
    EXPECT_EQ(listener.lockedOrRunning, 0);
    EXPECT_EQ(p.getMuteCounter(), muteBefore);
    EXPECT_FALSE(p.isSuspended());
}

// A host saving its project on one thread while another loads a state into the plug-in.
TEST_F(HostState, SaveDuringARestoreReturnsTheOldOrTheNewStateWhole)
{
    BrasswickAudioProcessor p;
    const auto before = stateOf(p);
    setDistinctiveState(p);
    const auto after = stateOf(p);
    // If the two states were equal, a mixed save could not be told from a whole one.
    ASSERT_NE(before, after);
    restore(p, before);
    ASSERT_EQ(stateOf(p), before);

    constexpr int maxRestores = 4000;
    // Restoring ends after 4000 rounds or 3 seconds, whichever comes first, so a slow machine does
    // not hold up the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::atomic<bool> restoring{true};
    std::thread restorer(
        [&]
        {
            // Even rounds load the distinctive state and odd rounds the default one, so a save can
            // meet a change in either direction.
            for (int i = 0; i < maxRestores && std::chrono::steady_clock::now() < deadline; ++i)
                restore(p, i % 2 == 0 ? after : before);
            restoring.store(false);
        });

    int numBefore = 0;
    int numAfter = 0;
    int numMixed = 0;
    // The flag is cleared as the restorer's last step, so saving goes on for as long as the
    // restores do.
    while (restoring.load())
    {
        const auto saved = stateOf(p);
        if (saved == before)
            ++numBefore;
        else if (saved == after)
            ++numAfter;
        else
            ++numMixed;
    }
    restorer.join();

    EXPECT_EQ(numMixed, 0) << numBefore << " old and " << numAfter << " new states besides";
    // Without a single save numMixed would be 0 as well, so at least one whole state is required.
    EXPECT_GT(numBefore + numAfter, 0);
    // The deadline may stop the loop after an even or an odd number of rounds, so either state is
    // a valid end.
    EXPECT_TRUE(stateOf(p) == before || stateOf(p) == after);
    EXPECT_FALSE(p.isSuspended());
}

TEST_F(HostState, UnusableChunksChangeNothing)
{
    BrasswickAudioProcessor reference;
    const auto valid = stateOf(reference);

    // Overwrites just the four length bytes of a good chunk, lowest byte first, so the length is
    // the sole thing wrong with it.
    auto withLength = [&](juce::uint32 length)
    {
        Bytes chunk = valid;
        for (int i = 0; i < 4; ++i)
            chunk[static_cast<size_t>(4 + i)] = static_cast<unsigned char>((length >> (8 * i)) & 0xff);
        return chunk;
    };
    Bytes wrongMagic = valid;
    wrongMagic[0] = 0x57;

    // The tags are never closed. A parser that calls itself for each level would need 100,000
    // nested calls, so the case also tests stack use.
    std::string nested = "<Brasswick_SETTINGS ValveDrive=\"0.5\">";
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";

    // Good values accompany many of the broken texts below. A reader that applied them before it
    // had checked the whole text would change the state and fail.
    const auto tenAttributes = parameterAttributeText(tenthsText);
    struct Case
    {
        std::string what;
        Bytes chunk;
    };
    // The length one beyond is 308 - 7 = 301, while 300 bytes follow the header. The chunks built
    // by chunkAround have a correct length, so their text itself has to be refused.
    std::vector<Case> cases = {
        {"size 0", {}},
        {"size 8", Bytes(valid.begin(), valid.begin() + 8)},
        {"size 9", Bytes(valid.begin(), valid.begin() + 9)},
        {"wrong magic", wrongMagic},
        {"length 0", withLength(0)},
        {"length -1", withLength(0xffffffffu)},
        {"length 0x7fffffff", withLength(0x7fffffffu)},
        {"length one beyond the text and zero", withLength(static_cast<juce::uint32>(valid.size() - 7))},
        {"100,000 nested tags", chunkAround(nested)},
        {"external document type", chunkAround("<?xml version=\"1.0\"?><!DOCTYPE x SYSTEM \"/dev/zero\">" +
                                               settingsText(tenAttributes))},
        {"internal entity",
         chunkAround("<!DOCTYPE x [<!ENTITY e \"0.5\">]><Brasswick_SETTINGS ValveDrive=\"&e;\"/>")},
        {"duplicate attributes", chunkAround(settingsText(tenAttributes + " ValveDrive=\"0.9\""))},
        {"unterminated element", chunkAround("<Brasswick_SETTINGS" + tenAttributes)},
        {"unquoted value", chunkAround("<Brasswick_SETTINGS ValveDrive=0.5/>")},
        {"raw less-than in a value", chunkAround(settingsText(" Preset=\"a<b\"" + tenAttributes))},
        {"unknown entity", chunkAround(settingsText(" Preset=\"&nbsp;\"" + tenAttributes))},
        {"reference cut short", chunkAround("<Brasswick_SETTINGS ValveDrive=\"&#x")},
        {"reference to code 0", chunkAround(settingsText(" Preset=\"&#0;\"" + tenAttributes))},
        {"reference beyond Unicode", chunkAround(settingsText(" Preset=\"&#x110000;\"" + tenAttributes))},
        {"reference to a surrogate", chunkAround(settingsText(" Preset=\"&#xD800;\"" + tenAttributes))},
        {"invalid UTF-8", chunkAround(settingsText(" Preset=\"\xc3\x28\"" + tenAttributes))},
        {"child element", chunkAround("<Brasswick_SETTINGS" + tenAttributes + "><x/></Brasswick_SETTINGS>")},
        {"text after the element", chunkAround(settingsText(tenAttributes) + "junk")},
        {"two elements", chunkAround(settingsText(tenAttributes) + settingsText(tenAttributes))},
        {"no space between attributes",
         chunkAround("<Brasswick_SETTINGS ValveDrive=\"0.5\"ValveBias=\"0.5\"/>")},
        {"control character", chunkAround(settingsText(" Preset=\"a\x01\"" + tenAttributes))},
    };
    // Sizes 0 to 306 of 308. Size 307 is left out because a chunk that lacks only its zero byte
    // still loads, as the end of the next test shows.
    for (size_t size = 0; size + 1 < valid.size(); ++size)
        cases.push_back({"truncated to " + std::to_string(size),
                         Bytes(valid.begin(), valid.begin() + static_cast<long>(size))});

    for (const auto& c : cases)
    {
        BrasswickAudioProcessor p;
        setDistinctiveState(p);
        const auto before = stateOf(p);
        restore(p, c.chunk);
        // Comparing whole chunks covers parameters, page, name and locks at once.
        EXPECT_EQ(stateOf(p), before) << c.what;
        EXPECT_FALSE(p.isSuspended()) << c.what;
    }
}

TEST_F(HostState, OddValuesInAValidChunkAreSkippedOrClamped)
{
    BrasswickAudioProcessor reference;
    const auto valid = stateOf(reference);

    struct Case
    {
        const char* text;
        bool kept; // the parameter keeps its value
        float value;
    };
    // Non-finite numbers are skipped and finite ones held to 0..1. 1e39 fits a double but not a
    // float, so it must be clamped before it is narrowed; 1e99999999999999 is too large even for a
    // double and is skipped, while the huge negative exponent reads as 0.
    const Case cases[] = {
        {"nan", true, 0.0f},
        {"inf", true, 0.0f},
        {"-inf", true, 0.0f},
        {"-1", false, 0.0f},
        {"1e39", false, 1.0f},
        {"-0", false, 0.0f},
        {"2", false, 1.0f},
        {"1e99999999999999", true, 0.0f},
        {"1e-99999999999", false, 0.0f},
        {"abc", false, 0.0f},
        {" 0.5", false, 0.5f},
        {"0.25junk", false, 0.25f},
        {"000000000000000000000000000000.5", false, 0.5f},
    };
    for (const auto& c : cases)
    {
        auto values = tenthsText;
        values[1] = c.text; // Valve Bias
        BrasswickAudioProcessor p;
        setDistinctiveState(p);
        // This is 0.3, which none of the expected results equals, so a kept value stands out.
        const float before = p.valveBiasParam->getValue();
        restore(p, chunkAround(settingsText(parameterAttributeText(values))));
        EXPECT_EQ(p.valveBiasParam->getValue(), c.kept ? before : c.value) << c.text;
        // -0 compares equal to 0 above, so the sign needs a check of its own.
        EXPECT_FALSE(std::signbit(p.valveBiasParam->getValue())) << c.text;
        EXPECT_EQ(p.bassParam->getValue(), 0.5f) << c.text; // the others still apply
        EXPECT_FALSE(p.isSuspended());
    }

    // Without its zero byte the chunk is still whole.
    BrasswickAudioProcessor p;
    setDistinctiveState(p);
    // The length field still says 299 and all 299 text bytes are there; only the final zero is
    // gone.
    restore(p, Bytes(valid.begin(), valid.end() - 1));
    EXPECT_EQ(stateOf(p), valid);
}
