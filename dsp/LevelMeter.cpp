/*
 * Follows the peaks of a two-channel buffer with one envelope per channel and reports them in
 * decibels. The three setters turn times into per-sample coefficients; process runs follow over
 * each channel and publishes only the level reached at the end of the buffer. processPair does the
 * work of two process calls in one loop over four lanes, by way of beginPair, Pair::follow and
 * endPair.
 */
#include "LevelMeter.h"

#include "BlockLoops.h"
#include "FastPaths.h"
#include "Simd.h"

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
    // At 44100 Hz and 50 ms the time spans 2205 samples, so the result is 0.01^(1/2205), about
    // 0.9979. A time of 0 makes the exponent infinite and the result 0, and the level then jumps
    // straight to each sample.
    return static_cast<float>(std::pow(0.01, 1.0 / (static_cast<double>(samplesTimesMs) * 0.001)));
}

// Both coefficients depend on the rate, so every setter comes through here. Until one has run they
// are 0 and the level is just the last limited sample.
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
        // Written as a negation so that NaN, which fails every ordered comparison, enters the
        // branch as well.
        if (!(x <= ceiling))
            x = std::isnan(x) ? 0.0f : ceiling; // a NaN sample must not poison the envelope
        const float c = x > level ? attackCoef : releaseCoef;
        level = (level - x) * c + x;
        level = ceiling < level ? ceiling : level;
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

BRASSWICK_BLOCK_LOOPS void LevelMeter::processPair(LevelMeter& a, LevelMeter& b,
                                                   const juce::AudioSampleBuffer& buffer) noexcept
{
    if (!FastPaths::enabled)
    {
        a.process(buffer);
        b.process(buffer);
        return;
    }

    const int n = buffer.getNumSamples();
    const float* const left = buffer.getReadPointer(0);
    const float* const right = buffer.getReadPointer(1);
    // Levels and coefficients are copied once; the meters' own levels stay as they were until
    // endPair.
    Pair pair = beginPair(a, b);
    for (int i = 0; i < n; ++i)
        pair.follow(left[i], right[i]);
    endPair(a, b, pair);
}

LevelMeter::Pair LevelMeter::beginPair(const LevelMeter& a, const LevelMeter& b) noexcept
{
    using Simd::set;
    const auto load = [](const std::atomic<float>& level) { return level.load(std::memory_order_relaxed); };
    return {set(load(a.levelLeft), load(a.levelRight), load(b.levelLeft), load(b.levelRight)),
            set(a.ceiling, a.ceiling, b.ceiling, b.ceiling),
            set(a.attackCoef, a.attackCoef, b.attackCoef, b.attackCoef),
            set(a.releaseCoef, a.releaseCoef, b.releaseCoef, b.releaseCoef)};
}

void LevelMeter::endPair(LevelMeter& a, LevelMeter& b, const Pair& pair) noexcept
{
    float out[4];
    Simd::store(out, pair.level);
    a.levelLeft.store(out[0], std::memory_order_relaxed);
    a.levelRight.store(out[1], std::memory_order_relaxed);
    b.levelLeft.store(out[2], std::memory_order_relaxed);
    b.levelRight.store(out[3], std::memory_order_relaxed);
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
    // The floor comes before the 3 dB offset, so the lowest result is -97, equal to the early
    // returns; a level of 1 reads +3 dB.
    if (d <= -100.0f)
        d = -100.0f;
    return d + 3.0f;
}
