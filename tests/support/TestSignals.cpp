/*
 * Makes test signals as float vectors, one per channel, and packs them into JUCE audio buffers.
 * stereo and dualMono both go through toBuffer, which copies the samples. Nothing is kept between
 * calls: noise builds its generator afresh from the seed, so the same arguments repeat the same
 * samples.
 */
#include "TestSignals.h"

#include <cmath>
#include <random>

namespace TestSignals
{
std::vector<float> sine(double frequency, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> out(static_cast<size_t>(numSamples));
    // The phase is worked out from the index, not accumulated, so rounding errors do not build up.
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * static_cast<float>(std::sin(w * static_cast<double>(i)));
    return out;
}

std::vector<float> noise(std::uint32_t seed, int numSamples, float amplitude)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> out(static_cast<size_t>(numSamples));
    for (auto& x : out)
        x = distribution(generator);
    return out;
}

std::vector<float> constant(float value, int numSamples)
{
    return std::vector<float>(static_cast<size_t>(numSamples), value);
}

juce::AudioBuffer<float> toBuffer(const std::vector<std::vector<float>>& channels)
{
    // The first channel's length is used for every copy, so no later channel may be shorter.
    const int numSamples = channels.empty() ? 0 : static_cast<int>(channels.front().size());
    juce::AudioBuffer<float> buffer(static_cast<int>(channels.size()), numSamples);
    for (size_t c = 0; c < channels.size(); ++c)
        buffer.copyFrom(static_cast<int>(c), 0, channels[c].data(), numSamples);
    return buffer;
}

juce::AudioBuffer<float> stereo(const std::vector<float>& left, const std::vector<float>& right)
{
    return toBuffer({left, right});
}

juce::AudioBuffer<float> dualMono(const std::vector<float>& both)
{
    return toBuffer({both, both});
}

float dbToGain(float db)
{
    // Amplitude decibels: -20 dB gives 0.1 and 0 dB gives 1.
    return std::pow(10.0f, db / 20.0f);
}
} // namespace TestSignals
