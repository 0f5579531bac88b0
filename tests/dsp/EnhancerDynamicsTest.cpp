#include <gtest/gtest.h>

#include "EnhancerDynamics.h"
#include "FastPaths.h"
#include "support/TestSignals.h"

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
EnhancerDynamics makeDynamics(double sampleRate = 44100.0, int blockLength = 64)
{
    EnhancerDynamics d;
    d.setSampleRate(sampleRate);
    d.setBlockSize(blockLength);
    d.setNumSamples(static_cast<double>(blockLength));
    d.initialise();
    d.loadPreset();
    return d;
}

void processOne(EnhancerDynamics& d, float& left, float& right)
{
    d.setBlockSize(1);
    d.setNumSamples(1.0);
    d.process(&left, &right);
}

// Two channels processed in blocks of `blockLength` (the last one shorter), the owner setting
// the block length before every block.
std::pair<std::vector<float>, std::vector<float>> processInBlocks(EnhancerDynamics d, std::vector<float> left,
                                                                  std::vector<float> right, int blockLength)
{
    const int total = static_cast<int>(left.size());
    for (int start = 0; start < total; start += blockLength)
    {
        const int n = std::min(blockLength, total - start);
        d.setBlockSize(n);
        d.setNumSamples(static_cast<double>(n));
        d.process(left.data() + start, right.data() + start);
    }
    return {left, right};
}
} // namespace

TEST(EnhancerDynamics, PresetDerivedValuesAt44100)
{
    const auto d = makeDynamics();
    EXPECT_EQ(d.getHoldLength(), 551);
    EXPECT_NEAR(d.getAttackCoef(), 0.0045147f, 1e-7);
    EXPECT_NEAR(d.getReleaseCoef(), 0.00045331f, 1e-8);
    EXPECT_NEAR(d.getMakeupLin(), 0.70795f, 1e-5);
    EXPECT_NEAR(d.getLog2Ratio(), 3.9068916f, 1e-6);
    EXPECT_EQ(d.getKneeTopDb(), -20.0f);
    EXPECT_NEAR(d.getAutoGainDb(), 18.666666f, 1e-5);

    const int expected[EnhancerDynamics::numParameters] = {-20, 15, -3, 5, 50, 0, 0, 1, 1};
    for (int i = 0; i < EnhancerDynamics::numParameters; ++i)
        EXPECT_EQ(d.getParameter(i), expected[i]) << i;
}

TEST(EnhancerDynamics, HoldLengthFollowsInitialiseOnly)
{
    auto d = makeDynamics(48000.0);
    EXPECT_EQ(d.getHoldLength(), 600);
    d.setSampleRate(44100.0);
    EXPECT_EQ(d.getHoldLength(), 600);
    d.initialise();
    EXPECT_EQ(d.getHoldLength(), 551);
}

struct GainCase
{
    float envelope;
    float gain; // < 0: makeupLin alone
};

void PrintTo(const GainCase& c, std::ostream* os)
{
    *os << "envelope " << c.envelope;
}

class EnhancerDynamicsGain : public ::testing::TestWithParam<GainCase>
{
};

TEST_P(EnhancerDynamicsGain, RawGainOfPresetForEnvelope)
{
    const auto d = makeDynamics();
    const auto p = GetParam();
    const float expected = p.gain < 0.0f ? d.getMakeupLin() : p.gain;
    EXPECT_NEAR(d.gainFor(p.envelope), expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Envelopes, EnhancerDynamicsGain,
                         ::testing::Values(GainCase{1.0f, 0.082540f}, GainCase{0.5f, 0.157626f},
                                           GainCase{0.1f, -1.0f}, GainCase{0.01f, -1.0f},
                                           GainCase{0.0f, -1.0f}));

TEST(EnhancerDynamics, GainFloorAndSoftKnee)
{
    auto d = makeDynamics();
    EXPECT_EQ(d.gainFor(1.0e30f), 1.0e-5f);

    // A 10 % knee: continuous at both ends, between hard knee and no compression inside.
    d.setParameter(EnhancerDynamics::kneeIndex, 10);
    const float top = d.getKneeTopDb();
    EXPECT_NEAR(top, -18.001998f, 1e-5);
    auto envelopeAt = [](float db) { return std::exp(db * 2.302585f / 20.0f); };
    EXPECT_NEAR(d.gainFor(envelopeAt(-20.0f + 1e-4f)), d.getMakeupLin(), 2e-5);
    EXPECT_NEAR(d.gainFor(envelopeAt(top - 1e-4f)), d.gainFor(envelopeAt(top + 1e-4f)), 2e-5);
    const float inside = d.gainFor(envelopeAt(-19.0f));
    EXPECT_LT(inside, d.getMakeupLin());
    d.setParameter(EnhancerDynamics::kneeIndex, 0);
    EXPECT_GT(inside, d.gainFor(envelopeAt(-19.0f)));
}

TEST(EnhancerDynamics, AdaptiveCoefficientsNearFullScale)
{
    const auto d = makeDynamics();
    const float ac = d.getAttackCoef();
    const float rc = d.getReleaseCoef();
    float att = 0.0f;
    float rel = 0.0f;

    d.coefficientsFor(0.5f, att, rel);
    EXPECT_EQ(att, ac);
    EXPECT_EQ(rel, rc);

    d.coefficientsFor(0.95f, att, rel);
    EXPECT_NEAR(rel, rc / 1.45f, 1e-9);
    EXPECT_NEAR(att, (1.0f - ac) * 0.5f + ac, 1e-6);

    for (float e : {1.0f, 3.0f})
    {
        d.coefficientsFor(e, att, rel);
        EXPECT_EQ(att, 1.0f);
        EXPECT_EQ(rel, rc * 0.1f);
    }
}

TEST(EnhancerDynamics, AppliedGainSmoothsOverTwoSamples)
{
    // A quiet input sits below the threshold: the raw gain steps from its initial 1.0 to
    // makeupLin, applied as 0.4 g + 0.6 on the first sample and g from then on (0.8 then 0.5 for g = 0.5).
    auto d = makeDynamics();
    const float g = d.getMakeupLin();
    float left = 0.001f;
    float right = 0.002f;
    processOne(d, left, right);
    EXPECT_FLOAT_EQ(left, 0.001f * (g * 0.4f + 0.6f));
    EXPECT_FLOAT_EQ(right, 0.002f * (g * 0.4f + 0.6f));
    left = 0.001f;
    right = 0.002f;
    processOne(d, left, right);
    EXPECT_FLOAT_EQ(left, 0.001f * g);
    EXPECT_FLOAT_EQ(right, 0.002f * g);
}

TEST(EnhancerDynamics, PeakHoldThenDecay)
{
    auto d = makeDynamics();
    float left = 1.0f;
    float right = -0.5f;
    processOne(d, left, right);
    int heldLeft = 1;
    EXPECT_EQ(d.getPeakLeft(), 1.0f);
    EXPECT_EQ(d.getPeakRight(), 0.5f);

    for (int i = 0; i < 1000; ++i)
    {
        left = 0.0f;
        right = 0.0f;
        processOne(d, left, right);
        if (d.getPeakLeft() == 1.0f)
            ++heldLeft;
        else
            break;
    }
    EXPECT_EQ(heldLeft, 553); // the setting sample and holdLength + 1 more
    EXPECT_EQ(d.getPeakLeft(), 1.0f * 0.9998f);
    left = 0.0f;
    right = 0.0f;
    processOne(d, left, right);
    EXPECT_EQ(d.getPeakLeft(), 0.9998f * 0.9998f);

    // A larger magnitude replaces the decaying peak at once; 25 is held as 20.
    left = -25.0f;
    processOne(d, left, right);
    EXPECT_EQ(d.getPeakLeft(), 20.0f);
    EXPECT_EQ(d.getHoldLeft(), 0);
}

TEST(EnhancerDynamics, PeakModeLimitsOutput)
{
    const auto loud = TestSignals::noise(11, 4096, 6.0f);
    auto limited = makeDynamics(44100.0, 4096);
    auto [l, r] = processInBlocks(limited, loud, loud, 4096);
    float maxOut = 0.0f;
    for (size_t i = 0; i < l.size(); ++i)
        maxOut = std::max({maxOut, std::fabs(l[i]), std::fabs(r[i])});
    EXPECT_EQ(maxOut, 0.999f);

    // A step to 5.0 goes through almost unreduced on its first sample unless limited.
    auto unlimited = makeDynamics();
    unlimited.setParameter(EnhancerDynamics::peakModeIndex, 0);
    float left = 5.0f;
    float right = -5.0f;
    processOne(unlimited, left, right);
    EXPECT_GT(left, 4.0f);
    EXPECT_LT(right, -4.0f);

    auto peak = makeDynamics();
    left = 5.0f;
    right = -5.0f;
    processOne(peak, left, right);
    EXPECT_EQ(left, 0.999f);
    EXPECT_EQ(right, -0.999f);
}

TEST(EnhancerDynamics, LinkedChannelsShareTheGainOfTheMeanMagnitude)
{
    // Peak mode off, so the detector sees the samples themselves; the reference sees the mean
    // magnitude on both channels.
    auto linked = makeDynamics();
    auto reference = makeDynamics();
    for (auto* d : {&linked, &reference})
    {
        d->setParameter(EnhancerDynamics::unlinkedIndex, 0);
        d->setParameter(EnhancerDynamics::peakModeIndex, 0);
    }

    const auto a = TestSignals::noise(12, 2000, 1.5f);
    const auto b = TestSignals::noise(13, 2000, 0.3f);
    for (size_t i = 0; i < a.size(); ++i)
    {
        const float previous = linked.getGainLeft();
        float left = a[i];
        float right = b[i];
        processOne(linked, left, right);

        float m = (std::fabs(a[i]) + std::fabs(b[i])) * 0.5f;
        float m2 = m;
        processOne(reference, m, m2);

        ASSERT_EQ(linked.getGainLeft(), reference.getGainLeft()) << i;
        const float applied = linked.getGainLeft() * 0.4f + previous * 0.6f;
        ASSERT_EQ(left, a[i] * applied) << i;
        ASSERT_EQ(right, b[i] * applied) << i;
        ASSERT_EQ(linked.getGainRight(), 1.0f); // the right detector does not run
    }
}

TEST(EnhancerDynamics, OutOfRangeIndexStoresNothing)
{
    auto d = makeDynamics();
    const auto before = d;
    d.setParameter(9, 123);
    d.setParameter(-1, 123);
    for (int i = 0; i < EnhancerDynamics::numParameters; ++i)
        EXPECT_EQ(d.getParameter(i), before.getParameter(i)) << i;
    EXPECT_EQ(d.getMakeupLin(), before.getMakeupLin());
    EXPECT_EQ(d.getLog2Ratio(), before.getLog2Ratio());
    EXPECT_EQ(d.getAttackCoef(), before.getAttackCoef());
}

TEST(EnhancerDynamics, ZeroSamplesDoNothing)
{
    auto d = makeDynamics();
    float left = 0.7f;
    float right = -0.7f;
    d.setNumSamples(0.0);
    d.process(&left, &right);
    EXPECT_EQ(left, 0.7f);
    EXPECT_EQ(right, -0.7f);
    EXPECT_EQ(d.getEnvelopeLeft(), 0.0f);
}

class EnhancerDynamicsBlocks : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P(EnhancerDynamicsBlocks, OutputDoesNotDependOnBlockLength)
{
    const auto [sampleRate, blockLength] = GetParam();
    // Loud enough to drive the envelopes through the near-full-scale branches and the limit.
    auto left = TestSignals::noise(21, 5000, 2.5f);
    auto right = TestSignals::sine(220.0, sampleRate, 5000, 1.2f);
    for (size_t i = 2000; i < 3000; ++i)
        left[i] *= 0.01f;

    for (int unlinked : {1, 0})
    {
        auto d = makeDynamics(sampleRate, 4096);
        d.setParameter(EnhancerDynamics::unlinkedIndex, unlinked);
        const auto whole = processInBlocks(d, left, right, 5000);
        const auto split = processInBlocks(d, left, right, blockLength);
        ASSERT_EQ(split.first, whole.first) << "unlinked " << unlinked;
        ASSERT_EQ(split.second, whole.second) << "unlinked " << unlinked;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, EnhancerDynamicsBlocks,
                         ::testing::Combine(::testing::Values(22050.0, 44100.0, 48000.0, 96000.0),
                                            ::testing::Values(1, 7, 64, 441, 4096)));

// Unlinked detectors: each channel's gain comes from its own peak and envelope only.
TEST(EnhancerDynamics, UnlinkedChannelsCompressOnlyTheLoudOne)
{
    constexpr float rawGainAtHalfScale = 0.157626f; // envelope 0.5 with the preset
    constexpr float makeup = 0.70795f;              // -3 dB, below the threshold
    constexpr int length = 20000;                   // the envelopes settle within 2000 samples

    struct Case
    {
        float left, right;
    };
    for (const Case c : {Case{0.01f, 0.5f}, Case{0.5f, 0.01f}})
    {
        SCOPED_TRACE(testing::Message() << "left " << c.left << ", right " << c.right);
        auto [left, right] = processInBlocks(makeDynamics(48000.0), TestSignals::constant(c.left, length),
                                             TestSignals::constant(c.right, length), 64);
        auto expected = [&](float in) { return in * (in > 0.1f ? rawGainAtHalfScale : makeup); };
        EXPECT_NEAR(left.back(), expected(c.left), 1e-5f);
        EXPECT_NEAR(right.back(), expected(c.right), 1e-5f);
    }
}

// A step from silence: the envelope rises as 1 - (1 - attackCoef)^n, attackCoef = T / (5 ms + T)
// for a sample period T; with peak mode off a drop falls with releaseCoef from 50 ms.
TEST(EnhancerDynamics, EnvelopeStepResponseFollowsTheAttackAndReleaseTimes)
{
    for (const double rate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        const double period = static_cast<double>(1.0f / static_cast<float>(rate));
        const double attack = period / (0.005 + period);
        const double release = period / (0.050 + period);
        constexpr int steps = 200;

        auto d = makeDynamics(rate, steps);
        d.setParameter(EnhancerDynamics::peakModeIndex, 0);
        auto high = TestSignals::constant(0.5f, steps);
        auto quiet = TestSignals::constant(0.3f, steps);
        d.process(high.data(), quiet.data());
        EXPECT_NEAR(d.getEnvelopeLeft(), 0.5 * (1.0 - std::pow(1.0 - attack, steps)), 1e-5);
        EXPECT_NEAR(d.getEnvelopeRight(), 0.3 * (1.0 - std::pow(1.0 - attack, steps)), 1e-5);

        const double leftBefore = d.getEnvelopeLeft();
        auto low = TestSignals::constant(0.1f, steps);
        auto same = TestSignals::constant(0.3f, steps);
        d.process(low.data(), same.data());
        EXPECT_NEAR(d.getEnvelopeLeft(), 0.1 + (leftBefore - 0.1) * std::pow(1.0 - release, steps), 1e-5);
    }
}

// Preparing again (at another rate) leaves nothing of what was processed before.
TEST(EnhancerDynamics, ReinitialisingAfterProcessingEqualsAFreshInstance)
{
    auto used = makeDynamics(44100.0, 256);
    {
        auto loud = TestSignals::noise(11, 256, 1.5f);
        auto quiet = TestSignals::noise(12, 256, 0.05f);
        for (int b = 0; b < 20; ++b)
            used.process(loud.data(), quiet.data());
    }
    used.setSampleRate(48000.0);
    used.initialise();
    used.loadPreset();

    const auto left = TestSignals::noise(13, 4096, 0.9f);
    const auto right = TestSignals::noise(14, 4096, 0.2f);
    const auto again = processInBlocks(used, left, right, 256);
    const auto fresh = processInBlocks(makeDynamics(48000.0, 256), left, right, 256);
    EXPECT_EQ(again.first, fresh.first);
    EXPECT_EQ(again.second, fresh.second);
}

// The frame loop (both channels in lanes, the gains four at a time) against the per-sample
// code, bit for bit: with and without a soft knee, and loud enough for the envelopes to spend
// time in the adaptive range near full scale and above it, quiet enough to fall below it.
TEST(EnhancerDynamics, FrameLoopGivesThePerSampleCodesBits)
{
    auto left = TestSignals::noise(31, 3000, 1.6f);
    auto right = TestSignals::sine(150.0, 48000.0, 3000, 0.95f);
    for (size_t i = 1200; i < 1900; ++i)
    {
        left[i] *= 0.02f;
        right[i] *= 0.3f;
    }
    // Both channels above full scale for a while.
    for (size_t i = 2200; i < 2800; ++i)
        right[i] *= 1.5f;
    for (const int knee : {0, 10, 30})
        for (const int blockLength : {1, 63, 64, 441})
        {
            auto d = makeDynamics(48000.0, 4096);
            d.setParameter(EnhancerDynamics::kneeIndex, knee);
            FastPaths::enabled = false;
            const auto reference = processInBlocks(d, left, right, blockLength);
            FastPaths::enabled = true;
            const auto frames = processInBlocks(d, left, right, blockLength);
            ASSERT_EQ(0,
                      std::memcmp(frames.first.data(), reference.first.data(), left.size() * sizeof(float)))
                << "knee " << knee << ", block " << blockLength;
            ASSERT_EQ(
                0, std::memcmp(frames.second.data(), reference.second.data(), right.size() * sizeof(float)))
                << "knee " << knee << ", block " << blockLength;
        }
}
