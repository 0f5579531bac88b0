#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>

// Level and harmonic measurements on the settled part of a render.
namespace Measure
{
float rms(const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples);
float peak(const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples);
bool allFinite(const juce::AudioBuffer<float>& buffer);

// Amplitude of the sinusoid at `frequency` (projection on sine and cosine over the range;
// pick a range holding whole periods).
double toneAmplitude(const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples,
                     double frequency, double sampleRate);

// The same sinusoid as a phasor: amplitude and phase relative to sin(w (i - start)). The ratio
// of an output's phasor to its input's over the same range is the response at that frequency.
std::complex<double> tonePhasor(const juce::AudioBuffer<float>& buffer, int channel, int start,
                                int numSamples, double frequency, double sampleRate);

double toDb(double gain);
} // namespace Measure
