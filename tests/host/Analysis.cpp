/*
 * Makes test signals and measures what comes back from processing. The fill functions write a
 * range of the caller's buffer, the checks and measurements only read samples, and nothing is kept
 * here between calls. A level in dB is toneAmplitude passed through gainToDb.
 */
#include "Analysis.h"

#include <algorithm>
#include <cmath>

namespace BrasswickHost
{
void fillSine(juce::AudioBuffer<float>& buffer, int start, int numSamples, double frequency,
              double sampleRate, float amplitude, std::int64_t firstSampleIndex)
{
    auto* first = buffer.getWritePointer(0, start);
    const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    // The phase follows the absolute index, not start, so a second block of 256 continues the
    // first when given firstSampleIndex 256.
    for (int i = 0; i < numSamples; ++i)
        first[i] = amplitude * static_cast<float>(std::sin(step * static_cast<double>(firstSampleIndex + i)));
    for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom(channel, start, buffer, 0, start, numSamples);
}

void fillNoise(juce::AudioBuffer<float>& buffer, int start, int numSamples, float amplitude,
               juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* data = buffer.getWritePointer(channel, start);
        // Each channel draws its own values, from -amplitude up to amplitude.
        for (int i = 0; i < numSamples; ++i)
            data[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
    }
}

// worst is read as well as written: only a larger magnitude replaces it, so start it at 0. Past
// the limit the scan goes on to find the peak, but a NaN or infinity ends it at once.
bool allFiniteAndWithin(const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float limit,
                        float& worst)
{
    bool ok = true;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* data = buffer.getReadPointer(channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            if (!std::isfinite(x))
            {
                worst = x;
                return false;
            }
            if (std::abs(x) > limit)
                ok = false;
            if (std::abs(x) > std::abs(worst))
                worst = x;
        }
    }
    return ok;
}

bool isSilent(const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* data = buffer.getReadPointer(channel);
        for (int i = 0; i < numSamples; ++i)
            if (data[i] != 0.0f)
                return false;
    }
    return true;
}

double toneAmplitude(const float* samples, int numSamples, double frequency, double sampleRate)
{
    const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    double re = 0.0;
    double im = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = static_cast<double>(samples[i]);
        re += x * std::cos(step * i);
        im += x * std::sin(step * i);
    }
    // A sine of amplitude 0.5 over 9600 samples in whole periods gives a magnitude of 2400
    // whatever its phase, and 2 * 2400 / 9600 is 0.5 again.
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(numSamples);
}

double gainToDb(double gain)
{
    // The floor keeps a zero gain finite, at -240 dB.
    return 20.0 * std::log10(std::max(gain, 1.0e-12));
}
} // namespace BrasswickHost
