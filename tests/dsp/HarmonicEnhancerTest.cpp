/*
 * Pins down how HarmonicEnhancer turns harmonic amplitudes into a waveshaping polynomial and how
 * its stereo chain applies it. The coefficient tests compare against hand-worked cases and a
 * Chebyshev table, and the signal tests compare shaping with sums of cosines and block processing
 * with a chain assembled from separate filters and dynamics. Processing works in place and carries
 * filter and envelope state from call to call, so the tests build their own instances and keep
 * copies of the input. The rest covers control offsets, zero-length blocks, buffer capacity and
 * calls made before prepare.
 */
#include <gtest/gtest.h>

#include "HarmonicEnhancer.h"
#include "support/TestSignals.h"

#include <array>
#include <cmath>
#include <vector>

using OrkelundDSP::AnalogFilter;

namespace
{
using Amplitudes = std::array<float, HarmonicEnhancer::numHarmonics>;
using Polynomial = HarmonicEnhancer::Polynomial;

// Index 0 is the fundamental, so this stands for T1 - T3 + T5 - T7 + T9. The magnitudes add up to
// 5, which scales each term to 0.2.
const Amplitudes circuitAmplitudes{1.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};

// The block size governs the buffers and the sample count governs how much a process call handles,
// so a test that changes the length has to set both.
HarmonicEnhancer makeEnhancer(const Amplitudes& amplitudes = circuitAmplitudes, int blockLength = 64,
                              double sampleRate = 44100.0)
{
    HarmonicEnhancer e;
    e.setSampleRate(sampleRate);
    e.setBlockSize(blockLength);
    e.setNumSamples(static_cast<double>(blockLength));
    e.prepare(amplitudes.data(), 20.0f, 20000.0f, 1.0f);
    return e;
}

// Power series of T_k from the recurrence T_{k+1} = 2x T_k - T_{k-1}, in double.
std::array<std::array<double, 11>, 11> chebyshevTable()
{
    std::array<std::array<double, 11>, 11> t{};
    t[0][0] = 1.0;
    t[1][1] = 1.0;
    // Each row needs the two before it, which is why rows 0 and 1 are seeded by hand. For T2 the
    // constant is 0 - 1 = -1 and the square term 2 * 1 - 0 = 2, giving 2x^2 - 1.
    for (size_t k = 1; k + 1 < t.size(); ++k)
        for (size_t j = 0; j < 11; ++j)
            t[k + 1][j] = (j > 0 ? 2.0 * t[k][j - 1] : 0.0) - t[k - 1][j];
    return t;
}

void expectPolynomial(const Polynomial& actual, const std::array<double, 11>& expected)
{
    // The tolerance is relative above 1 and absolute below: 128 may be off by 1.28e-4, a zero by
    // 1e-6.
    for (size_t j = 0; j < expected.size(); ++j)
        EXPECT_NEAR(actual[j], expected[j], 1e-6 * std::max(1.0, std::fabs(expected[j]))) << "c" << j;
}
} // namespace

struct PolynomialCase
{
    const char* name;
    Amplitudes amplitudes;
    std::array<double, 11> coefficients;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PolynomialCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const PolynomialCase& c, std::ostream* os)
{
    *os << c.name;
}

class HarmonicEnhancerPolynomial : public ::testing::TestWithParam<PolynomialCase>
{
};

TEST_P(HarmonicEnhancerPolynomial, CoefficientsFromAmplitudes)
{
    const auto& p = GetParam();
    const auto e = makeEnhancer(p.amplitudes);
    expectPolynomial(e.getCoefficients(), p.coefficients);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HarmonicEnhancerPolynomial,
    ::testing::Values(PolynomialCase{"zero", {}, {}}, PolynomialCase{"halfFundamental", {0.5f}, {0.0, 0.5}},
                      PolynomialCase{"scaledFundamental", {2.0f}, {0.0, 1.0}},
                      PolynomialCase{"secondHarmonic", {0.0f, 1.0f}, {-1.0, 0.0, 2.0}},
                      PolynomialCase{"scaledPair", {0.75f, -0.75f}, {0.5, 0.5, -1.0}},
                      PolynomialCase{"circuit",
                                     circuitAmplitudes,
                                     {0.0, 5.0, 0.0, -40.0, 0.0, 112.0, 0.0, -128.0, 0.0, 51.2, 0.0}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(HarmonicEnhancer, ChebyshevConversionMatchesRecurrenceForEveryDegree)
{
    const auto table = chebyshevTable();
    for (size_t k = 0; k < 11; ++k)
    {
        // A unit vector picks out one T_k at a time. This also reaches T0, which no amplitude can,
        // since amplitude 0 belongs to T1.
        Polynomial unit{};
        unit[k] = 1.0f;
        SCOPED_TRACE(k);
        expectPolynomial(HarmonicEnhancer::chebyshevToPowerSeries(unit), table[k]);
    }
}

TEST(HarmonicEnhancer, FullScaleCosineBecomesItsHarmonics)
{
    // The magnitudes add up to 0.9, below 1, so they are not scaled and can go straight into the
    // expected sum.
    const Amplitudes amplitudes{0.3f, -0.2f, 0.1f, 0.05f, 0.0f, 0.1f, 0.0f, -0.05f, 0.0f, 0.1f};
    const auto e = makeEnhancer(amplitudes);
    // With x = cos(theta), T_k(x) equals cos(k * theta), so the shaped value must be the plain sum
    // of harmonics.
    for (double theta = 0.0; theta < 3.2; theta += 0.1)
    {
        double expected = 0.0;
        for (size_t k = 0; k < amplitudes.size(); ++k)
            expected += amplitudes[k] * std::cos(static_cast<double>(k + 1) * theta);
        EXPECT_NEAR(e.shape(static_cast<float>(std::cos(theta))), expected, 2e-5) << theta;
    }

    const auto circuit = makeEnhancer();
    // Coefficients up to 128 cancel to 0.2 here, so float Horner keeps only about 1e-4.
    EXPECT_NEAR(circuit.shape(1.0f), 0.2f, 1e-4);
    EXPECT_EQ(circuit.shape(0.0f), 0.0f);
}

TEST(HarmonicEnhancer, MixAndHighPassFollowTheirBases)
{
    // The mix reads 2 + 2 * value, and a second call replaces the first: 0.5 gives 3, then 0.25
    // gives 2.5. The high-pass control is an offset in Hz on the base of 20.
    auto e = makeEnhancer();
    EXPECT_EQ(e.getMix(), 2.0f);
    e.setMix(0.5f);
    EXPECT_EQ(e.getMix(), 3.0f);
    e.setMix(0.25f);
    EXPECT_EQ(e.getMix(), 2.5f);
    e.setHighPass(250.0f);
    EXPECT_EQ(e.getHighPassLeft().getCutoff(), 270.0f);
    EXPECT_EQ(e.getHighPassRight().getCutoff(), 270.0f);
    // The first cut-off move after prepare does not crossfade.
    EXPECT_FALSE(e.getHighPassLeft().isCrossfadePending());
}

TEST(HarmonicEnhancer, ProcessIsHighPassDynamicsPolynomialLowPassMixedBack)
{
    constexpr int n = 512;
    auto e = makeEnhancer(circuitAmplitudes, n);
    e.setMix(0.5f);

    // The same chain built from the parts.
    AnalogFilter hp[2];
    AnalogFilter lp[2];
    for (int c = 0; c < 2; ++c)
    {
        for (auto* f : {&hp[c], &lp[c]})
        {
            f->setSampleRate(44100.0);
            f->setBlockSize(n);
            f->setNumSamples(n);
        }
        hp[c].prepare(AnalogFilter::highPass, 20.0f, 1.0f);
        lp[c].prepare(AnalogFilter::lowPass, 20000.0f, 1.0f);
    }
    EnhancerDynamics dynamics;
    dynamics.setSampleRate(44100.0);
    dynamics.setBlockSize(n);
    dynamics.setNumSamples(n);
    dynamics.initialise();
    dynamics.loadPreset();

    // Consecutive blocks show that state crosses block boundaries in the same way in both chains.
    for (int block = 0; block < 4; ++block)
    {
        auto left = TestSignals::noise(static_cast<std::uint32_t>(30 + block), n, 1.3f);
        auto right = TestSignals::sine(500.0, 44100.0, n, 0.9f);
        auto wl = left;
        auto wr = right;
        hp[0].processBlock(wl.data());
        hp[1].processBlock(wr.data());
        dynamics.process(wl.data(), wr.data());
        for (int i = 0; i < n; ++i)
        {
            wl[static_cast<size_t>(i)] = e.shape(wl[static_cast<size_t>(i)]);
            wr[static_cast<size_t>(i)] = e.shape(wr[static_cast<size_t>(i)]);
        }
        lp[0].processBlock(wl.data());
        lp[1].processBlock(wr.data());
        std::vector<float> expectedLeft(left.size());
        std::vector<float> expectedRight(right.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            // The 3 is the mix that setMix(0.5) gives. The comparison below is exact, so the order
            // of the float operations matters too.
            expectedLeft[i] = wl[i] * 3.0f + left[i];
            expectedRight[i] = wr[i] * 3.0f + right[i];
        }

        e.process(left.data(), right.data());
        ASSERT_EQ(left, expectedLeft) << "block " << block;
        ASSERT_EQ(right, expectedRight) << "block " << block;
    }
}

TEST(HarmonicEnhancer, ZeroAmplitudesAddNothing)
{
    auto e = makeEnhancer(Amplitudes{}, 256);
    auto left = TestSignals::noise(40, 256, 0.8f);
    auto right = TestSignals::noise(41, 256, 0.8f);
    const auto inLeft = left;
    const auto inRight = right;
    e.process(left.data(), right.data());
    for (size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_NEAR(left[i], inLeft[i], 1e-12);
        EXPECT_NEAR(right[i], inRight[i], 1e-12);
    }
}

TEST(HarmonicEnhancer, SecondHarmonicShapesSilenceToMinusOne)
{
    auto e = makeEnhancer(Amplitudes{0.0f, 1.0f}, 441);
    // T2(0) = 2 * 0 - 1 = -1, so this polynomial puts a constant offset even on silence.
    EXPECT_EQ(e.shape(0.0f), -1.0f);
    std::vector<float> left(441, 0.0f);
    std::vector<float> right(441, 0.0f);
    for (int block = 0; block < 20; ++block)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        e.process(left.data(), right.data());
    }
    // The low-passed -1, times the mix of 2.
    EXPECT_NEAR(left.back(), -2.0f, 1e-5);
    EXPECT_NEAR(right.back(), -2.0f, 1e-5);
}

TEST(HarmonicEnhancer, ZeroSamplesLeaveInputAndState)
{
    auto e = makeEnhancer();
    auto left = TestSignals::noise(50, 64, 1.0f);
    auto right = TestSignals::noise(51, 64, 1.0f);
    e.process(left.data(), right.data());
    // A copy, so the next process call cannot change the value compared against.
    const auto hpState = e.getHighPassLeft().getState();
    const float envelope = e.getDynamics().getEnvelopeLeft();

    std::vector<float> block{0.5f, -0.5f};
    auto other = block;
    e.setNumSamples(0.0);
    e.process(block.data(), other.data());
    EXPECT_EQ(block, (std::vector<float>{0.5f, -0.5f}));
    EXPECT_EQ(other, (std::vector<float>{0.5f, -0.5f}));
    EXPECT_EQ(e.getHighPassLeft().getState().y1, hpState.y1);
    EXPECT_EQ(e.getDynamics().getEnvelopeLeft(), envelope);
}

TEST(HarmonicEnhancer, WorkBuffersGrowButNeverShrink)
{
    auto e = makeEnhancer(circuitAmplitudes, 64);
    EXPECT_EQ(e.getWorkCapacity(), 64u);
    e.setBlockSize(256);
    EXPECT_EQ(e.getWorkCapacity(), 256u);
    EXPECT_EQ(e.getHighPassLeft().getBlockSize(), 256);
    EXPECT_EQ(e.getDynamics().getBlockSize(), 256);
    e.setBlockSize(32);
    e.setNumSamples(32.0);
    EXPECT_EQ(e.getWorkCapacity(), 256u);
    e.prepare(circuitAmplitudes.data(), 20.0f, 20000.0f, 1.0f);
    EXPECT_EQ(e.getWorkCapacity(), 256u);

    // A longer block after the growth is processed whole.
    e.setBlockSize(300);
    e.setNumSamples(300.0);
    std::vector<float> left(300, 0.25f);
    std::vector<float> right(300, 0.25f);
    e.process(left.data(), right.data());
    // A changed last sample shows that processing went beyond the earlier capacity of 256.
    EXPECT_NE(left[299], 0.25f);
}

TEST(HarmonicEnhancer, SettersBeforePrepareAreSafe)
{
    HarmonicEnhancer e;
    e.setHighPass(250.0f);
    e.setMix(0.5f);
    e.setSampleRate(48000.0);
    EXPECT_EQ(e.getMix(), 3.0f);
    EXPECT_EQ(e.getHighPassLeft().getCutoff(), 270.0f);
}
