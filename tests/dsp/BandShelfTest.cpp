/*
 * Checks a Butterworth band-shelf design against its closed-form response, then the smoothed
 * filter that runs it. The first half turns shelfParams into a cascade of biquads with design and
 * measures it with responseDb. The second half drives SmoothedFilterDesign: the first setParams is
 * in force at once, and a later one starts a glide of transition samples that moves only while
 * process runs. Glide checks compare doubles exactly, so lerp must round just as the filter does.
 */
#include "dspfilters/DspFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

Dsp::Params shelfParams(double sampleRate, double order, double centre, double bandwidth, double gainDb)
{
    Dsp::Params p;
    p[Dsp::paramSampleRate] = sampleRate;
    p[Dsp::paramOrder] = order;
    p[Dsp::paramFrequency] = centre;
    p[Dsp::paramBandwidthHz] = bandwidth;
    p[Dsp::paramGainDb] = gainDb;
    return p;
}

// Copies the stages out because the design object dies with this call. MaxOrder is the capacity;
// the order in p decides how many stages a real shelf has, one per order.
template <int MaxOrder> std::vector<Dsp::Biquad> design(const Dsp::Params& p)
{
    Dsp::Butterworth::Design::BandShelf<MaxOrder> d;
    d.setParams(p);
    std::vector<Dsp::Biquad> stages;
    for (int s = 0; s < d.getNumStages(); ++s)
        stages.push_back(d.getStage(s));
    return stages;
}

template <class Design> std::vector<Dsp::Biquad> stagesOf(const Design& d)
{
    std::vector<Dsp::Biquad> stages;
    for (int s = 0; s < d.getNumStages(); ++s)
        stages.push_back(d.getStage(s));
    return stages;
}

// Compares exactly, without tolerance. A NaN coefficient makes two sets differ even when both hold
// it, since NaN is unequal to itself.
bool sameCoefficients(const std::vector<Dsp::Biquad>& a, const std::vector<Dsp::Biquad>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].b0 != b[i].b0 || a[i].b1 != b[i].b1 || a[i].b2 != b[i].b2 || a[i].a1 != b[i].a1 ||
            a[i].a2 != b[i].a2)
            return false;
    return true;
}

double responseDb(const std::vector<Dsp::Biquad>& stages, double hz, double sampleRate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * hz / sampleRate); // z^-1
    // Stages run in series, so their responses multiply. The recursion subtracts its feedback
    // terms, which puts 1 + a1 z^-1 + a2 z^-2 in the denominator.
    std::complex<double> h = 1.0;
    for (const auto& s : stages)
        h *= (s.b0 + z1 * (s.b1 + z1 * s.b2)) / (1.0 + z1 * (s.a1 + z1 * s.a2));
    return 20.0 * std::log10(std::abs(h));
}

// The Butterworth low-shelf prototype |H(jW)|^2 = (g + W^2N) / (1/g + W^2N), g the linear gain,
// seen through the band-pass transform W = (w^2 - w1 w2) / (w (w2 - w1)) and the bilinear
// warping w = tan(pi f / fs), with w1 and w2 the warped band edges.
double analyticDb(double sampleRate, int order, double lowEdge, double highEdge, double gainDb, double hz)
{
    const double w = std::tan(pi * hz / sampleRate);
    const double w1 = std::tan(pi * lowEdge / sampleRate);
    const double w2 = std::tan(pi * highEdge / sampleRate);
    // At a band edge this is -1 or 1, at the peak 0, and far from the band it grows without limit.
    // hz = 0 would divide by zero, so DC has to be checked without this function.
    const double bandW = (w * w - w1 * w2) / (w * (w2 - w1));
    const double g = std::pow(10.0, gainDb / 20.0);
    const double p = std::pow(bandW * bandW, order);
    // At 20 dB, g = 10: an edge has p = 1 and gives 11 / 1.1 = 10, so 10 dB, half the gain; the
    // peak has p = 0 and gives 10 / 0.1 = 100, so 20 dB.
    return 10.0 * std::log10((g + p) / (1.0 / g + p));
}

// Largest magnitude among the roots of z^2 + a1 z + a2 over the cascade; below 1 the filter is
// stable. The square root is complex because a conjugate pole pair has a negative discriminant.
double maxPoleRadius(const std::vector<Dsp::Biquad>& stages)
{
    double r = 0.0;
    for (const auto& s : stages)
    {
        const std::complex<double> d = std::sqrt(std::complex<double>(s.a1 * s.a1 - 4.0 * s.a2, 0.0));
        r = std::max({r, std::abs((-s.a1 + d) * 0.5), std::abs((-s.a1 - d) * 0.5)});
    }
    return r;
}

// Frequency whose warped value is the geometric mean of the warped edges: the full gain.
double peakHz(double sampleRate, const Dsp::Butterworth::BandEdges& e)
{
    const double w = std::sqrt(std::tan(pi * e.low / sampleRate) * std::tan(pi * e.high / sampleRate));
    return std::atan(w) * sampleRate / pi;
}

struct ShelfCase
{
    // Becomes part of the test name, so it may hold letters, digits and underscores only, and no
    // two cases may share it.
    std::string name;
    double sampleRate;
    int order;
    double centre;
    double bandwidth;
    double gainDb;
};

// Builds 57 cases: five shelves at three rates and three gains, then twelve written by hand. The
// name holds the gain times 100 to keep the decimal point out, so 5.75 becomes 575.
std::vector<ShelfCase> shelfCases()
{
    struct Shelf
    {
        const char* name;
        double centre, bandwidth;
    };
    const Shelf shelves[] = {{"lowMin", 130.0, 242.0},
                             {"lowMax", 342.0, 242.0},
                             {"mid", 1042.0, 1042.0},
                             {"highMin", 7542.0, 9942.0},
                             {"highMax", 12042.0, 9942.0}};
    std::vector<ShelfCase> cases;
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (const auto& s : shelves)
            for (double gain : {1.0, 5.75, 20.0})
                cases.push_back({std::string(s.name) + "_" + std::to_string(static_cast<int>(rate)) + "_" +
                                     std::to_string(static_cast<int>(gain * 100.0)),
                                 rate, 1, s.centre, s.bandwidth, gain});
    // Extremes: the high shelf's upper edge beyond Nyquist, a low rate, the low shelf's
    // lower edge below 0 (the centre a NaN control gives), and the general design's orders.
    cases.push_back({"highMax_22050_clamped", 22050.0, 1, 12042.0, 9942.0, 20.0});
    cases.push_back({"highMin_22050_clamped", 22050.0, 1, 7542.0, 9942.0, 1.0});
    cases.push_back({"highMin_16000_clamped", 16000.0, 1, 7542.0, 9942.0, 20.0});
    cases.push_back({"low_8000", 8000.0, 1, 342.0, 242.0, 20.0});
    cases.push_back({"lowCentre0_44100_clamped", 44100.0, 1, 0.0, 242.0, 20.0});
    cases.push_back({"highCentre0_44100_clamped", 44100.0, 1, 0.0, 9942.0, 10.0});
    cases.push_back({"cut_48000", 48000.0, 1, 1042.0, 1042.0, -12.0});
    cases.push_back({"order2_low_44100", 44100.0, 2, 130.0, 242.0, 20.0});
    cases.push_back({"order2_mid_96000", 96000.0, 2, 1042.0, 1042.0, 5.0});
    cases.push_back({"order3_high_48000", 48000.0, 3, 12042.0, 9942.0, 12.0});
    cases.push_back({"order4_mid_44100", 44100.0, 4, 1042.0, 1042.0, 20.0});
    cases.push_back({"order3_high_22050_clamped", 22050.0, 3, 12042.0, 9942.0, 20.0});
    return cases;
}

class BandShelfDesign : public ::testing::TestWithParam<ShelfCase>
{
};

TEST_P(BandShelfDesign, MatchesAnalyticResponseAndInvariants)
{
    const ShelfCase& c = GetParam();
    const auto stages = design<4>(shelfParams(c.sampleRate, c.order, c.centre, c.bandwidth, c.gainDb));
    ASSERT_EQ(static_cast<int>(stages.size()), c.order);
    // The expected curve uses the clamped edges, since clamping moves the peak and the half-gain
    // points.
    const auto edges = Dsp::Butterworth::bandShelfEdges(c.sampleRate, c.centre, c.bandwidth);
    const double nyquist = c.sampleRate * 0.5;

    // 48 log-spaced frequencies from 5 Hz to just below Nyquist, plus the edges and the peak.
    std::vector<double> freqs;
    // i / 47 runs from 0 to 1, so the first point is 5 Hz and the last is 0.9995 of Nyquist.
    for (int i = 0; i < 48; ++i)
        freqs.push_back(5.0 * std::pow(nyquist * 0.9995 / 5.0, i / 47.0));
    const double peak = peakHz(c.sampleRate, edges);
    freqs.push_back(edges.low);
    freqs.push_back(edges.high);
    freqs.push_back(peak);
    for (double f : freqs)
        EXPECT_NEAR(responseDb(stages, f, c.sampleRate),
                    analyticDb(c.sampleRate, c.order, edges.low, edges.high, c.gainDb, f), 1e-6)
            << f << " Hz";

    // DC and Nyquist lie outside the sweep; the shelf must return to 0 dB at both ends.
    EXPECT_NEAR(responseDb(stages, 0.0, c.sampleRate), 0.0, 1e-9) << "DC";
    EXPECT_NEAR(responseDb(stages, nyquist, c.sampleRate), 0.0, 1e-6) << "Nyquist";
    EXPECT_NEAR(responseDb(stages, peak, c.sampleRate), c.gainDb, 1e-6) << "peak";
    // Each edge sits at half the gain in dB, whatever the order, because p is 1 there.
    EXPECT_NEAR(responseDb(stages, edges.low, c.sampleRate), c.gainDb * 0.5, 1e-6) << "low edge";
    EXPECT_NEAR(responseDb(stages, edges.high, c.sampleRate), c.gainDb * 0.5, 1e-6) << "high edge";
    // A boost never exceeds its gain, a cut never goes below it.
    for (double f : freqs)
    {
        const double db = responseDb(stages, f, c.sampleRate);
        EXPECT_LE(std::fabs(db), std::fabs(c.gainDb) + 1e-9) << f << " Hz";
    }
    EXPECT_LT(maxPoleRadius(stages), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Shelves, BandShelfDesign, ::testing::ValuesIn(shelfCases()),
                         [](const ::testing::TestParamInfo<ShelfCase>& caseInfo)
                         { return caseInfo.param.name; });

// 7542 +/- 4971 gives 2571 and 12513. At 22050 Hz the upper edge of 17013 is pulled just below
// 11025, and a centre of 0 has its lower edge lifted from -121 to just above 0. The opposite edge
// stays unmoved in both cases.
TEST(BandShelfEdges, AreCentreMinusPlusHalfBandwidthClampedInsideNyquist)
{
    const auto open = Dsp::Butterworth::bandShelfEdges(44100.0, 7542.0, 9942.0);
    EXPECT_DOUBLE_EQ(open.low, 2571.0);
    EXPECT_DOUBLE_EQ(open.high, 12513.0);

    const auto high = Dsp::Butterworth::bandShelfEdges(22050.0, 12042.0, 9942.0);
    EXPECT_DOUBLE_EQ(high.low, 7071.0);
    EXPECT_LT(high.high, 11025.0);
    EXPECT_GT(high.high, 11020.0);

    const auto low = Dsp::Butterworth::bandShelfEdges(44100.0, 0.0, 242.0);
    EXPECT_GT(low.low, 0.0);
    EXPECT_LT(low.low, 5.0);
    EXPECT_DOUBLE_EQ(low.high, 121.0);
}

TEST(BandShelfDesignDegenerate, PassesTheSignal)
{
    const double nan = std::nan("");
    // No band left (both edges beyond Nyquist), no gain, no bandwidth, or parameters that
    // are not numbers: one pass-through section.
    const Dsp::Params cases[] = {
        shelfParams(8000.0, 1, 12042.0, 9942.0, 20.0),   shelfParams(44100.0, 1, 1042.0, 1042.0, 0.0),
        shelfParams(44100.0, 1, 1042.0, 0.0, 20.0),      shelfParams(0.0, 1, 1042.0, 1042.0, 20.0),
        shelfParams(nan, 1, 1042.0, 1042.0, 20.0),       shelfParams(44100.0, 1, nan, 1042.0, 20.0),
        shelfParams(44100.0, nan, 1042.0, 1042.0, 20.0), shelfParams(44100.0, 1, 1042.0, 1042.0, nan),
    };
    for (const auto& p : cases)
    {
        // The response is read at 8000 Hz whatever rate the case has, because a pass-through is
        // flat at any rate; the frequencies stay below 4000.
        const auto stages = design<2>(p);
        for (double f : {0.0, 100.0, 1000.0, 3000.0, 3999.0})
            EXPECT_NEAR(responseDb(stages, f, 8000.0), 0.0, 1e-12) << p[0] << " " << p[2] << " " << p[4];
    }
}

TEST(BandShelfDesignOrder, IsClampedToTheMaximum)
{
    const auto p2 = shelfParams(48000.0, 2, 1042.0, 1042.0, 6.0);
    // Order 2 with capacity 1 must give the order 1 design. Order 7 with capacity 2 gives two
    // stages, and order 0 is raised to one.
    EXPECT_TRUE(sameCoefficients(design<1>(p2), design<1>(shelfParams(48000.0, 1, 1042.0, 1042.0, 6.0))));
    EXPECT_EQ(design<2>(shelfParams(48000.0, 7, 1042.0, 1042.0, 6.0)).size(), 2u);
    EXPECT_EQ(design<2>(shelfParams(48000.0, 0, 1042.0, 1042.0, 6.0)).size(), 1u);
}

// ---- the smoothed filter ------------------------------------------------------------------

using Shelf = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandShelf<2>, 2, Dsp::DirectFormI>;
// Glide length in samples. It is a power of two, so k / transition is exact in a double.
constexpr int transition = 1024;

// Repeatable noise: each new object starts from the same state and gives the same sequence.
// Unsigned overflow wraps, which the recurrence relies on.
struct Noise
{
    std::uint32_t state = 12345u;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 16777215, divided by 2^23 and less 1, give values from -1 up to
        // just below 1.
        return static_cast<float>(static_cast<double>(state >> 8) / 8388608.0 - 1.0);
    }
};

// Works in place on count samples from start in both vectors, so a test can feed one signal in
// several pieces. The caller keeps start + count within their length.
void processStereo(Shelf& f, std::vector<float>& l, std::vector<float>& r, int start, int count)
{
    float* ch[2] = {l.data() + start, r.data() + start};
    f.process(count, ch);
}

void processSilence(Shelf& f, int count)
{
    std::vector<float> l(static_cast<size_t>(count)), r(static_cast<size_t>(count));
    processStereo(f, l, r, 0, count);
}

// Expected parameters after k samples of a glide. The order of operations matters, as results are
// compared with ==; rewriting it as a weighted sum could round differently.
Dsp::Params lerp(const Dsp::Params& a, const Dsp::Params& b, int k)
{
    Dsp::Params p;
    for (int i = 0; i < Dsp::Params::maxParameters; ++i)
        p[i] = a[i] + (b[i] - a[i]) * (static_cast<double>(k) / transition);
    return p;
}

// Direct Form I recursion written out, in long double, as the reference for the filter.
std::vector<double> referenceFilter(const std::vector<Dsp::Biquad>& stages, const std::vector<float>& in)
{
    std::vector<double> out;
    std::vector<long double> x1(stages.size()), x2(stages.size()), y1(stages.size()), y2(stages.size());
    for (float v : in)
    {
        long double x = v;
        for (size_t s = 0; s < stages.size(); ++s)
        {
            const auto& c = stages[s];
            const long double y = c.b0 * x + c.b1 * x1[s] + c.b2 * x2[s] - c.a1 * y1[s] - c.a2 * y2[s];
            x2[s] = x1[s];
            x1[s] = x;
            y2[s] = y1[s];
            y1[s] = y;
            x = y;
        }
        out.push_back(static_cast<double>(x));
    }
    return out;
}

TEST(SmoothedBandShelf, FirstParamsAreInForceAtOnceAndFilterBothChannels)
{
    for (int order : {1, 2})
    {
        const auto p = shelfParams(44100.0, order, 342.0, 242.0, 20.0);
        Shelf f(transition);
        f.setParams(p);
        // There is no glide from default values, so the reference can use fixed coefficients from
        // sample 0.
        EXPECT_EQ(f.getRemainingGlideSamples(), 0);
        EXPECT_TRUE(f.getParams() == p);
        EXPECT_TRUE(sameCoefficients(stagesOf(f.getDesign()), design<2>(p)));

        Noise noise;
        std::vector<float> l(2000), r(2000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            // Left gets noise and right a single impulse, so channels that mixed or swapped would
            // fail.
            l[i] = noise.next();
            r[i] = i == 0 ? 1.0f : 0.0f;
        }
        const auto refL = referenceFilter(design<2>(p), l);
        const auto refR = referenceFilter(design<2>(p), r);
        processStereo(f, l, r, 0, 2000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_NEAR(l[i], refL[i], 1e-6 * (1.0 + std::fabs(refL[i]))) << "order " << order << " at " << i;
            ASSERT_NEAR(r[i], refR[i], 1e-6 * (1.0 + std::fabs(refR[i]))) << "order " << order << " at " << i;
        }
    }
}

TEST(SmoothedBandShelf, GlidesEveryParameterLinearlyAndReachesTheTargetAfterTransition)
{
    const auto a = shelfParams(44100.0, 1, 130.0, 242.0, 1.0);
    const auto b = shelfParams(48000.0, 1, 342.0, 300.0, 20.0); // the sample rate glides too
    Shelf f(transition);
    f.setParams(a);
    f.setParams(b);
    EXPECT_TRUE(f.getParams() == a) << "a glide starts at the next processed sample";
    for (int k = 1; k <= transition; ++k)
    {
        processSilence(f, 1);
        // The last step expects b itself, because a + (b - a) need not round back to b.
        const Dsp::Params expected = k == transition ? b : lerp(a, b, k);
        ASSERT_TRUE(f.getParams() == expected) << k;
        // Redesigned at every sample from the parameters reached.
        ASSERT_TRUE(sameCoefficients(stagesOf(f.getDesign()), design<2>(expected))) << k;
    }
    EXPECT_EQ(f.getRemainingGlideSamples(), 0);
    processSilence(f, 100);
    EXPECT_TRUE(f.getParams() == b);
    EXPECT_TRUE(sameCoefficients(stagesOf(f.getDesign()), design<2>(b)));
}

TEST(SmoothedBandShelf, ACallDuringAGlideStartsANewOneFromTheValuesReached)
{
    const auto a = shelfParams(44100.0, 1, 130.0, 242.0, 1.0);
    const auto b = shelfParams(44100.0, 1, 130.0, 242.0, 20.0);
    const auto c = shelfParams(44100.0, 1, 342.0, 242.0, 4.0);
    Shelf f(transition);
    f.setParams(a);
    f.setParams(b);
    processSilence(f, 500);
    // 500 + 12 = 512 samples are half the glide, so the gain is 1 + 19 * 0.5 = 10.5 dB.
    processSilence(f, 12);
    const Dsp::Params reached = f.getParams();
    EXPECT_DOUBLE_EQ(reached[Dsp::paramGainDb], 10.5);

    f.setParams(c);
    EXPECT_EQ(f.getRemainingGlideSamples(), transition);
    processSilence(f, 256);
    // A quarter of the way from the values reached: the gain is 10.5 + (4 - 10.5) * 0.25 = 8.875
    // dB.
    EXPECT_TRUE(f.getParams() == lerp(reached, c, 256));
    // Stops at 1023 of 1024 samples to show that the target is not reached early.
    processSilence(f, transition - 256 - 1);
    EXPECT_FALSE(f.getParams() == c);
    processSilence(f, 1);
    EXPECT_TRUE(f.getParams() == c);
    EXPECT_TRUE(sameCoefficients(stagesOf(f.getDesign()), design<2>(c)));
}

TEST(SmoothedBandShelf, OutputDoesNotDependOnTheBlockLengths)
{
    const auto a = shelfParams(44100.0, 1, 130.0, 242.0, 1.0);
    const auto b = shelfParams(96000.0, 1, 342.0, 242.0, 20.0);
    Noise noise;
    std::vector<float> l1(4000), r1(4000);
    for (size_t i = 0; i < l1.size(); ++i)
    {
        l1[i] = noise.next();
        r1[i] = noise.next();
    }
    auto l2 = l1, r2 = r1;

    Shelf whole(transition), pieces(transition);
    whole.setParams(a);
    pieces.setParams(a);
    processStereo(whole, l1, r1, 0, 100);
    // Both filters get b after exactly 100 samples. The glide ends after sample 1124, inside a
    // longer block in either run.
    whole.setParams(b);
    processStereo(whole, l1, r1, 100, 3900);

    // The lengths add up to 4000 and include empty blocks, which must change nothing.
    const int lengths[] = {0, 37, 63, 0, 1, 511, 1024, 1, 2000, 363};
    int pos = 0;
    for (int n : lengths)
    {
        processStereo(pieces, l2, r2, pos, n);
        pos += n;
        if (pos == 100 && n > 0)
            pieces.setParams(b);
    }
    ASSERT_EQ(pos, 4000);
    for (size_t i = 0; i < l1.size(); ++i)
    {
        ASSERT_EQ(l1[i], l2[i]) << i;
        ASSERT_EQ(r1[i], r2[i]) << i;
    }
}

TEST(SmoothedBandShelf, ResetClearsTheStateAndKeepsTheParameters)
{
    const auto p = shelfParams(44100.0, 1, 130.0, 242.0, 20.0);
    Shelf used(transition), fresh(transition);
    used.setParams(p);
    fresh.setParams(p);
    // The left channel takes NaNs, which the feedback would keep for good, and the right an
    // ordinary history; reset must clear both.
    std::vector<float> l(500, std::nanf("")), r(500, 0.7f);
    processStereo(used, l, r, 0, 500);
    EXPECT_TRUE(std::isnan(l.back())) << "a NaN stays in a recursive filter";
    used.reset();
    EXPECT_TRUE(used.getParams() == p);

    Noise noise;
    std::vector<float> l1(1000), r1(1000);
    for (size_t i = 0; i < l1.size(); ++i)
        r1[i] = l1[i] = noise.next();
    auto l2 = l1, r2 = r1;
    processStereo(used, l1, r1, 0, 1000);
    processStereo(fresh, l2, r2, 0, 1000);
    // A NaN left in the state would fail here, since vectors holding NaN never compare equal.
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

TEST(SmoothedBandShelf, SilenceAfterSignalDecaysToExactZeroWithoutSubnormals)
{
    // The slowest poles the tone engine can have: the low shelf at 20 dB, its lower edge
    // near 0 Hz, at a high rate; and the fastest at a low rate.
    const Dsp::Params cases[] = {shelfParams(96000.0, 1, 0.0, 242.0, 20.0),
                                 shelfParams(96000.0, 1, 130.0, 242.0, 20.0),
                                 shelfParams(22050.0, 1, 12042.0, 9942.0, 20.0)};
    for (const auto& p : cases)
    {
        Shelf f(transition);
        f.setParams(p);
        Noise noise;
        std::vector<float> l(512), r(512);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = noise.next();
            r[i] = 1e-40f; // a subnormal input is no exception
        }
        processStereo(f, l, r, 0, 512);
        bool silent = false;
        // At most 3750 blocks, or 1,920,000 samples, which is 20 s at 96000 Hz. The loop ends at
        // the first block that is zero throughout.
        for (int block = 0; block < 20 * 96000 / 512 && !silent; ++block)
        {
            std::vector<float> sl(512), sr(512);
            processStereo(f, sl, sr, 0, 512);
            silent = true;
            for (size_t i = 0; i < sl.size(); ++i)
            {
                ASSERT_NE(std::fpclassify(sl[i]), FP_SUBNORMAL) << p[2];
                ASSERT_NE(std::fpclassify(sr[i]), FP_SUBNORMAL) << p[2];
                silent = silent && sl[i] == 0.0f && sr[i] == 0.0f;
            }
        }
        EXPECT_TRUE(silent) << "centre " << p[2] << " never fell silent";
    }
}
} // namespace
