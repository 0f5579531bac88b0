#include <gtest/gtest.h>

#include "AnalogFilter.h"
#include "FastMath.h"
#include "FastMathDouble.h"
#include "FastPaths.h"
#include "ToneEngine.h"
#include "support/Render.h"
#include "support/TestSignals.h"

#include <BrasswickAudioProcessor.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
// Distance in representable floats; NaNs count as equal to each other only.
std::int64_t ulpDistance(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    if (a == b)
        return 0;
    const auto key = [](float f)
    {
        std::int32_t i;
        std::memcpy(&i, &f, sizeof(i));
        return i < 0 ? static_cast<std::int64_t>(INT32_MIN) - i : static_cast<std::int64_t>(i);
    };
    return std::llabs(key(a) - key(b));
}

struct MathCase
{
    const char* name;
    Simd::F4 (*own)(Simd::F4);
    Simd::F4 (*libm)(Simd::F4);
    float (*chosenScalar)(float);
    Simd::F4 (*chosen)(Simd::F4);
    // The range the DSP calls it over, swept evenly or (logarithmic) by ratio.
    float low, high;
    bool logarithmic;
};

class FastMathUlp : public testing::TestWithParam<MathCase>
{
};

// Within 2 ulp of the C library everywhere in the range, and the one-value form gives the
// same bits as the four-lane form (which the block loops and the per-sample code rely on).
TEST_P(FastMathUlp, WithinTwoUlpOfTheCLibraryOverItsRange)
{
    const auto& c = GetParam();
    constexpr int steps = 400000;
    std::int64_t worst = 0;
    float worstAt = 0.0f;
    for (int j = 0; j <= steps; j += 4)
    {
        float x[4];
        for (int k = 0; k < 4; ++k)
        {
            const double t = static_cast<double>(std::min(j + k, steps)) / steps;
            x[k] = c.logarithmic
                       ? static_cast<float>(std::exp(std::log(static_cast<double>(c.low)) +
                                                     t * std::log(static_cast<double>(c.high / c.low))))
                       : static_cast<float>(static_cast<double>(c.low) +
                                            t * (static_cast<double>(c.high) - static_cast<double>(c.low)));
        }
        float own[4], libm[4], chosen[4];
        Simd::store(own, c.own(Simd::load(x)));
        Simd::store(libm, c.libm(Simd::load(x)));
        Simd::store(chosen, c.chosen(Simd::load(x)));
        for (int k = 0; k < 4; ++k)
        {
            const auto d = ulpDistance(own[k], libm[k]);
            if (d > worst)
            {
                worst = d;
                worstAt = x[k];
            }
            ASSERT_EQ(ulpDistance(c.chosenScalar(x[k]), chosen[k]), 0) << c.name << " at " << x[k];
        }
    }
    EXPECT_LE(worst, 2) << c.name << " worst at " << worstAt;

    // The specials, and the edges where the power-of-two scaling must give the largest finite
    // value, the smallest subnormal and a tie to zero.
    for (const float special :
         {0.0f, -0.0f, 1.0f, -1.0f, HUGE_VALF, -HUGE_VALF, NAN, 1.0e-40f, 127.99999f, 88.7228317f,
          88.7228394f, -149.0f, -149.5f, -150.0f, -103.2789f, -103.9721f, 3.40282347e38f, 1.17549435e-38f})
    {
        const float own = Simd::lane0(c.own(Simd::splat(special)));
        const float libm = Simd::lane0(c.libm(Simd::splat(special)));
        EXPECT_LE(ulpDistance(own, libm), 2) << c.name << " at " << special << ": " << own << " vs " << libm;

        // A special beside ordinary values takes another way through the lanes than four
        // ordinary ones: each lane still gets its value's bits.
        float mixed[4];
        Simd::store(mixed, c.own(Simd::set(special, 1.5f, special, 0.75f)));
        for (int k = 0; k < 4; ++k)
        {
            const float alone =
                Simd::lane0(c.own(Simd::splat(k % 2 == 0 ? special : (k == 1 ? 1.5f : 0.75f))));
            EXPECT_EQ(ulpDistance(mixed[k], alone), 0) << c.name << " lane " << k << " beside " << special;
        }
    }
}

Simd::F4 ownExp2(Simd::F4 x)
{
    return FastMath::Own::exp2(x);
}
Simd::F4 ownExp(Simd::F4 x)
{
    return FastMath::Own::exp(x);
}
Simd::F4 ownLog(Simd::F4 x)
{
    return FastMath::Own::log(x);
}
Simd::F4 libmExp2(Simd::F4 x)
{
    return FastMath::Libm::exp2(x);
}
Simd::F4 libmExp(Simd::F4 x)
{
    return FastMath::Libm::exp(x);
}
Simd::F4 libmLog(Simd::F4 x)
{
    return FastMath::Libm::log(x);
}
float chosenExp2(float x)
{
    return FastMath::exp2(x);
}
float chosenExp(float x)
{
    return FastMath::exp(x);
}
float chosenLog(float x)
{
    return FastMath::log(x);
}
Simd::F4 chosenExp2Lanes(Simd::F4 x)
{
    return FastMath::exp2(x);
}
Simd::F4 chosenExpLanes(Simd::F4 x)
{
    return FastMath::exp(x);
}
Simd::F4 chosenLogLanes(Simd::F4 x)
{
    return FastMath::log(x);
}

// exp2: the tube curve's exponent, from a clamped-high input down to far below the work point
// (overflow to infinity included); exp: the gain computer's dB / 8.7 in both directions
// (underflow to 0 included); log: envelopes from the smallest normal number to the peak limit.
INSTANTIATE_TEST_SUITE_P(
    OwnFunctions, FastMathUlp,
    testing::Values(MathCase{"exp2", ownExp2, libmExp2, chosenExp2, chosenExp2Lanes, -160.0f, 140.0f, false},
                    MathCase{"exp2 near 0", ownExp2, libmExp2, chosenExp2, chosenExp2Lanes, -2.0f, 2.0f,
                             false},
                    MathCase{"exp", ownExp, libmExp, chosenExp, chosenExpLanes, -110.0f, 95.0f, false},
                    MathCase{"exp near 0", ownExp, libmExp, chosenExp, chosenExpLanes, -1.0f, 1.0f, false},
                    MathCase{"log", ownLog, libmLog, chosenLog, chosenLogLanes, 1.17549435e-38f, 20.0f, true},
                    MathCase{"log near 1", ownLog, libmLog, chosenLog, chosenLogLanes, 0.5f, 2.0f, false}),
    [](const testing::TestParamInfo<MathCase>& param)
    {
        std::string name = param.param.name;
        for (auto& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// Runs `body` with the block loops on or off, restoring the setting afterwards.
template <typename Body> auto withFastPaths(bool enabled, Body&& body)
{
    const bool before = FastPaths::enabled;
    FastPaths::enabled = enabled;
    auto result = body();
    FastPaths::enabled = before;
    return result;
}

void expectSameBits(const juce::AudioBuffer<float>& fast, const juce::AudioBuffer<float>& reference,
                    const std::string& what)
{
    ASSERT_EQ(fast.getNumSamples(), reference.getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        const float* f = fast.getReadPointer(c);
        const float* r = reference.getReadPointer(c);
        for (int i = 0; i < fast.getNumSamples(); ++i)
            if (std::memcmp(f + i, r + i, sizeof(float)) != 0)
            {
                ADD_FAILURE() << what << ": channel " << c << " sample " << i << ": " << f[i] << " vs "
                              << r[i];
                return;
            }
    }
}

struct Rendered
{
    juce::AudioBuffer<float> out;
    float meters[4];
};

// The chain with the valve stage on, through the events the block loops hand over to the
// per-sample code for: a valve program crossfade, glides of all three tone shelves, stage
// gain and gain ramps, and silence.
Rendered renderChain(double rate, int blockLength)
{
    constexpr int length = 9000;
    auto left = TestSignals::noise(11, length, 0.6f);
    auto right = TestSignals::sine(330.0, rate, length, 0.8f);
    for (int i = 7000; i < 8000; ++i)
        left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] = 0.0f;
    const auto input = TestSignals::stereo(left, right);

    BrasswickAudioProcessor p;
    p.valveBypassParam->setValue(1.0f);
    p.valveDriveParam->setValue(0.6f);
    p.valveBiasParam->setValue(0.4f);
    int nextEvent = 0;
    const std::vector<std::pair<int, std::function<void()>>> events = {
        {1000,
         [&]
         {
             p.valveModeParam->setValue(1.0f);
             p.bassParam->setValue(0.9f);
             p.trebleParam->setValue(0.1f);
             p.harmonicsParam->setValue(0.7f);
         }},
        {3100,
         [&]
         {
             p.valveDriveParam->setValue(0.9f);
             p.inputGainParam->setValue(0.7f);
             p.outputGainParam->setValue(0.8f);
         }},
        {5200,
         [&]
         {
             p.valveModeParam->setValue(0.0f);
             p.harmonicsParam->setValue(0.2f);
         }},
    };
    Rendered r;
    r.out = Render::render(p, input, rate, blockLength,
                           [&](int firstSample)
                           {
                               while (nextEvent < static_cast<int>(events.size()) &&
                                      firstSample >= events[static_cast<std::size_t>(nextEvent)].first)
                                   events[static_cast<std::size_t>(nextEvent++)].second();
                           });
    r.meters[0] = p.getOutputLevelMeter().getLevel(0);
    r.meters[1] = p.getOutputLevelMeter().getLevel(1);
    r.meters[2] = p.getValveLevelMeter().getLevel(0);
    r.meters[3] = p.getValveLevelMeter().getLevel(1);
    return r;
}
} // namespace

// In either math mode the block loops give the per-sample code's bits, at every rate and
// block length, across the crossfade, the glides and the ramps starting and ending mid-block.
TEST(FastPaths, ChainGivesThePerSampleCodesBits)
{
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0})
        for (const int blockLength : {1, 7, 256, 441})
        {
            const auto what = "rate " + std::to_string(rate) + ", block " + std::to_string(blockLength);
            const auto fast = withFastPaths(true, [&] { return renderChain(rate, blockLength); });
            const auto reference = withFastPaths(false, [&] { return renderChain(rate, blockLength); });
            expectSameBits(fast.out, reference.out, what);
            for (int m = 0; m < 4; ++m)
                EXPECT_EQ(std::memcmp(&fast.meters[m], &reference.meters[m], sizeof(float)), 0)
                    << what << ", meter " << m;
        }
}

// A pair of sections in series per channel, one of them crossfading after a cut-off jump:
// the shared loop hands that block back to each section's own processing. The shortest
// blocks are where the second sections' lag behind the first has to drain.
TEST(FastPaths, FilterChainsMatchSectionBySection)
{
    for (const int length : {1, 2, 3, 64})
    {
        SCOPED_TRACE(length);
        const auto makeChain = [length]
        {
            std::vector<OrkelundDSP::AnalogFilter> f(4);
            for (auto& s : f)
            {
                s.setSampleRate(48000.0);
                s.setBlockSize(length);
                s.setNumSamples(static_cast<double>(length));
            }
            f[0].prepare(OrkelundDSP::AnalogFilter::lowPass, 5000.0f, 1.0f);
            f[1].prepare(OrkelundDSP::AnalogFilter::highPass, 40.0f, 0.7f);
            f[2].prepare(OrkelundDSP::AnalogFilter::lowPass, 9000.0f, 1.0f);
            f[3].prepare(OrkelundDSP::AnalogFilter::highPass, 60.0f, 0.7f);
            return f;
        };
        auto together = makeChain();
        auto apart = makeChain();
        constexpr int blocks = 6;
        const auto total = static_cast<std::size_t>(length * blocks);
        auto left = TestSignals::noise(5, static_cast<int>(total), 0.9f);
        auto right = TestSignals::noise(6, static_cast<int>(total), 0.9f);
        auto leftApart = left;
        auto rightApart = right;
        for (int b = 0; b < blocks; ++b)
        {
            if (b == 2)
                for (auto* chain : {&together, &apart})
                    (*chain)[3].setFrequency(600.0f); // a jump by 10: a crossfade block
            const auto offset = static_cast<std::size_t>(b * length);
            OrkelundDSP::AnalogFilter::processInSeries({&together[0], &together[1]}, left.data() + offset,
                                                       {&together[2], &together[3]}, right.data() + offset);
            apart[0].processBlock(leftApart.data() + offset);
            apart[1].processBlock(leftApart.data() + offset);
            apart[2].processBlock(rightApart.data() + offset);
            apart[3].processBlock(rightApart.data() + offset);
        }
        EXPECT_EQ(std::memcmp(left.data(), leftApart.data(), total * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(right.data(), rightApart.data(), total * sizeof(float)), 0);
    }
}

namespace
{
std::int64_t ulpDistance(double a, double b)
{
    if (a == b)
        return 0;
    const auto key = [](double d)
    {
        std::int64_t i;
        std::memcpy(&i, &d, sizeof(i));
        return i < 0 ? INT64_MIN - i : i;
    };
    return std::llabs(key(a) - key(b));
}
} // namespace

// The shelves' tan over pi * edge / rate for edges inside (0, Nyquist) and exp over the gains'
// dB * ln10 / 40: within 2 ulp of the C library, and the one-value and the packed forms give
// the lanes' bits.
TEST(FastMathDouble, WithinTwoUlpOfTheCLibraryOverTheDesignsArguments)
{
    const double halfPi = 1.57079632679489661923;
    struct Range
    {
        const char* name;
        double low, high;
        bool isTan;
    };
    for (const Range& r :
         {Range{"tan", halfPi * 1e-4, halfPi * (1.0 - 1e-4), true}, Range{"tan near pi/4", 0.78, 0.79, true},
          Range{"exp", -45.0 * 2.302585092994046 / 40.0, 45.0 * 2.302585092994046 / 40.0, false}})
    {
        constexpr int steps = 200000;
        std::int64_t worst = 0;
        for (int j = 0; j <= steps; j += 8)
        {
            Simd::D2Pack<4> x;
            double v[8];
            for (int k = 0; k < 8; ++k)
                v[k] = r.low + (r.high - r.low) * static_cast<double>(std::min(j + k, steps)) / steps;
            for (int h = 0; h < 4; ++h)
                x.v[h] = Simd::pair(v[2 * h], v[2 * h + 1]);
            const auto own = r.isTan ? FastMathDouble::Own::tan(x) : FastMathDouble::Own::exp(x);
            const auto chosen = r.isTan ? FastMathDouble::tan(x) : FastMathDouble::exp(x);
            for (int k = 0; k < 8; ++k)
            {
                const auto lane = [k](const Simd::D2Pack<4>& p)
                { return k % 2 == 0 ? Simd::lane0(p.v[k / 2]) : Simd::lane1(p.v[k / 2]); };
                worst = std::max(worst, ulpDistance(lane(own), r.isTan ? std::tan(v[k]) : std::exp(v[k])));
                const double scalar = r.isTan ? FastMathDouble::tan(v[k]) : FastMathDouble::exp(v[k]);
                ASSERT_EQ(ulpDistance(scalar, lane(chosen)), 0) << r.name << " at " << v[k];
            }
        }
        EXPECT_LE(worst, 2) << r.name;
    }
    // The ends of the ranges, both sides of the switch at pi/4 and the gains' limits.
    for (const double x : {halfPi * 1e-4, halfPi * (1.0 - 1e-4), std::nextafter(0.7853981633974483, 0.0),
                           0.7853981633974483, std::nextafter(0.7853981633974483, 1.0), 1e-300, 0.0})
        EXPECT_LE(ulpDistance(Simd::lane0(FastMathDouble::Own::tan(Simd::splat(x))), std::tan(x)), 2) << x;
    for (const double x : {0.0, -0.0, 2.302585092994046, -2.302585092994046, 0.34657359027997264, 1e-300})
        EXPECT_LE(ulpDistance(Simd::lane0(FastMathDouble::Own::exp(Simd::splat(x))), std::exp(x)), 2) << x;
}

namespace
{
// The tone section alone through glides of one shelf, of all three, a new setting mid-glide
// and glides ending inside a block.
juce::AudioBuffer<float> renderTone(double rate, int blockLength)
{
    constexpr int length = 5000;
    const auto input = TestSignals::stereo(TestSignals::noise(21, length, 0.7f),
                                           TestSignals::sine(440.0, rate, length, 0.6f));
    ToneEngine tone;
    tone.prepare(rate, blockLength);
    juce::AudioBuffer<float> out(2, length);
    out.makeCopyOf(input);
    const std::vector<std::pair<int, std::function<void()>>> events = {
        {100, [&] { tone.setBass(0.8f); }}, // the low shelf alone
        {1500, [&] { tone.setHarmonics(0.6f); }},
        {1900, [&] { tone.setTreble(0.9f); }}, // mid-glide for the others
        {2300, [&] { tone.setHarmonics(0.1f); }},
    };
    std::size_t next = 0;
    for (int first = 0; first < length; first += blockLength)
    {
        while (next < events.size() && first >= events[next].first)
            events[next++].second();
        const int n = std::min(blockLength, length - first);
        juce::AudioBuffer<float> block(out.getArrayOfWritePointers(), 2, first, n);
        tone.process(block);
    }
    return out;
}
} // namespace

TEST(FastPaths, ToneGlidesGiveThePerSampleCodesBits)
{
    for (const double rate : {22050.0, 48000.0, 96000.0})
        for (const int blockLength : {1, 2, 31, 32, 33, 100, 1024})
        {
            const auto what = "rate " + std::to_string(rate) + ", block " + std::to_string(blockLength);
            const auto fast = withFastPaths(true, [&] { return renderTone(rate, blockLength); });
            const auto reference = withFastPaths(false, [&] { return renderTone(rate, blockLength); });
            expectSameBits(fast, reference, what);
        }
}
