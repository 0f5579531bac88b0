#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// Seeded signal makers shared by the tests and benchmarks.
namespace TestSignals
{
std::vector<float> sine(double frequency, double sampleRate, int numSamples, float amplitude);
std::vector<float> noise(std::uint32_t seed, int numSamples, float amplitude);
std::vector<float> constant(float value, int numSamples);

// A buffer holding the given channels (all of the same length).
juce::AudioBuffer<float> toBuffer(const std::vector<std::vector<float>>& channels);
juce::AudioBuffer<float> stereo(const std::vector<float>& left, const std::vector<float>& right);
juce::AudioBuffer<float> dualMono(const std::vector<float>& both);

float dbToGain(float db);
} // namespace TestSignals
