#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Loads the built plug-in formats through JUCE's hosting classes, as a host would.
namespace BrasswickHost
{
enum class Format
{
    vst3,
    lv2,
    vst2
};

const std::vector<Format>& allFormats();
std::string formatName(Format format);
// For TEST_P names and gtest's messages.
std::string formatParamName(const testing::TestParamInfo<Format>& info);
void PrintTo(Format format, std::ostream* os);

// The message manager, a temporary HOME (whose .lv2 folder links the built LV2 bundle, since
// JUCE's LV2 host only looks there), the format manager and one description per format.
class HostEnvironment : public testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;
};

// Null when the format's plug-in was not found; the reason is in scanErrorFor.
const juce::PluginDescription* descriptionFor(Format format);
juce::String scanErrorFor(Format format);

using Layout = juce::AudioProcessor::BusesLayout;
Layout makeLayout(int numInputs, int numOutputs);

// One hosted instance of the plug-in.
class HostedPlugin
{
public:
    // Creates a fresh instance; check isLoaded (and loadError) before use.
    explicit HostedPlugin(Format format, double initialRate = 44100.0, int initialBlock = 512);
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    bool isLoaded() const noexcept { return instance != nullptr; }
    const juce::String& loadError() const noexcept { return error; }
    Format getFormat() const noexcept { return format; }
    juce::AudioPluginInstance& get() { return *instance; }

    // Prepares for blocks of up to maxBlock samples (the VST3 wrapper crashes on larger ones).
    bool prepare(double rate, int maxBlock);

    int numChannels() const;

    // Processes the buffer in place; it must hold numChannels() channels and no more samples
    // than the prepared block length.
    void process(juce::AudioBuffer<float>& buffer);
    // A block of silence: the VST3 and LV2 hosts hand parameter values over inside processing.
    void processSilentBlock(int numSamples = 64);

    // The hosted parameter of the plug-in's parameter `index` (0 to 9), found by name: the LV2
    // host lists them in another order. Null when the host shows no such parameter.
    juce::AudioProcessorParameter* parameter(int index) const;
    void setParameter(int index, float value);
    float parameterValue(int index) const;
    // Parameters the wrapper or the host adds of its own (a host bypass).
    const std::vector<juce::AudioProcessorParameter*>& extraParameters() const noexcept { return extras; }

private:
    Format format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<juce::AudioProcessorParameter*> byIndex;
    std::vector<juce::AudioProcessorParameter*> extras;
    juce::String error;
    juce::AudioBuffer<float> scratch;
    int preparedBlock = 0;
};

// The plug-in's parameters in index order.
enum ParameterIndex
{
    valveDrive = 0,
    valveBias,
    valveBypass,
    valveMode,
    bass,
    treble,
    harmonics,
    dspBypass,
    inputGain,
    outputGain,
    numPluginParameters
};

// "Ouput Gain" is the published name, typo included.
const char* pluginParameterName(int index);

// Fails the current test, with the reason, when the instance could not be created.
#define BRASSWICK_REQUIRE_LOADED(plugin)                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (!(plugin).isLoaded())                                                                            \
            FAIL() << "could not load " << formatName((plugin).getFormat()) << ": " << (plugin).loadError(); \
    } while (false)
} // namespace BrasswickHost
