/*
 * Checks a second-order low-pass and high-pass filter: its coefficients, its cut-off limit near
 * Nyquist, and the one-block crossfade after large cut-off jumps. makeFilter prepares a filter and
 * run sends one block through it, with the filter's history carrying over between runs. prepare
 * leaves a flag that swallows the next jump, so most crossfade tests call consumeSkip first. A
 * jump only marks a crossfade as pending; the next processed block performs it and clears the
 * mark.
 */
#include <gtest/gtest.h>

#include "AnalogFilter.h"
#include "support/TestSignals.h"

#include <cmath>
#include <vector>

using OrkelundDSP::AnalogFilter;

namespace
{
AnalogFilter makeFilter(std::uint8_t type, float cutoff, double sampleRate = 44100.0, int blockLength = 64)
{
    AnalogFilter f;
    f.setSampleRate(sampleRate);
    f.setBlockSize(blockLength);
    f.setNumSamples(static_cast<double>(blockLength));
    f.prepare(type, cutoff, 1.0f);
    return f;
}

// The block is taken by value, so the caller's input stays intact for comparison, while the filter
// is taken by reference and keeps its history.
std::vector<float> run(AnalogFilter& f, std::vector<float> block)
{
    f.setBlockSize(static_cast<int>(block.size()));
    f.setNumSamples(static_cast<double>(block.size()));
    f.processBlock(block.data());
    return block;
}

// Takes the filter out of its post-prepare state without moving the cut-off.
void consumeSkip(AnalogFilter& f)
{
    // Setting the present cut-off again is a ratio of 1, too small for a crossfade, yet it uses up
    // the skip flag. A failed ASSERT here leaves only this helper; the calling test goes on.
    f.setFrequency(f.getCutoff());
    ASSERT_FALSE(f.isSkippingNextCrossfade());
    ASSERT_FALSE(f.isCrossfadePending());
}
} // namespace

TEST(AnalogFilter, CoefficientsAt1kHz)
{
    // The feedback terms are added, not subtracted: y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2. At
    // DC the gain is 1, since 4 * b0 and 1 - a1 - a2 are both about 0.01892.
    const auto lp = makeFilter(AnalogFilter::lowPass, 1000.0f).getCoefficients();
    EXPECT_NEAR(lp.b0, 0.0047304f, 1e-7);
    EXPECT_FLOAT_EQ(lp.b2, lp.b0);
    EXPECT_NEAR(lp.b1, 0.0094609f, 1e-7);
    EXPECT_NEAR(lp.a1, 1.8484969f, 1e-6);
    EXPECT_NEAR(lp.a2, -0.8674186f, 1e-6);

    const auto hp = makeFilter(AnalogFilter::highPass, 1000.0f).getCoefficients();
    EXPECT_NEAR(hp.b0, 0.9289789f, 1e-6);
    EXPECT_FLOAT_EQ(hp.b2, hp.b0);
    EXPECT_NEAR(hp.b1, -1.8579578f, 1e-6);
    EXPECT_FLOAT_EQ(hp.a1, lp.a1);
    EXPECT_FLOAT_EQ(hp.a2, lp.a2);
}

TEST(AnalogFilter, LowPassImpulseResponse)
{
    auto f = makeFilter(AnalogFilter::lowPass, 1000.0f);
    std::vector<float> impulse(8, 0.0f);
    impulse[0] = 1.0f;
    const auto out = run(f, impulse);
    EXPECT_NEAR(out[0], 0.0047304f, 1e-7);
    // b1 + a1 * b0 = 0.0094609 + 1.8484969 * 0.0047304. The sample after it is b2 + a1 * out[1] +
    // a2 * out[0].
    EXPECT_NEAR(out[1], 0.0182050f, 1e-7);
    EXPECT_NEAR(out[2], 0.0342791f, 1e-7);
}

struct LimitCase
{
    double sampleRate;
    float cutoff;
    bool above;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.cutoff << " Hz at " << c.sampleRate;
}

class AnalogFilterLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(AnalogFilterLimit, AboveTheLimitLowPassPassesAndHighPassSilences)
{
    const auto p = GetParam();
    const auto noise = TestSignals::noise(7, 256, 0.5f);

    auto lp = makeFilter(AnalogFilter::lowPass, p.cutoff, p.sampleRate, 256);
    auto hp = makeFilter(AnalogFilter::highPass, p.cutoff, p.sampleRate, 256);
    EXPECT_EQ(lp.isAboveNyquist(), p.above);
    EXPECT_EQ(hp.isAboveNyquist(), p.above);
    // The above-limit flip in prepare fades in from the zeroed filter; start from the plain path.
    lp.reset();
    hp.reset();

    const auto lpOut = run(lp, noise);
    const auto hpOut = run(hp, noise);
    if (p.above)
    {
        for (size_t i = 0; i < noise.size(); ++i)
        {
            ASSERT_EQ(lpOut[i], noise[i]) << i;
            ASSERT_EQ(hpOut[i], 0.0f) << i;
        }
    }
    else
    {
        EXPECT_NE(lpOut, noise);
        EXPECT_NE(lp.getCoefficients().a1, 0.0f);
        EXPECT_NE(hp.getCoefficients().b0, 0.0f);
    }
}

// The pairs straddle the limit by 1 Hz: half of 44100 less 500 is 21550, which still filters, and
// 21551 does not.
INSTANTIATE_TEST_SUITE_P(Limits, AnalogFilterLimit,
                         ::testing::Values(LimitCase{44100.0, 21550.0f, false},
                                           LimitCase{44100.0, 21551.0f, true},
                                           LimitCase{48000.0, 23500.0f, false},
                                           LimitCase{48000.0, 23501.0f, true},
                                           LimitCase{44100.0, 22000.0f, true}));

TEST(AnalogFilter, LimitValues)
{
    EXPECT_EQ(AnalogFilter::limitFor(44100), 21550.0);
    EXPECT_EQ(AnalogFilter::limitFor(48000), 23500.0);
    // An odd rate is halved in whole numbers: 44101 / 2 gives 22050, and less 500 that is 21550,
    // not 21550.5.
    EXPECT_EQ(AnalogFilter::limitFor(44101), 21550.0);
}

struct JumpCase
{
    float from;
    float to;
    bool crossfades;
};

void PrintTo(const JumpCase& c, std::ostream* os)
{
    *os << c.from << " -> " << c.to << " Hz";
}

class AnalogFilterJump : public ::testing::TestWithParam<JumpCase>
{
};

TEST_P(AnalogFilterJump, CrossfadesOnlyOnJumpsAboveFactorThree)
{
    const auto p = GetParam();
    auto f = makeFilter(AnalogFilter::lowPass, p.from);
    consumeSkip(f);
    const auto before = f.getCoefficients();
    f.setFrequency(p.to);
    EXPECT_EQ(f.isCrossfadePending(), p.crossfades);
    EXPECT_EQ(f.getCutoff(), p.to);
    if (p.crossfades)
    {
        EXPECT_EQ(f.getSnapshotCoefficients().b0, before.b0);
        EXPECT_EQ(f.getSnapshotCoefficients().a1, before.a1);
    }
}

// A ratio of exactly 3 does not crossfade. Going down, 1000 / 333 = 3.003 does and 1000 / 334 =
// 2.994 does not. 21551 / 20000 is only 1.08, but it crosses the limit of 21550.
INSTANTIATE_TEST_SUITE_P(Jumps, AnalogFilterJump,
                         ::testing::Values(JumpCase{1000.0f, 3000.0f, false},
                                           JumpCase{1000.0f, 3001.0f, true}, JumpCase{1000.0f, 333.0f, true},
                                           JumpCase{1000.0f, 334.0f, false},
                                           JumpCase{1000.0f, 1500.0f, false},
                                           // crossing the limit without a big ratio
                                           JumpCase{20000.0f, 21551.0f, true}));

TEST(AnalogFilter, CrossingTheLimitDownwardsCrossfades)
{
    auto f = makeFilter(AnalogFilter::lowPass, 20000.0f);
    consumeSkip(f);
    f.setFrequency(21551.0f);
    ASSERT_TRUE(f.isCrossfadePending());
    // This block performs the first crossfade and clears the mark, so the next check sees only the
    // downward crossing.
    run(f, std::vector<float>(64, 0.5f));
    f.setFrequency(21000.0f);
    EXPECT_TRUE(f.isCrossfadePending());
    f.setFrequency(20000.0f);
    EXPECT_TRUE(f.isCrossfadePending()); // stays pending until the next block
}

TEST(AnalogFilter, FirstJumpAfterPrepareDoesNotCrossfade)
{
    auto f = makeFilter(AnalogFilter::lowPass, 1000.0f);
    EXPECT_TRUE(f.isSkippingNextCrossfade());
    // A factor of 5 would crossfade without the skip flag. This jump uses the flag up, so the next
    // one, a factor of 10, does crossfade.
    f.setFrequency(5000.0f);
    EXPECT_FALSE(f.isCrossfadePending());
    EXPECT_FALSE(f.isSkippingNextCrossfade());
    f.setFrequency(500.0f);
    EXPECT_TRUE(f.isCrossfadePending());
}

TEST(AnalogFilter, PrepareAboveLimitFadesInFromSilence)
{
    auto f = makeFilter(AnalogFilter::lowPass, 22000.0f, 44100.0, 4);
    EXPECT_TRUE(f.isCrossfadePending());
    const auto first = run(f, {1.0f, 1.0f, 1.0f, 1.0f});
    // The weight is i / 4 and the old side is silent, so an input of ones shows the weights
    // themselves. Full weight comes only with the next block.
    EXPECT_EQ(first, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_FALSE(f.isCrossfadePending());
    const std::vector<float> input{0.3f, -0.7f, 1.0f, 0.1f};
    EXPECT_EQ(run(f, input), input);
}

TEST(AnalogFilter, CrossfadeWeightsAcrossOneBlock)
{
    // Old path: the 1000 Hz low-pass carrying on from its state at the jump; new path: the
    // above-limit pass-through, so the expected block can be built exactly.
    constexpr int n = 64;
    auto f = makeFilter(AnalogFilter::lowPass, 1000.0f, 44100.0, n);
    consumeSkip(f);
    run(f, TestSignals::noise(3, n, 0.8f));

    // Copied before the jump, so it holds the old coefficients and the same history and yields the
    // old path on its own.
    auto old = f;
    f.setFrequency(30000.0f);
    ASSERT_TRUE(f.isCrossfadePending());

    const auto input = TestSignals::noise(4, n, 0.8f);
    const auto oldOut = run(old, input);
    const auto out = run(f, input);
    for (int i = 0; i < n; ++i)
    {
        // t runs from 0 to 63/64, so the first sample is purely old and the last still holds 1/64
        // of the old path.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const auto k = static_cast<size_t>(i);
        ASSERT_EQ(out[k], (1.0f - t) * oldOut[k] + t * input[k]) << i;
    }
    EXPECT_EQ(out[0], oldOut[0]);
    EXPECT_EQ(run(f, input), input); // next block: new coefficients only
}

TEST(AnalogFilter, LastOfSeveralJumpsSetsTheSnapshot)
{
    auto f = makeFilter(AnalogFilter::lowPass, 1000.0f);
    consumeSkip(f);
    f.setFrequency(5000.0f);
    const auto at5k = f.getCoefficients();
    // No block runs between the two jumps, so the second replaces the snapshot: the fade will
    // start from the 5000 Hz design, not the 1000 Hz one.
    f.setFrequency(100.0f);
    EXPECT_TRUE(f.isCrossfadePending());
    EXPECT_EQ(f.getSnapshotCoefficients().b0, at5k.b0);
    EXPECT_EQ(f.getSnapshotCoefficients().a2, at5k.a2);
}

TEST(AnalogFilter, ResetCancelsPendingCrossfade)
{
    auto f = makeFilter(AnalogFilter::lowPass, 1000.0f);
    consumeSkip(f);
    run(f, TestSignals::noise(5, 64, 0.9f));
    f.setFrequency(5000.0f);
    ASSERT_TRUE(f.isCrossfadePending());
    // reset drops the history and the pending fade but keeps the 5000 Hz cut-off, so the output
    // must equal that of a filter prepared at 5000 Hz.
    f.reset();
    EXPECT_FALSE(f.isCrossfadePending());

    auto fresh = makeFilter(AnalogFilter::lowPass, 5000.0f);
    const auto input = TestSignals::noise(6, 64, 0.9f);
    EXPECT_EQ(run(f, input), run(fresh, input));
}

TEST(AnalogFilter, CutoffFloorAndNegativeQ)
{
    auto f = makeFilter(AnalogFilter::lowPass, 1000.0f);
    f.setFrequency(0.05f);
    EXPECT_EQ(f.getCutoff(), 0.1f);
    f.setQ(-1.0f);
    EXPECT_EQ(f.getQ(), 0.0f);

    auto g = makeFilter(AnalogFilter::highPass, 1000.0f);
    const auto before = g.getCoefficients();
    g.setGainDb(6.0f);
    EXPECT_NEAR(g.getGain(), 1.9952623f, 1e-6);
    EXPECT_EQ(g.getCoefficients().b0, before.b0); // gain is not part of these designs
}

TEST(AnalogFilter, ZeroSamplesLeavesBufferAndState)
{
    auto f = makeFilter(AnalogFilter::lowPass, 1000.0f);
    run(f, TestSignals::noise(8, 32, 0.5f));
    const auto state = f.getState();
    std::vector<float> block{0.25f, 0.5f};
    // The sample count governs processing, not the block size, which is still 32 from run while
    // this buffer holds two samples.
    f.setNumSamples(0.0);
    f.processBlock(block.data());
    EXPECT_EQ(block, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(f.getState().y1, state.y1);
    EXPECT_EQ(f.getState().x1, state.x1);
}

TEST(AnalogFilter, ScratchGrowsButNeverShrinks)
{
    AnalogFilter f;
    f.setSampleRate(44100.0);
    f.setBlockSize(512);
    f.setNumSamples(512.0);
    f.prepare(AnalogFilter::lowPass, 1000.0f, 1.0f);
    EXPECT_EQ(f.getScratchCapacity(), 512u);
    f.setBlockSize(64);
    f.setNumSamples(64.0);
    EXPECT_EQ(f.getScratchCapacity(), 512u);
    // Growth happens in setBlockSize itself, with no second prepare.
    f.setBlockSize(1024);
    EXPECT_EQ(f.getScratchCapacity(), 1024u);
}

TEST(AnalogFilter, SettersBeforePrepareAreSafe)
{
    AnalogFilter f;
    f.setFrequency(5020.0f);
    f.setQ(1.0f);
    f.setGainDb(0.0f);
    f.setSampleRate(48000.0);
    EXPECT_EQ(f.getSampleRateInt(), 48000);
    EXPECT_TRUE(std::isfinite(f.getCoefficients().b0));
}

class AnalogFilterSilence : public ::testing::TestWithParam<int>
{
};

TEST_P(AnalogFilterSilence, SettlesAboveTheDenormalRange)
{
    auto f = makeFilter(static_cast<std::uint8_t>(GetParam()), 1000.0f, 44100.0, 441);
    run(f, TestSignals::noise(9, 441, 10.0f));
    std::vector<float> out;
    for (int block = 0; block < 1000; ++block) // 10 s of silence
    {
        out = run(f, std::vector<float>(441, 0.0f));
        for (float y : out)
            ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL);
    }
    // The output does not decay to zero but rests near 5.2e-17, far above 1.18e-38, where
    // subnormal floats begin.
    EXPECT_NEAR(out.back(), 5.2e-17f, 0.1e-17f);
    const auto s = f.getState();
    for (float v : {s.x1, s.x2, s.y1, s.y2})
        EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL);
}

INSTANTIATE_TEST_SUITE_P(Types, AnalogFilterSilence, ::testing::Values(2, 3));
