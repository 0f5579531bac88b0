/*
 * Measures level, finiteness and the content at one frequency over sample data, keeping no state
 * between calls. The level functions hand over to JUCE's buffer methods, while tonePhasor
 * correlates the samples with a sine and a cosine, and toneAmplitude takes the magnitude of its
 * result. Levels come out as linear gains, which toDb turns into decibels.
 */
#include "Measure.h"

#include <algorithm>
#include <cmath>

namespace Measure
{
float rms(const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    return buffer.getRMSLevel(channel, start, numSamples);
}

float peak(const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    return buffer.getMagnitude(channel, start, numSamples);
}

bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* samples = buffer.getReadPointer(c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(samples[i]))
                return false;
    }
    return true;
}

double toneAmplitude(const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples,
                     double frequency, double sampleRate)
{
    return std::abs(tonePhasor(buffer, channel, start, numSamples, frequency, sampleRate));
}

std::complex<double> tonePhasor(const juce::AudioBuffer<float>& buffer, int channel, int start,
                                int numSamples, double frequency, double sampleRate)
{
    const float* samples = buffer.getReadPointer(channel, start);
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    double s = 0.0;
    double c = 0.0;
    // The index counts from the start of the range, not of the buffer. numSamples must be above
    // zero, as the final scale divides by it.
    for (int i = 0; i < numSamples; ++i)
    {
        s += static_cast<double>(samples[i]) * std::sin(w * i);
        c += static_cast<double>(samples[i]) * std::cos(w * i);
    }
    // a sin(wi + phi) projects to (a/2) cos(phi) on the sine and (a/2) sin(phi) on the cosine.
    return std::complex<double>(s, c) * (2.0 / numSamples);
}

double toDb(double gain)
{
    // The floor keeps the logarithm finite: a gain of 0 gives -600 dB instead of minus infinity.
    return 20.0 * std::log10(std::max(gain, 1e-30));
}
} // namespace Measure
