#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// Signals and measurements for the host test (the program links none of the plug-in's code,
// so it keeps its own small set).
namespace BrasswickHost
{
// Fills channel 0 from `start`, then copies it to every other channel.
void fillSine(juce::AudioBuffer<float>& buffer, int start, int numSamples, double frequency,
              double sampleRate, float amplitude, std::int64_t firstSampleIndex);
void fillNoise(juce::AudioBuffer<float>& buffer, int start, int numSamples, float amplitude,
               juce::Random& random);

bool allFiniteAndWithin(const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float limit,
                        float& worst);
bool isSilent(const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

// Amplitude of the sinusoid at `frequency` over the range (a single-bin DFT; choose a range of
// whole periods so that neighbouring harmonics do not leak in).
double toneAmplitude(const float* samples, int numSamples, double frequency, double sampleRate);
double gainToDb(double gain);
} // namespace BrasswickHost
