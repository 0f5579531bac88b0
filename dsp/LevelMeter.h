#pragma once

#include "Simd.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Stereo peak envelope follower. The audio thread writes the levels; the editor reads them
// at any time, so each level is a relaxed atomic float.
class LevelMeter
{
public:
    LevelMeter() = default;
    LevelMeter(const LevelMeter&) = delete;
    LevelMeter& operator=(const LevelMeter&) = delete;

    void setSampleRate(float rate) noexcept;
    void setAttackTime(float ms) noexcept;
    void setReleaseTime(float ms) noexcept;

    void process(const juce::AudioSampleBuffer& buffer) noexcept;
    // Both meters over the same buffer, their four envelopes side by side.
    static void processPair(LevelMeter& a, LevelMeter& b, const juce::AudioSampleBuffer& buffer) noexcept;

    // The same for a loop that makes the samples one at a time: beginPair, follow for each
    // sample, endPair. Lanes: a's left and right, b's left and right; follow()'s steps in each.
    struct Pair
    {
        Simd::F4 level, ceiling, attack, release;

        void follow(float left, float right) noexcept
        {
            using namespace Simd;
            F4 x = abs(set(left, right, left, right));
            // Above the ceiling the ceiling, and 0 for NaN, which must not poison the envelope.
            // Without a branch: a loud signal crosses the ceiling too often to predict.
            x = zeroWhere(isNan(x), minOf(x, ceiling));
            const F4 c = select(x > level, attack, release);
            level = (level - x) * c + x;
            level = minOf(ceiling, level);
        }
    };
    static Pair beginPair(const LevelMeter& a, const LevelMeter& b) noexcept;
    static void endPair(LevelMeter& a, LevelMeter& b, const Pair& pair) noexcept;

    float getLevel(int channel) const noexcept;
    float getLevelDb(int channel) const noexcept;

    float getAttackCoefficient() const noexcept { return attackCoef; }
    float getReleaseCoefficient() const noexcept { return releaseCoef; }

private:
    void updateCoefficients() noexcept;
    float coefficientFor(float ms) const noexcept;
    float follow(const float* samples, int numSamples, float level) const noexcept;

    float sampleRate = 44100.0f;
    float ceiling = 2.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    std::atomic<float> levelLeft{0.0f};
    std::atomic<float> levelRight{0.0f};
    float attackMs = 50.0f;
    float releaseMs = 20.0f;
};
