// The built plug-in formats, loaded through JUCE's hosting classes: parameters, layouts,
// processing at every rate and block length, the start-up mute, DSP bypass and host state.
#include "Analysis.h"
#include "HostFixture.h"
#include "Vst2Dispatch.h"
#include "Vst3ProgramNames.h"

#include <array>
#include <cstring>
#include <map>

namespace BrasswickHost
{
namespace
{
struct ExpectedParameter
{
    float defaultValue;
    const char* defaultText;
};

constexpr std::array<ExpectedParameter, numPluginParameters> expectedParameters{{
    {0.0f, "0.0dB"},   // Valve Drive
    {0.0f, "0.00"},    // Valve Bias
    {0.0f, "off"},     // Valve Bypass
    {0.0f, "pentode"}, // Valve Mode
    {0.25f, "5.0dB"},  // Bass
    {0.75f, "15.0dB"}, // Treble
    {0.0f, "0.00"},    // Harmonics
    {0.0f, "off"},     // DSP Bypass
    {1.0f, "10.00"},   // Input Gain
    {1.0f, "10.00"},   // Ouput Gain
}};

class FormatTest : public testing::TestWithParam<Format>
{
};

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, testing::ValuesIn(allFormats()), formatParamName);

// The product's identity as each format's host sees it; VST 2 also shows its unique id, the
// version 152, chunk state, one program and the effect category.
TEST_P(FormatTest, ShowsTheProductsIdentity)
{
    const auto format = GetParam();
    HostedPlugin plugin(format);
    BRASSWICK_REQUIRE_LOADED(plugin);
    // JUCE's VST2 host names the plug-in after its file and prints four version parts; its
    // VST3 host shows no program list for a single program.
    const auto description = plugin.get().getPluginDescription();
    if (format != Format::vst2)
    {
        EXPECT_EQ(description.name, "Brasswick");
    }
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(plugin.get().getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(plugin.get().acceptsMidi());
    EXPECT_FALSE(plugin.get().producesMidi());
    if (format != Format::lv2)
    {
        EXPECT_EQ(description.manufacturerName, "Morvendale");
        EXPECT_TRUE(description.version.startsWith("1.5.2")) << description.version;
    }

    if (format == Format::vst2)
    {
        const auto identity = vst2Identity(plugin.get());
        ASSERT_TRUE(identity.found);
        EXPECT_EQ(identity.uniqueId, ('B' << 24) | ('w' << 16) | ('c' << 8) | 'k');
        EXPECT_EQ(identity.version, 152);
        EXPECT_EQ(identity.numPrograms, 1);
        EXPECT_TRUE(identity.programChunks);
        EXPECT_EQ(identity.category, 1) << "kPlugCategEffect";
        EXPECT_EQ(identity.vendor, "Morvendale");
        EXPECT_EQ(identity.product, "Brasswick");
        EXPECT_EQ(identity.vendorVersion, 0x10502);
    }
}

// The one program has a name in every format: Steinberg's validator fails an empty one, LV2
// hosts list it as a preset label and VST 2 hosts show "0 - <name>".
TEST_P(FormatTest, NamesItsOneProgramDefault)
{
    HostedPlugin plugin(GetParam());
    BRASSWICK_REQUIRE_LOADED(plugin);
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ(vst3ProgramNames(plugin.get()), juce::StringArray("Default"));
    }
    else
    {
        ASSERT_EQ(plugin.get().getNumPrograms(), 1);
        EXPECT_EQ(plugin.get().getProgramName(0), "Default");
    }
}

// What each format really delivers to a host, as JUCE's hosting classes show it:
// - VST3: the ten in index order, then the wrapper's own "Bypass" (it adds one because the
//   processor has no bypass parameter); texts and defaults are the plug-in's, also for values
//   other than the current one.
// - LV2: the wrapper's "enabled" port shows as a host "Bypass" parameter, and the ten come in
//   the order of their URIs, not by index. Defaults come from the .ttl; LV2 has no text query,
//   so the host prints the plain number.
// - VST2: the ten in index order. The interface has no defaults (the host reports 0) and gives
//   the plug-in's text of the current value only (getCurrentValueAsText); getText of any other
//   value is the host printing the number.
TEST_P(FormatTest, ShowsTheTenParametersWithTheirNamesDefaultsAndTexts)
{
    const auto format = GetParam();
    HostedPlugin plugin(format);
    BRASSWICK_REQUIRE_LOADED(plugin);

    const auto& parameters = plugin.get().getParameters();
    const int numExtra = format == Format::vst2 ? 0 : 1;
    ASSERT_EQ(parameters.size(), numPluginParameters + numExtra);
    ASSERT_EQ(static_cast<int>(plugin.extraParameters().size()), numExtra);
    if (numExtra == 1)
    {
        EXPECT_EQ(plugin.extraParameters()[0]->getName(1024), "Bypass");
        EXPECT_EQ(plugin.extraParameters()[0]->getValue(), 0.0f) << "the host bypass starts off";
    }

    for (int i = 0; i < numPluginParameters; ++i)
    {
        SCOPED_TRACE(testing::Message() << pluginParameterName(i));
        const auto& expected = expectedParameters[static_cast<size_t>(i)];
        auto* p = plugin.parameter(i);
        ASSERT_NE(p, nullptr) << "no hosted parameter of this name";
        if (format != Format::lv2)
        {
            EXPECT_EQ(p, parameters[i]) << "listed at its index";
        }

        EXPECT_FLOAT_EQ(p->getValue(), expected.defaultValue);
        EXPECT_FLOAT_EQ(p->getDefaultValue(), format == Format::vst2 ? 0.0f : expected.defaultValue);

        const juce::String hostNumber(p->getValue());
        switch (format)
        {
        case Format::vst3:
            EXPECT_EQ(p->getCurrentValueAsText(), expected.defaultText);
            EXPECT_EQ(p->getText(p->getValue(), 1024), expected.defaultText);
            break;
        case Format::lv2: EXPECT_EQ(p->getCurrentValueAsText(), hostNumber); break;
        case Format::vst2:
            EXPECT_EQ(p->getCurrentValueAsText(), expected.defaultText);
            EXPECT_EQ(p->getText(p->getValue(), 1024), hostNumber);
            break;
        }
    }
}

// Texts of other values, read back once the values have reached the plug-in.
TEST_P(FormatTest, ShowsThePluginsTextForChangedValues)
{
    const auto format = GetParam();
    HostedPlugin plugin(format);
    BRASSWICK_REQUIRE_LOADED(plugin);
    ASSERT_TRUE(plugin.prepare(44100.0, 512));

    struct Case
    {
        int index;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {valveDrive, 0.123f, "2.5dB"}, {valveBias, 0.123f, "1.23"}, {valveBypass, 0.5f, "on"},
        {valveMode, 0.5f, "triode"},   {bass, 1.0f, "20.0dB"},      {treble, 0.0026f, "0.1dB"},
        {harmonics, 0.0026f, "0.03"},  {dspBypass, 0.4999f, "off"}, {inputGain, 0.5f, "5.00"},
        {outputGain, 0.0f, "0.00"},
    };
    for (const auto& c : cases)
        plugin.setParameter(c.index, c.value);
    plugin.processSilentBlock();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << pluginParameterName(c.index));
        auto* p = plugin.parameter(c.index);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->getValue(), c.value);
        EXPECT_EQ(p->getCurrentValueAsText(),
                  format == Format::lv2 ? juce::String(c.value) : juce::String(c.text));
        if (format == Format::vst3)
        {
            // The text of a value that is not the current one, straight from the plug-in.
            EXPECT_EQ(p->getText(expectedParameters[static_cast<size_t>(c.index)].defaultValue, 1024),
                      expectedParameters[static_cast<size_t>(c.index)].defaultText);
        }
    }
}

// ---- layouts ------------------------------------------------------------------------------

struct LayoutCase
{
    int numInputs;
    int numOutputs;
    bool supported; // by the plug-in
};

// What the host side answers, which is not always the plug-in's answer:
// - VST3: the host asks the plug-in (setBusArrangements), so it is the plug-in's answer.
// - LV2: the bundle has two fixed input and two fixed output ports, so only stereo in and out.
// - VST2: the host accepts any layout that fits the plug-in's pin counts without asking; it
//   sends the arrangement in prepareToPlay and ignores the reply. The plug-in's own answer is
//   checked through effSetSpeakerArrangement below.
bool hostAccepts(Format format, const LayoutCase& c)
{
    switch (format)
    {
    case Format::vst3: return c.supported;
    case Format::lv2: return c.numInputs == 2 && c.numOutputs == 2;
    case Format::vst2: return true;
    }
    return false;
}

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << "(" << c.numInputs << " in, " << c.numOutputs << " out)";
}

class LayoutTest : public testing::TestWithParam<std::tuple<Format, LayoutCase>>
{
};

TEST_P(LayoutTest, AcceptsTheThreeChannelConfigurationsOnly)
{
    const auto format = std::get<0>(GetParam());
    const auto c = std::get<1>(GetParam());

    if (format == Format::vst2)
    {
        HostedPlugin probe(format);
        BRASSWICK_REQUIRE_LOADED(probe);
        EXPECT_EQ(vst2SpeakerArrangementReply(probe.get(), c.numInputs, c.numOutputs), c.supported ? 1 : 0)
            << "the plug-in's own reply";
    }

    HostedPlugin plugin(format);
    BRASSWICK_REQUIRE_LOADED(plugin);
    const auto layout = makeLayout(c.numInputs, c.numOutputs);
    auto& instance = plugin.get();
    const bool accepted = hostAccepts(format, c);
    EXPECT_EQ(instance.checkBusesLayoutSupported(layout), accepted);

    const auto before = instance.getBusesLayout();
    EXPECT_EQ(instance.setBusesLayout(layout), accepted);
    if (!accepted)
    {
        EXPECT_TRUE(instance.getBusesLayout() == before) << "a refused layout leaves the old one in place";
        return;
    }
    if (!c.supported)
        return; // only the VST2 host takes a layout that the plug-in then refuses

    ASSERT_TRUE(instance.getBusesLayout() == layout);
    ASSERT_TRUE(plugin.prepare(48000.0, 256));
    EXPECT_EQ(instance.getTotalNumInputChannels(), c.numInputs);
    EXPECT_EQ(instance.getTotalNumOutputChannels(), c.numOutputs);

    // The layout processes: after the start-up mute every output channel carries the signal.
    juce::AudioBuffer<float> buffer(plugin.numChannels(), 256);
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        fillSine(buffer, 0, 256, 440.0, 48000.0, 0.5f, block * 256);
        plugin.process(buffer);
        float worst = 0.0f;
        ASSERT_TRUE(allFiniteAndWithin(buffer, c.numOutputs, 256, 1.5f, worst))
            << "block " << block << ": " << worst;
    }
    for (int channel = 0; channel < c.numOutputs; ++channel)
        EXPECT_GT(buffer.getMagnitude(channel, 0, 256), 0.1f) << "output channel " << channel;
}

std::string layoutParamName(const testing::TestParamInfo<std::tuple<Format, LayoutCase>>& info)
{
    const auto c = std::get<1>(info.param);
    return formatName(std::get<0>(info.param)) + "_" + std::to_string(c.numInputs) + "in" +
           std::to_string(c.numOutputs) + "out";
}

INSTANTIATE_TEST_SUITE_P(Formats, LayoutTest,
                         testing::Combine(testing::ValuesIn(allFormats()),
                                          testing::Values(LayoutCase{1, 1, true}, LayoutCase{1, 2, true},
                                                          LayoutCase{2, 2, true}, LayoutCase{2, 1, false})),
                         layoutParamName);

// ---- processing ---------------------------------------------------------------------------

class ProcessingTest : public testing::TestWithParam<std::tuple<Format, double>>
{
};

// Loud noise and sines in blocks whose length changes every time, first at the defaults, then
// with every stage working hard: the output stays finite and inside the safety clipper's range.
TEST_P(ProcessingTest, StaysFiniteAndBoundedForAnyBlockLength)
{
    const auto format = std::get<0>(GetParam());
    const double rate = std::get<1>(GetParam());
    constexpr int maxBlock = 4096;

    HostedPlugin plugin(format, rate, maxBlock);
    BRASSWICK_REQUIRE_LOADED(plugin);
    ASSERT_TRUE(plugin.prepare(rate, maxBlock));

    juce::Random random(0x5eed + static_cast<juce::int64>(rate));
    juce::AudioBuffer<float> buffer(plugin.numChannels(), maxBlock);
    const int total = static_cast<int>(rate * 0.4);
    std::int64_t position = 0;
    int blockIndex = 0;
    bool hot = false;

    while (position < total)
    {
        if (!hot && position >= total / 2)
        {
            hot = true;
            const std::pair<int, float> hard[] = {{valveDrive, 1.0f}, {valveBias, 1.0f}, {valveBypass, 1.0f},
                                                  {valveMode, 1.0f},  {bass, 1.0f},      {treble, 1.0f},
                                                  {harmonics, 1.0f},  {inputGain, 1.0f}, {outputGain, 1.0f}};
            for (const auto& [index, value] : hard)
                plugin.setParameter(index, value);
        }

        // The extremes first, then lengths spread over the whole range.
        int n = blockIndex == 0 ? 1 : blockIndex == 1 ? maxBlock : 1 + random.nextInt(maxBlock);
        if (blockIndex % 5 == 4)
            n = 1 + random.nextInt(16);
        ++blockIndex;

        buffer.setSize(buffer.getNumChannels(), n, false, false, true);
        if ((blockIndex / 3) % 2 == 0)
            fillNoise(buffer, 0, n, 4.0f, random);
        else
            fillSine(buffer, 0, n, 55.0 + 200.0 * (blockIndex % 7), rate, 4.0f, position);

        plugin.process(buffer);
        float worst = 0.0f;
        ASSERT_TRUE(allFiniteAndWithin(buffer, buffer.getNumChannels(), n, 1.5f, worst))
            << "block " << blockIndex << " of " << n << " samples" << (hot ? " (hot settings)" : "") << ": "
            << worst;
        position += n;
    }
}

std::string processingParamName(const testing::TestParamInfo<std::tuple<Format, double>>& info)
{
    return formatName(std::get<0>(info.param)) + "_" +
           std::to_string(static_cast<int>(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(FormatsAndRates, ProcessingTest,
                         testing::Combine(testing::ValuesIn(allFormats()),
                                          testing::Values(22050.0, 44100.0, 48000.0, 96000.0, 192000.0)),
                         processingParamName);

// ---- start-up mute and DSP bypass ---------------------------------------------------------

constexpr int muteBlock = 256;

// A 440 Hz sine in blocks of the given lengths through the instance, inputs kept.
struct Rendered
{
    std::vector<juce::AudioBuffer<float>> inputs;
    std::vector<juce::AudioBuffer<float>> outputs;
};

Rendered renderFresh(HostedPlugin& plugin, const std::vector<int>& blockLengths)
{
    Rendered r;
    std::int64_t position = 0;
    for (const int n : blockLengths)
    {
        juce::AudioBuffer<float> buffer(plugin.numChannels(), n);
        // A phase offset keeps the first input sample of every block away from zero.
        fillSine(buffer, 0, n, 440.0, 44100.0, 0.5f, position + 7);
        r.inputs.push_back(buffer);
        plugin.process(buffer);
        r.outputs.push_back(buffer);
        position += n;
    }
    return r;
}

// The test's HOME holds no default preset, so a fresh instance starts with the short mute.
// No wrapper processes on its own before the host's first block (VST3's setActive only
// prepares; the VST2 host's prepareToPlay toggles parameter 0 but processes nothing), so all
// three formats show the same count.
TEST_P(FormatTest, FreshInstanceIsSilentForThreeBlocksThenFadesIn)
{
    HostedPlugin plugin(GetParam());
    BRASSWICK_REQUIRE_LOADED(plugin);
    ASSERT_TRUE(plugin.prepare(44100.0, muteBlock));

    const auto r = renderFresh(plugin, std::vector<int>(8, muteBlock));
    const int channels = plugin.numChannels();

    for (int block = 0; block < 3; ++block)
        EXPECT_TRUE(isSilent(r.outputs[static_cast<size_t>(block)], channels, muteBlock))
            << "block " << block + 1;

    const auto& fade = r.outputs[3];
    const auto& open = r.outputs[4];
    for (int channel = 0; channel < channels; ++channel)
    {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        EXPECT_EQ(fade.getSample(channel, 0), 0.0f);
        // The fade rises: its last eighth is louder than its first eighth.
        EXPECT_GT(fade.getMagnitude(channel, muteBlock * 7 / 8, muteBlock / 8),
                  2.0f * fade.getMagnitude(channel, 0, muteBlock / 8));
        EXPECT_GT(fade.getMagnitude(channel, 0, muteBlock), 0.05f);
        // From the fifth block on nothing is muted: as loud as the blocks after it.
        EXPECT_NE(open.getSample(channel, 0), 0.0f);
        EXPECT_NEAR(open.getMagnitude(channel, 0, muteBlock),
                    r.outputs[7].getMagnitude(channel, 0, muteBlock),
                    0.25f * r.outputs[7].getMagnitude(channel, 0, muteBlock));
    }
}

// With DSP bypass the chain is skipped, so the mute and the fade are seen exactly: silence,
// the input times k/n, then the input bit for bit, whatever the block lengths.
TEST_P(FormatTest, DspBypassPassesAudioBitExactApartFromTheMute)
{
    HostedPlugin plugin(GetParam());
    BRASSWICK_REQUIRE_LOADED(plugin);
    ASSERT_TRUE(plugin.prepare(44100.0, 4096));
    // Set before the first block: every format hands it over no later than that block.
    plugin.setParameter(dspBypass, 1.0f);

    const std::vector<int> lengths{muteBlock, 1, 4096, muteBlock, 333, 1, 4096, 17, 2048, 1000};
    const auto r = renderFresh(plugin, lengths);
    const int channels = plugin.numChannels();

    for (int block = 0; block < 3; ++block)
        EXPECT_TRUE(
            isSilent(r.outputs[static_cast<size_t>(block)], channels, lengths[static_cast<size_t>(block)]))
            << "block " << block + 1;

    const int n = lengths[3];
    for (int channel = 0; channel < channels; ++channel)
        for (int k = 0; k < n; ++k)
        {
            const float expected =
                r.inputs[3].getSample(channel, k) * static_cast<float>(k) / static_cast<float>(n);
            ASSERT_NEAR(r.outputs[3].getSample(channel, k), expected, 1.0e-6f)
                << "fade, channel " << channel << ", sample " << k;
        }

    for (size_t block = 4; block < lengths.size(); ++block)
        for (int channel = 0; channel < channels; ++channel)
            EXPECT_EQ(std::memcmp(r.outputs[block].getReadPointer(channel),
                                  r.inputs[block].getReadPointer(channel),
                                  sizeof(float) * static_cast<size_t>(lengths[block])),
                      0)
                << "block " << block + 1 << ", channel " << channel;
}

// ---- host state -----------------------------------------------------------------------------

constexpr std::array<float, numPluginParameters> stored{0.37f, 0.6f,  1.0f, 1.0f, 0.8f,
                                                        0.1f,  0.45f, 1.0f, 0.7f, 0.55f};

// The state of an instance whose parameters were set to `stored` through the host.
void saveStoredValues(Format format, juce::MemoryBlock& state)
{
    HostedPlugin source(format);
    BRASSWICK_REQUIRE_LOADED(source);
    ASSERT_TRUE(source.prepare(44100.0, 512));
    for (int i = 0; i < numPluginParameters; ++i)
        source.setParameter(i, stored[static_cast<size_t>(i)]);
    source.processSilentBlock();
    source.get().getStateInformation(state);
}

TEST_P(FormatTest, StateRoundTripsThroughTheWrapper)
{
    juce::MemoryBlock state;
    ASSERT_NO_FATAL_FAILURE(saveStoredValues(GetParam(), state));
    ASSERT_GT(state.getSize(), 0u);

    HostedPlugin restored(GetParam());
    BRASSWICK_REQUIRE_LOADED(restored);
    ASSERT_TRUE(restored.prepare(44100.0, 512));
    restored.processSilentBlock();
    for (int i = 0; i < numPluginParameters; ++i)
        ASSERT_FLOAT_EQ(restored.parameterValue(i), expectedParameters[static_cast<size_t>(i)].defaultValue)
            << "the fresh instance starts from the defaults, parameter " << i;

    restored.get().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    restored.processSilentBlock();

    for (int i = 0; i < numPluginParameters; ++i)
        EXPECT_NEAR(restored.parameterValue(i), stored[static_cast<size_t>(i)], 1.0e-6f)
            << pluginParameterName(i);
}
// ---- LV2 specifics ----------------------------------------------------------------------------

// The values that the plug-in reports to the host, as the host's parameters hear of them.
class HeardValues : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HeardValues(HostedPlugin& p) : plugin(p)
    {
        for (int i = 0; i < numPluginParameters; ++i)
            if (auto* parameter = plugin.parameter(i))
                parameter->addListener(this);
    }
    ~HeardValues() override
    {
        for (int i = 0; i < numPluginParameters; ++i)
            if (auto* parameter = plugin.parameter(i))
                parameter->removeListener(this);
    }
    HeardValues(const HeardValues&) = delete;
    HeardValues& operator=(const HeardValues&) = delete;

    void parameterValueChanged(int hostIndex, float value) override { heard[hostIndex] = value; }
    void parameterGestureChanged(int, bool) override {}

    void clear() { heard.clear(); }
    // What the host heard for the plug-in's parameter `index`, or -1 when it heard nothing.
    float valueOf(int index) const
    {
        auto* parameter = plugin.parameter(index);
        const auto it = parameter != nullptr ? heard.find(parameter->getParameterIndex()) : heard.end();
        return it != heard.end() ? it->second : -1.0f;
    }

private:
    HostedPlugin& plugin;
    std::map<int, float> heard;
};

// JUCE 7's LV2 wrapper answers no patch:Get and reports a value only when it changes, so a
// host that does not read the defaults from the .ttl showed 0 for every control. The plug-in
// now reports all ten with the first block after loading and after a state restore.
TEST(Lv2Host, HearsThePluginsValuesAfterLoadingAndAfterARestore)
{
    juce::MemoryBlock state;
    ASSERT_NO_FATAL_FAILURE(saveStoredValues(Format::lv2, state));

    HostedPlugin plugin(Format::lv2);
    BRASSWICK_REQUIRE_LOADED(plugin);
    HeardValues heard(plugin);
    ASSERT_TRUE(plugin.prepare(44100.0, 512));
    plugin.processSilentBlock();
    for (int i = 0; i < numPluginParameters; ++i)
        EXPECT_FLOAT_EQ(heard.valueOf(i), expectedParameters[static_cast<size_t>(i)].defaultValue)
            << "after loading, " << pluginParameterName(i);

    heard.clear();
    plugin.get().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    plugin.processSilentBlock();
    for (int i = 0; i < numPluginParameters; ++i)
    {
        EXPECT_NEAR(heard.valueOf(i), stored[static_cast<size_t>(i)], 1.0e-6f)
            << "after a restore, " << pluginParameterName(i);
        EXPECT_NEAR(plugin.parameterValue(i), stored[static_cast<size_t>(i)], 1.0e-6f) << pluginParameterName(i);
    }
}

// The manifest names the maker's e-mail as a mailto: URI; an empty one resolved to the
// bundle's own file.
TEST(Lv2Host, ManifestNamesTheMakersMailAddress)
{
    const juce::File bundle(BRASSWICK_HOST_LV2_BUNDLE);
    juce::StringArray mboxes;
    for (const auto& entry : juce::RangedDirectoryIterator(bundle, false, "*.ttl", juce::File::findFiles))
    {
        juce::StringArray lines;
        entry.getFile().readLines(lines);
        for (const auto& line : lines)
            if (line.contains("foaf:mbox"))
                mboxes.add(line.trim());
    }
    ASSERT_FALSE(mboxes.isEmpty()) << "no foaf:mbox in " << bundle.getFullPathName();
    for (const auto& mbox : mboxes)
        EXPECT_TRUE(mbox.startsWith("foaf:mbox <mailto:") && mbox.contains("@")) << mbox;
}
} // namespace
} // namespace BrasswickHost
