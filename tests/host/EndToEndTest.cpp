// End to end through the VST3 wrapper: what each control does to a sine, measured on the
// settled part of the output. Directions and clear margins, not golden numbers.
#include "Analysis.h"
#include "HostFixture.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace BrasswickHost
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockLength = 480;
constexpr int totalLength = 48000;
// The last 0.2 s: whole periods of every frequency used here (150 Hz, 1 to 4 kHz, 9 kHz).
constexpr int windowLength = 9600;
constexpr float minus12dBFS = 0.25118864f;

struct Setting
{
    int index;
    float value;
};

// A fresh instance with the settings applied before its first block, fed one second of a sine.
juce::AudioBuffer<float> renderSine(std::initializer_list<Setting> settings, double frequency)
{
    HostedPlugin plugin(Format::vst3, rate, blockLength);
    if (!plugin.isLoaded() || !plugin.prepare(rate, blockLength))
    {
        ADD_FAILURE() << "could not load VST3: " << plugin.loadError();
        return juce::AudioBuffer<float>(2, totalLength);
    }
    for (const auto& s : settings)
        plugin.setParameter(s.index, s.value);

    juce::AudioBuffer<float> output(plugin.numChannels(), totalLength);
    juce::AudioBuffer<float> block(plugin.numChannels(), blockLength);
    for (int start = 0; start < totalLength; start += blockLength)
    {
        fillSine(block, 0, blockLength, frequency, rate, minus12dBFS, start);
        plugin.process(block);
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            output.copyFrom(channel, start, block, channel, 0, blockLength);
    }
    return output;
}

const float* settled(const juce::AudioBuffer<float>& output)
{
    return output.getReadPointer(0, totalLength - windowLength);
}

double levelDb(const juce::AudioBuffer<float>& output, double frequency)
{
    return gainToDb(toneAmplitude(settled(output), windowLength, frequency, rate));
}

struct Harmonics
{
    double second; // dB relative to the fundamental
    double third;
    double fourth;
    double total() const
    {
        return 10.0 * std::log10(std::pow(10.0, second / 10.0) + std::pow(10.0, third / 10.0));
    }
};

Harmonics harmonicsOf(const juce::AudioBuffer<float>& output, double fundamental)
{
    const double f = levelDb(output, fundamental);
    return {levelDb(output, 2.0 * fundamental) - f, levelDb(output, 3.0 * fundamental) - f,
            levelDb(output, 4.0 * fundamental) - f};
}

// "Valve Bypass" on means the valve stage runs.
constexpr Setting valveOn{valveBypass, 1.0f};

TEST(EndToEndVst3, ValveDriveRaisesTheHarmonics)
{
    const auto off = harmonicsOf(renderSine({}, 1000.0), 1000.0);
    const auto none = harmonicsOf(renderSine({valveOn, {valveDrive, 0.0f}}, 1000.0), 1000.0);
    const auto half = harmonicsOf(renderSine({valveOn, {valveDrive, 0.5f}}, 1000.0), 1000.0);
    const auto full = harmonicsOf(renderSine({valveOn, {valveDrive, 1.0f}}, 1000.0), 1000.0);
    SCOPED_TRACE(testing::Message() << "2nd+3rd harmonics (dB re fundamental): valve off " << off.total()
                                    << ", drive 0 " << none.total() << ", drive 0.5 " << half.total()
                                    << ", drive 1 " << full.total());

    EXPECT_GT(half.total(), none.total() + 1.0);
    EXPECT_GT(full.total(), half.total() + 1.0);
    EXPECT_GT(full.total(), none.total() + 6.0);
    // Driven hard, the valve stage is clearly audible against the clean path.
    EXPECT_GT(full.total(), off.total() + 20.0);
    EXPECT_GT(full.total(), -40.0);
}

// Triode and pentode are two programs of the circuit: driven alike, they give clearly
// different harmonic spectra. (At full drive the clipping dominates and the two converge, so
// the comparison uses light and medium drive.)
TEST(EndToEndVst3, ValveModeChangesTheHarmonicBalance)
{
    for (const float drive : {0.2f, 0.6f})
    {
        const auto pentode =
            harmonicsOf(renderSine({valveOn, {valveDrive, drive}, {valveMode, 0.0f}}, 1000.0), 1000.0);
        const auto triode =
            harmonicsOf(renderSine({valveOn, {valveDrive, drive}, {valveMode, 1.0f}}, 1000.0), 1000.0);
        const double largestDifference =
            std::max({std::abs(triode.second - pentode.second), std::abs(triode.third - pentode.third),
                      std::abs(triode.fourth - pentode.fourth)});
        EXPECT_GT(largestDifference, 1.5)
            << "drive " << drive << ", 2nd / 3rd / 4th (dB re fundamental): pentode " << pentode.second
            << " / " << pentode.third << " / " << pentode.fourth << ", triode " << triode.second << " / "
            << triode.third << " / " << triode.fourth;
    }
}

struct LevelCase
{
    const char* name;
    int index;
    float low;
    float high;
    double frequency;
    double minRiseDb; // level(high) - level(low) at `frequency`
    double maxRiseDb;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndToEndLevelTest : public testing::TestWithParam<LevelCase>
{
};

// With the valve stage off and Harmonics at 0 the chain is linear, so the gains are exact
// attenuators: 1.0 against 0.5 is 0.5 to the power 1.2, -7.22 dB.
TEST_P(EndToEndLevelTest, MovesTheLevelInTheExpectedDirection)
{
    const auto c = GetParam();
    const auto low = renderSine({{c.index, c.low}}, c.frequency);
    const auto high = renderSine({{c.index, c.high}}, c.frequency);
    const double rise = levelDb(high, c.frequency) - levelDb(low, c.frequency);
    EXPECT_GE(rise, c.minRiseDb) << c.name;
    EXPECT_LE(rise, c.maxRiseDb) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Controls, EndToEndLevelTest,
                         testing::Values(LevelCase{"InputGain", inputGain, 0.5f, 1.0f, 1000.0, 6.92, 7.52},
                                         LevelCase{"OutputGain", outputGain, 0.5f, 1.0f, 1000.0, 6.92, 7.52},
                                         LevelCase{"BassAtLowFrequency", bass, 0.0f, 1.0f, 150.0, 3.0, 40.0},
                                         LevelCase{"TrebleAtHighFrequency", treble, 0.0f, 1.0f, 9000.0, 3.0,
                                                   40.0}),
                         [](const testing::TestParamInfo<LevelCase>& p)
                         { return std::string(p.param.name); });

// Each shelf works on its own end of the spectrum.
TEST(EndToEndVst3, BassAndTrebleActMainlyOnTheirOwnBand)
{
    const double bassAtLow =
        levelDb(renderSine({{bass, 1.0f}}, 150.0), 150.0) - levelDb(renderSine({{bass, 0.0f}}, 150.0), 150.0);
    const double bassAtHigh = levelDb(renderSine({{bass, 1.0f}}, 9000.0), 9000.0) -
                              levelDb(renderSine({{bass, 0.0f}}, 9000.0), 9000.0);
    const double trebleAtHigh = levelDb(renderSine({{treble, 1.0f}}, 9000.0), 9000.0) -
                                levelDb(renderSine({{treble, 0.0f}}, 9000.0), 9000.0);
    const double trebleAtLow = levelDb(renderSine({{treble, 1.0f}}, 150.0), 150.0) -
                               levelDb(renderSine({{treble, 0.0f}}, 150.0), 150.0);
    EXPECT_GT(bassAtLow, std::abs(bassAtHigh) + 3.0)
        << "Bass: " << bassAtLow << " dB at 150 Hz, " << bassAtHigh << " dB at 9 kHz";
    EXPECT_GT(trebleAtHigh, std::abs(trebleAtLow) + 3.0)
        << "Treble: " << trebleAtHigh << " dB at 9 kHz, " << trebleAtLow << " dB at 150 Hz";
}

// Every stage set far from neutral, then DSP bypass: the settled output is the input itself.
TEST(EndToEndVst3, DspBypassSkipsEveryStage)
{
    const std::initializer_list<Setting> hot{valveOn,           {valveDrive, 1.0f}, {valveMode, 1.0f},
                                             {bass, 1.0f},      {treble, 0.0f},     {harmonics, 1.0f},
                                             {inputGain, 0.3f}, {outputGain, 0.6f}, {dspBypass, 1.0f}};
    const auto output = renderSine(hot, 1000.0);
    juce::AudioBuffer<float> input(output.getNumChannels(), totalLength);
    fillSine(input, 0, totalLength, 1000.0, rate, minus12dBFS, 0);

    // From the fifth block on (after the start-up mute) nothing touches the samples.
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 4 * blockLength; i < totalLength; ++i)
            ASSERT_EQ(output.getSample(channel, i), input.getSample(channel, i))
                << "channel " << channel << ", sample " << i;
}
} // namespace
} // namespace BrasswickHost
