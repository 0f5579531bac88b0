#include "LevelMeter.h"

#include <cmath>

void LevelMeter::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    updateCoefficients();
}

void LevelMeter::setAttackTime(float ms) noexcept
{
    attackMs = ms;
    updateCoefficients();
}

void LevelMeter::setReleaseTime(float ms) noexcept
{
    releaseMs = ms;
    updateCoefficients();
}

float LevelMeter::coefficientFor(float ms) const noexcept
{
    // The fraction of the distance that remains after one sample: 99 % of a step in ms.
    const float samplesTimesMs = sampleRate * ms;
    return static_cast<float>(std::pow(0.01, 1.0 / (static_cast<double>(samplesTimesMs) * 0.001)));
}

void LevelMeter::updateCoefficients() noexcept
{
    attackCoef = coefficientFor(attackMs);
    releaseCoef = coefficientFor(releaseMs);
}

float LevelMeter::follow(const float* samples, int numSamples, float level) const noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float x = std::fabs(samples[i]);
        if (!(x <= ceiling))
            x = std::isnan(x) ? 0.0f : ceiling; // a NaN sample must not poison the envelope
        const float c = x > level ? attackCoef : releaseCoef;
        level = (level - x) * c + x;
        if (level > ceiling)
            level = ceiling;
    }
    return level;
}

void LevelMeter::process(const juce::AudioSampleBuffer& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    levelLeft.store(follow(buffer.getReadPointer(0), n, levelLeft.load(std::memory_order_relaxed)),
                    std::memory_order_relaxed);
    levelRight.store(follow(buffer.getReadPointer(1), n, levelRight.load(std::memory_order_relaxed)),
                     std::memory_order_relaxed);
}

float LevelMeter::getLevel(int channel) const noexcept
{
    if (channel == 0)
        return levelLeft.load(std::memory_order_relaxed);
    if (channel == 1)
        return levelRight.load(std::memory_order_relaxed);
    return 0.0f;
}

float LevelMeter::getLevelDb(int channel) const noexcept
{
    if (channel != 0 && channel != 1)
        return -97.0f;
    const float level = getLevel(channel);
    if (!(level > 0.0f))
        return -97.0f;
    float d = std::log10(level) * 20.0f;
    if (d <= -100.0f)
        d = -100.0f;
    return d + 3.0f;
}
