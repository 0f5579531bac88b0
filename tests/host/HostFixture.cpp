/*
 * Hosts the built plug-in in its three formats for the tests. HostEnvironment::SetUp prepares a
 * private home, starts JUCE, registers the formats and scans each one, leaving either a
 * description or an error text in one shared record. A HostedPlugin turns that description into an
 * instance, or keeps the error for the test to report. After construction, prepare must succeed
 * before process is called; parameters are then reached through fixed indices, whatever order the
 * plug-in lists them in.
 */
#include "HostFixture.h"

#include <cstdlib>
#include <map>

namespace BrasswickHost
{
namespace
{
struct Shared
{
    // Declared first so that it is destroyed last, after the formats and descriptions that depend
    // on JUCE.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    juce::File home;
    std::unique_ptr<juce::AudioPluginFormatManager> formats;
    std::map<Format, std::unique_ptr<juce::PluginDescription>> descriptions;
    std::map<Format, juce::String> errors;
};

Shared& shared()
{
    static Shared instance;
    return instance;
}

juce::String identifierFor(Format format)
{
    switch (format)
    {
    case Format::vst3: return BRASSWICK_HOST_VST3_BUNDLE;
    // LV2 is looked up by URI and not by path, so the bundle must already be where the LV2 host
    // searches; SetUp links it there.
    case Format::lv2: return BRASSWICK_HOST_LV2_URI;
    case Format::vst2: return BRASSWICK_HOST_VST2_LIBRARY;
    }
    return {};
}

juce::AudioPluginFormat* formatObjectFor(Format format)
{
    // JUCE names its VST2 format plain "VST", unlike formatName, which says "VST2".
    const juce::String wanted = format == Format::vst3 ? "VST3" : format == Format::lv2 ? "LV2" : "VST";
    auto& manager = *shared().formats;
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat(i)->getName() == wanted)
            return manager.getFormat(i);
    return nullptr;
}

// A failure is stored and not asserted, so one missing format does not stop the others from being
// scanned.
void scan(Format format)
{
    auto& s = shared();
    auto* object = formatObjectFor(format);
    if (object == nullptr)
    {
        s.errors[format] = "the host has no " + juce::String(formatName(format)) + " format";
        return;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    object->findAllTypesForFile(found, identifierFor(format));
    if (found.isEmpty())
    {
        s.errors[format] = "no plug-in found at " + identifierFor(format);
        return;
    }
    // Copied because found deletes its own objects on return. Only the first plug-in found is
    // used.
    s.descriptions[format] = std::make_unique<juce::PluginDescription>(*found[0]);
}
} // namespace

const char* pluginParameterName(int index)
{
    // The position in this table is the index that setParameter and parameterValue take, and the
    // constructor compares each text exactly with the plug-in's own name.
    static const char* const names[numPluginParameters] = {
        "Valve Drive", "Valve Bias", "Valve Bypass", "Valve Mode", "Bass",
        "Treble",      "Harmonics",  "DSP Bypass",   "Input Gain", "Ouput Gain"};
    return juce::isPositiveAndBelow(index, static_cast<int>(numPluginParameters)) ? names[index] : "";
}

const std::vector<Format>& allFormats()
{
    static const std::vector<Format> formats{Format::vst3, Format::lv2, Format::vst2};
    return formats;
}

std::string formatName(Format format)
{
    switch (format)
    {
    case Format::vst3: return "VST3";
    case Format::lv2: return "LV2";
    case Format::vst2: return "VST2";
    }
    return "?";
}

// GoogleTest accepts only letters, digits and underscores in these names.
std::string formatParamName(const testing::TestParamInfo<Format>& info)
{
    return formatName(info.param);
}

void PrintTo(Format format, std::ostream* os)
{
    *os << formatName(format);
}

void HostEnvironment::SetUp()
{
    auto& s = shared();

    // A home of our own, set before anything reads it: the LV2 host scans ~/.lv2 when its
    // format object is created, and the plug-in looks for its default preset under HOME.
    // ctest may run several of these processes at once: each gets a folder of its own.
    s.home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getChildFile("brasswick-host-home-" + juce::Uuid().toString());
    ASSERT_TRUE(s.home.createDirectory());
    ASSERT_EQ(::setenv("HOME", s.home.getFullPathName().toRawUTF8(), 1), 0);

    const auto lv2Folder = s.home.getChildFile(".lv2");
    ASSERT_TRUE(lv2Folder.createDirectory());
    const juce::File lv2Bundle(BRASSWICK_HOST_LV2_BUNDLE);
    ASSERT_TRUE(lv2Bundle.isDirectory()) << lv2Bundle.getFullPathName();
    ASSERT_TRUE(lv2Bundle.createSymbolicLink(lv2Folder.getChildFile(lv2Bundle.getFileName()), true));

    // Must come before the formats and any plug-in, which need JUCE's message manager.
    s.juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    s.formats = std::make_unique<juce::AudioPluginFormatManager>();
    // The manager takes ownership of each format added.
    s.formats->addFormat(new juce::VST3PluginFormat());
    s.formats->addFormat(new juce::LV2PluginFormat());
    s.formats->addFormat(new juce::VSTPluginFormat());

    for (auto format : allFormats())
        scan(format);
}

void HostEnvironment::TearDown()
{
    auto& s = shared();
    // Teardown runs against the order of SetUp: formats go while JUCE is still up, and the home
    // folder goes last.
    s.descriptions.clear();
    s.formats.reset();
    s.juce.reset();
    // False means symbolic links are not followed, so the link under .lv2 is removed but the real
    // bundle stays.
    s.home.deleteRecursively(false);
}

// The pointer belongs to the shared record and is valid until TearDown; null means the scan found
// nothing.
const juce::PluginDescription* descriptionFor(Format format)
{
    auto& s = shared();
    const auto it = s.descriptions.find(format);
    return it != s.descriptions.end() ? it->second.get() : nullptr;
}

juce::String scanErrorFor(Format format)
{
    auto& s = shared();
    const auto it = s.errors.find(format);
    return it != s.errors.end() ? it->second : juce::String();
}

Layout makeLayout(int numInputs, int numOutputs)
{
    Layout layout;
    layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(numInputs));
    layout.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(numOutputs));
    return layout;
}

// Does not report failure itself: instance stays null and error holds the reason, from the scan or
// from JUCE.
HostedPlugin::HostedPlugin(Format f, double initialRate, int initialBlock) : format(f)
{
    const auto* description = descriptionFor(format);
    if (description == nullptr)
    {
        error = scanErrorFor(format);
        return;
    }
    instance = shared().formats->createPluginInstance(*description, initialRate, initialBlock, error);
    if (instance == nullptr)
    {
        if (error.isEmpty())
            error = "createPluginInstance returned nothing";
        return;
    }

    // A slot left null means the plug-in has no parameter of that name.
    byIndex.assign(numPluginParameters, nullptr);
    for (auto* p : instance->getParameters())
    {
        bool matched = false;
        // Matching is by name, and a filled slot is skipped, so a second parameter with the same
        // name ends up in extras with the unknown ones.
        for (int i = 0; i < numPluginParameters; ++i)
            if (byIndex[static_cast<size_t>(i)] == nullptr && p->getName(1024) == pluginParameterName(i))
            {
                byIndex[static_cast<size_t>(i)] = p;
                matched = true;
                break;
            }
        if (!matched)
            extras.push_back(p);
    }
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr && preparedBlock > 0)
        instance->releaseResources();
}

bool HostedPlugin::prepare(double rate, int maxBlock)
{
    if (instance == nullptr)
        return false;
    // May be called again with a new rate or block size; the earlier preparation is released
    // first.
    if (preparedBlock > 0)
        instance->releaseResources();
    instance->prepareToPlay(rate, maxBlock);
    preparedBlock = maxBlock;
    scratch.setSize(numChannels(), maxBlock);
    return true;
}

int HostedPlugin::numChannels() const
{
    // Processing is in place, so the buffer must hold the larger side: 1 input and 2 outputs need
    // 2 channels.
    return instance == nullptr
               ? 0
               : juce::jmax(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
}

void HostedPlugin::process(juce::AudioBuffer<float>& buffer)
{
    // Checked in debug builds only. The instance is not tested for null, so call this only after
    // prepare has returned true.
    jassert(buffer.getNumSamples() <= preparedBlock);
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
}

void HostedPlugin::processSilentBlock(int numSamples)
{
    // The last argument keeps the memory allocated in prepare when the block is no larger, so
    // short blocks do not reallocate.
    scratch.setSize(numChannels(), numSamples, false, false, true);
    scratch.clear();
    process(scratch);
}

juce::AudioProcessorParameter* HostedPlugin::parameter(int index) const
{
    return juce::isPositiveAndBelow(index, static_cast<int>(byIndex.size()))
               ? byIndex[static_cast<size_t>(index)]
               : nullptr;
}

void HostedPlugin::setParameter(int index, float value)
{
    // The value is normalised, 0 to 1. setValue does not notify listeners, and an index without a
    // parameter is ignored.
    if (auto* p = parameter(index))
        p->setValue(value);
}

float HostedPlugin::parameterValue(int index) const
{
    auto* p = parameter(index);
    // -1 lies outside the normalised range, so it can only mean that the parameter is missing.
    return p != nullptr ? p->getValue() : -1.0f;
}
} // namespace BrasswickHost
