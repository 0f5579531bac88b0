/*
 * Checks small signal-processing building blocks on their own: a linear ramp, a loop count, a
 * range mapper, two clippers and a level meter. Many checks demand exact float equality, often
 * between two objects driven through different calls, so they pin the rounding as well as the
 * result. Ramps and meters keep state between calls, which is why the tests count precisely how
 * many samples an object has seen. NaN, infinite and out-of-range inputs appear next to ordinary
 * ones.
 */
#include <Clipper.h>
#include <LevelMeter.h>
#include <LinearSmoother.h>
#include <Resistor.h>
#include <SampleCount.h>
#include <ValueMapper.h>

#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// 44100 * 0.01 gives a ramp of 441 steps, the number that the loops below count against.
LinearSmoother makeOwnerSmoother()
{
    LinearSmoother s(0.01f);
    s.reset(44100.0, 0.01);
    return s;
}
} // namespace

TEST(LinearSmoother, RampsInStepsToTargetThenHoldsItExactly)
{
    auto s = makeOwnerSmoother();
    ASSERT_EQ(s.getStepsToTarget(), 441);
    s.setValue(1.0f);
    float last = 0.0f;
    // The value climbs from 0.01 by about 0.99 / 441 = 0.00224 a step. Adding that 441 times
    // leaves a rounding error, so the last ramp value is only close to 1, and the call after it
    // returns the exact target.
    for (int i = 0; i < 441; ++i)
    {
        const float v = s.getNextValue();
        EXPECT_GT(v, last);
        last = v;
    }
    EXPECT_NEAR(last, 1.0f, 1e-5f);
    EXPECT_EQ(s.getNextValue(), 1.0f);
    EXPECT_FALSE(s.isRamping());
}

// skip(k) is k getNextValue calls, from anywhere in a ramp: before it, inside it, across its
// end and after it.
TEST(LinearSmoother, SkippingStepsEqualsTakingThem)
{
    // 440 and 441 sit at the ramp's end: 440 then 1 lands on its last step, 440 then 128 runs past
    // it.
    for (const int before : {0, 1, 300, 440, 441, 600})
        for (const int steps : {0, 1, 128, 500})
        {
            auto taken = makeOwnerSmoother();
            auto skipped = makeOwnerSmoother();
            for (auto* s : {&taken, &skipped})
            {
                s->setValue(0.73f);
                for (int i = 0; i < before; ++i)
                    s->getNextValue();
            }
            for (int i = 0; i < steps; ++i)
                taken.getNextValue();
            skipped.skip(steps);
            EXPECT_EQ(skipped.getCurrentValue(), taken.getCurrentValue()) << before << " then " << steps;
            EXPECT_EQ(skipped.isRamping(), taken.isRamping()) << before << " then " << steps;
            // One more step on both shows that skip left the inner ramp state right, not just the
            // visible value.
            EXPECT_EQ(skipped.getNextValue(), taken.getNextValue()) << before << " then " << steps;
        }
}

TEST(LinearSmoother, SameTargetContinuesAndNewTargetRestarts)
{
    auto s = makeOwnerSmoother();
    s.setValue(1.0f);
    for (int i = 0; i < 100; ++i)
        s.getNextValue();
    const float atHundred = s.getCurrentValue();

    s.setValue(1.0f); // unchanged: the running ramp goes on
    float v = 0.0f;
    // 100 + 341 = 441, so the ramp ends where it would have without the second setValue.
    for (int i = 0; i < 341; ++i)
        v = s.getNextValue();
    EXPECT_NEAR(v, 1.0f, 1e-5f);
    EXPECT_EQ(s.getNextValue(), 1.0f);

    auto t = makeOwnerSmoother();
    t.setValue(1.0f);
    for (int i = 0; i < 100; ++i)
        t.getNextValue();
    t.setValue(0.5f); // a new target: 441 steps from where it stands
    // t took the same 100 steps as s and so stands at the same value, about 0.2345. The new step
    // is (0.5 - 0.2345) / 441, about 0.0006.
    const float expectedStep = (0.5f - atHundred) / 441.0f;
    EXPECT_FLOAT_EQ(t.getNextValue(), atHundred + expectedStep);
    for (int i = 0; i < 440; ++i)
        t.getNextValue();
    EXPECT_EQ(t.getNextValue(), 0.5f);
}

TEST(LinearSmoother, ZeroStepsJumpsAndRampDownNeverGoesNegative)
{
    LinearSmoother jump(0.01f);
    // A ramp time of 0 leaves no steps, so setValue must take effect before any getNextValue.
    jump.reset(44100.0, 0.0);
    jump.setValue(0.7f);
    EXPECT_EQ(jump.getCurrentValue(), 0.7f);
    EXPECT_EQ(jump.getNextValue(), 0.7f);

    LinearSmoother down(0.5f);
    down.reset(44100.0, 0.01);
    down.setValue(0.0f);
    // 500 calls run past the 441 steps, so rounding at the end of the repeated subtraction is
    // covered too.
    for (int i = 0; i < 500; ++i)
        EXPECT_GE(down.getNextValue(), 0.0f);
    EXPECT_EQ(down.getCurrentValue(), 0.0f);
}

TEST(LinearSmoother, ResetSetsStepsFromRateAndEndsRamp)
{
    auto s = makeOwnerSmoother();
    s.setValue(1.0f);
    s.getNextValue();
    s.reset(48000.0, 0.01);
    EXPECT_EQ(s.getStepsToTarget(), 480);
    // The ramp is cut short at its target of 1, not at the value reached after one step.
    EXPECT_EQ(s.getCurrentValue(), 1.0f);
    EXPECT_FALSE(s.isRamping());
}

TEST(SampleCount, CountsTheIndicesBelowTheCount)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The result is how many int indices from 0 lie below the count, so a fraction admits one
    // more: 256.001 admits index 256 and gives 257. NaN gives 0, and huge counts stop at the
    // largest int.
    const struct
    {
        double count;
        int loops;
    } cases[] = {{nan, 0},
                 {-3.5, 0},
                 {-0.0, 0},
                 {0.0, 0},
                 {1e-300, 1},
                 {0.5, 1},
                 {1.0, 1},
                 {1.0000000000000002, 2},
                 {255.999, 256},
                 {256.0, 256},
                 {256.001, 257},
                 {2147483646.0, 2147483646},
                 {2147483646.5, 2147483647},
                 {2147483647.0, 2147483647},
                 {1e300, 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(sampleLoopCount(c.count), c.loops) << c.count;
}

TEST(ValueMapper, MapsAndClamps)
{
    ValueMapper m;
    m.setRanges(0.0f, 1.0f, 80.0f, 100.0f);
    EXPECT_FLOAT_EQ(m.mapClamped(0.5f), 90.0f);
    EXPECT_FLOAT_EQ(m.mapClamped(1.7f), 100.0f);
    EXPECT_FLOAT_EQ(m.mapClamped(-3.0f), 80.0f);
    // NaN gives 0 although that lies outside the 80 to 100 output range. map clamps 1.7 as well
    // but lets NaN through.
    EXPECT_EQ(m.mapClamped(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ(m.map(1.7f), 100.0f);
    EXPECT_TRUE(std::isnan(m.map(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Clipper, ClipsAndFlushesTinyValues)
{
    struct Case
    {
        float in;
        float out;
    };
    // 1e-6 survives but comes back about 0.16 % low, so the table pins the rounding of small
    // samples as well as the limits.
    const Case cases[] = {{1.7f, 1.5f},   {-2.0f, -1.5f}, {1e-9f, 0.0f},
                          {-1e-9f, 0.0f}, {0.3f, 0.3f},   {1e-6f, 9.98377799987793e-07f},
                          {1e-40f, 0.0f}, {1.5f, 1.5f}};
    Clipper clipper;
    clipper.setLevel(1.5f);
    for (const auto& c : cases)
    {
        float x = c.in;
        clipper.process(&x, 1);
        EXPECT_EQ(x, c.out) << "input " << c.in;
        // -0 equals +0 in a float comparison, so the check above would miss a negative zero.
        EXPECT_FALSE(std::signbit(x) && x == 0.0f) << "zero must be +0 for input " << c.in;
    }
}

TEST(Resistor, ClipsBothChannels)
{
    OrkelundDSP::Resistor resistor;
    resistor.setLevel(3.0f);
    juce::AudioBuffer<float> buffer(2, 3);
    const float left[] = {4.0f, -5.0f, 1.0f};
    const float right[] = {-4.0f, 2.0f, 3.5f};
    buffer.copyFrom(0, 0, left, 3);
    buffer.copyFrom(1, 0, right, 3);
    // Called through the base class, so it is the common interface that has to reach the clipping.
    OrkelundDSP::AnalogAudioProcessor& asBase = resistor;
    asBase.processBlock(buffer);
    EXPECT_EQ(buffer.getSample(0, 0), 3.0f);
    EXPECT_EQ(buffer.getSample(0, 1), -3.0f);
    EXPECT_EQ(buffer.getSample(0, 2), 1.0f);
    EXPECT_EQ(buffer.getSample(1, 0), -3.0f);
    EXPECT_EQ(buffer.getSample(1, 2), 3.0f);
}

TEST(LevelMeter, CoefficientsAt44100)
{
    struct Case
    {
        float ms;
        float coefficient;
    };
    // The coefficient is 0.01^(1 / samples). 50 ms is 2205 samples at the default 44100 Hz, and
    // exp(ln 0.01 / 2205) = 0.9979137.
    const Case cases[] = {{50.0f, 0.9979137f},
                          {20.0f, 0.9947923f},
                          {300.0f, 0.9996520f},
                          {1000.0f, 0.9998956f},
                          {5000.0f, 0.9999791f}};
    for (const auto& c : cases)
    {
        LevelMeter meter;
        meter.setAttackTime(c.ms);
        EXPECT_NEAR(meter.getAttackCoefficient(), c.coefficient, 1e-7f) << c.ms << " ms";
    }
}

TEST(LevelMeter, RisesToNinetyNinePercentInItsTimeAndStopsAtCeiling)
{
    LevelMeter meter;
    meter.setAttackTime(300.0f);
    meter.setReleaseTime(300.0f);
    // 13230 samples are exactly 300 ms at 44100 Hz.
    const auto ones = TestSignals::dualMono(TestSignals::constant(1.0f, 13230));
    meter.process(ones);
    EXPECT_NEAR(meter.getLevel(0), 0.99f, 1e-5f);
    EXPECT_NEAR(meter.getLevel(1), 0.99f, 1e-5f);

    const auto loud = TestSignals::dualMono(TestSignals::constant(5.0f, 100000));
    meter.process(loud);
    // The single-precision recursion settles just below the ceiling and never passes it.
    EXPECT_LE(meter.getLevel(0), 2.0f);
    EXPECT_GT(meter.getLevel(0), 1.999f);
    // The reading is 20 log10(level) + 3, so a level of 2 shows 6.0206 + 3.
    EXPECT_NEAR(meter.getLevelDb(0), 9.0206f, 1e-3f);
}

TEST(LevelMeter, DecibelReading)
{
    LevelMeter meter;
    meter.setAttackTime(50.0f);
    // A level of 0 reads as a floor of -97 instead of minus infinity, and so does the out-of-range
    // channel 2.
    EXPECT_EQ(meter.getLevelDb(0), -97.0f);
    EXPECT_EQ(meter.getLevelDb(2), -97.0f);
    EXPECT_EQ(meter.getLevel(2), 0.0f);

    const auto ones = TestSignals::dualMono(TestSignals::constant(1.0f, 200000));
    meter.process(ones);
    EXPECT_NEAR(meter.getLevel(0), 1.0f, 1e-4f);
    EXPECT_NEAR(meter.getLevelDb(0), 3.0f, 1e-3f);
}

TEST(LevelMeter, NanSampleDoesNotStopTheMeter)
{
    LevelMeter meter;
    meter.setAttackTime(50.0f);
    meter.setReleaseTime(20.0f);
    juce::AudioBuffer<float> block(2, 4);
    block.clear();
    block.setSample(0, 1, std::numeric_limits<float>::quiet_NaN());
    meter.process(block);
    EXPECT_EQ(meter.getLevel(0), 0.0f);

    LevelMeter reference;
    reference.setAttackTime(50.0f);
    reference.setReleaseTime(20.0f);
    const auto ones = TestSignals::dualMono(TestSignals::constant(0.5f, 1000));
    meter.process(ones);
    reference.process(ones);
    // Exact equality with a meter that never met the NaN shows that nothing of it stayed in the
    // recursion.
    EXPECT_EQ(meter.getLevel(0), reference.getLevel(0));
}

TEST(LevelMeter, PairFollowsEachMeterThroughLoudAndInvalidSamples)
{
    // Samples at, above and far above the ceiling, infinities and NaNs among ordinary ones,
    // in both channels and at different places.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> left = {0.5f, 2.0f, 2.5f, -7.0f, nan, 0.25f, inf, -inf, 1.9f, -2.0f, 0.0f, 3.0f};
    const std::vector<float> right = {-3.0f, nan, 0.1f,  2.0f, 1.5f,  -inf,
                                      0.0f,  nan, 2.01f, 0.3f, -0.5f, 0.7f};
    const auto block = TestSignals::stereo(left, right);

    const auto prepared = [](LevelMeter& m, float attackMs, float releaseMs)
    {
        m.setSampleRate(48000.0f);
        m.setAttackTime(attackMs);
        m.setReleaseTime(releaseMs);
    };
    LevelMeter pairA, pairB, aloneA, aloneB;
    // Times of 2.4 to 14.4 samples let the level move far within a 12-sample block. A rises faster
    // than B and B falls faster than A, so mixed-up coefficients would show.
    prepared(pairA, 0.05f, 0.2f);
    prepared(aloneA, 0.05f, 0.2f);
    prepared(pairB, 0.3f, 0.1f);
    prepared(aloneB, 0.3f, 0.1f);
    for (int round = 0; round < 3; ++round)
    {
        LevelMeter::processPair(pairA, pairB, block);
        aloneA.process(block);
        aloneB.process(block);
        for (int channel : {0, 1})
        {
            EXPECT_EQ(pairA.getLevel(channel), aloneA.getLevel(channel));
            EXPECT_EQ(pairB.getLevel(channel), aloneB.getLevel(channel));
            EXPECT_TRUE(std::isfinite(pairA.getLevel(channel)));
        }
    }
}

TEST(LevelMeter, RisesAndFallsInTheirOwnTimesPerChannelAt48k)
{
    // 30 ms rise and 120 ms fall at 48 kHz: 1440 and 5760 samples; each covers 99 % of a step.
    constexpr int riseSamples = 1440;
    constexpr int fallSamples = 5760;
    LevelMeter meter;
    meter.setSampleRate(48000.0f);
    meter.setAttackTime(30.0f);
    meter.setReleaseTime(120.0f);

    // Left rises to 1.0 and then falls to 0.25; right only rises, to 0.5.
    meter.process(TestSignals::stereo(TestSignals::constant(1.0f, riseSamples),
                                      TestSignals::constant(0.5f, riseSamples)));
    EXPECT_NEAR(meter.getLevel(0), 0.99f, 2e-4f);
    EXPECT_NEAR(meter.getLevel(1), 0.495f, 2e-4f);

    // A quarter of the fall time leaves 0.01^(1/4) of the distance, the whole of it 1 %.
    const auto falling = TestSignals::stereo(TestSignals::constant(0.25f, fallSamples / 4),
                                             TestSignals::constant(0.5f, fallSamples / 4));
    meter.process(falling);
    // 0.74 is the distance from 0.99 down to 0.25, and 0.01^(1/4) = sqrt(0.1) = 0.316, so about
    // 0.484 is expected.
    EXPECT_NEAR(meter.getLevel(0), 0.25f + 0.74f * std::sqrt(0.1f), 5e-4f);
    for (int quarter = 1; quarter < 4; ++quarter)
        meter.process(falling);
    EXPECT_NEAR(meter.getLevel(0), 0.25f + 0.74f * 0.01f, 2e-4f);
    // Right kept rising while left fell, so attack or release is chosen for each channel
    // separately.
    EXPECT_NEAR(meter.getLevel(1), 0.5f, 2e-4f);
}
