#include "HarmonicEnhancer.h"
#include "BlockLoops.h"
#include "FastPaths.h"
#include "SampleCount.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

void HarmonicEnhancer::growWorkBuffers(std::size_t length)
{
    if (workLeft.size() < length)
        workLeft.resize(length, 0.0f);
    if (workRight.size() < length)
        workRight.resize(length, 0.0f);
}

void HarmonicEnhancer::setSampleRate(double rate)
{
    sampleRate = rate;
    highPassLeft.setSampleRate(rate);
    highPassRight.setSampleRate(rate);
    lowPassLeft.setSampleRate(rate);
    lowPassRight.setSampleRate(rate);
    dynamics.setSampleRate(rate);
}

void HarmonicEnhancer::setBlockSize(int length)
{
    blockSize = length;
    highPassLeft.setBlockSize(length);
    highPassRight.setBlockSize(length);
    lowPassLeft.setBlockSize(length);
    lowPassRight.setBlockSize(length);
    dynamics.setBlockSize(length);
    if (length > 0)
        growWorkBuffers(static_cast<std::size_t>(length));
}

void HarmonicEnhancer::setNumSamples(double count)
{
    numSamples = count;
    highPassLeft.setNumSamples(count);
    highPassRight.setNumSamples(count);
    lowPassLeft.setNumSamples(count);
    lowPassRight.setNumSamples(count);
    dynamics.setNumSamples(count);
    // The shaping loops run over numSamples samples of the work buffers.
    growWorkBuffers(static_cast<std::size_t>(sampleLoopCount(count)));
}

void HarmonicEnhancer::prepare(const float* harmonicAmplitudes, float highPassHz, float lowPassHz,
                               float mixSetting)
{
    // Kept at their longest length so that no later block has to allocate.
    if (blockSize > 0)
        growWorkBuffers(static_cast<std::size_t>(blockSize));
    std::fill(workLeft.begin(), workLeft.end(), 0.0f);
    std::fill(workRight.begin(), workRight.end(), 0.0f);

    baseMix = mixSetting;
    baseHighPass = highPassHz;
    mix = mixSetting * 2.0f;

    highPassLeft.prepare(OrkelundDSP::AnalogFilter::highPass, highPassHz, 1.0f);
    highPassRight.prepare(OrkelundDSP::AnalogFilter::highPass, highPassHz, 1.0f);
    lowPassLeft.prepare(OrkelundDSP::AnalogFilter::lowPass, lowPassHz, 1.0f);
    lowPassRight.prepare(OrkelundDSP::AnalogFilter::lowPass, lowPassHz, 1.0f);

    dynamics.initialise();
    dynamics.loadPreset();

    setHarmonics(harmonicAmplitudes);
}

void HarmonicEnhancer::setHarmonics(const float* harmonicAmplitudes)
{
    float sum = 0.0f;
    for (int k = 0; k < numHarmonics; ++k)
        sum = sum + std::fabs(harmonicAmplitudes[k]);

    // Sets whose magnitudes add up to 1 or more are scaled down to a total of 1.
    const float scale = 1.0f > sum ? 1.0f : 1.0f / sum;

    Polynomial chebyshev{};
    chebyshev[0] = 0.0f;
    for (int k = 1; k <= numHarmonics; ++k)
        chebyshev[static_cast<std::size_t>(k)] = harmonicAmplitudes[k - 1] * scale;

    coefficients = chebyshevToPowerSeries(chebyshev);
}

HarmonicEnhancer::Polynomial HarmonicEnhancer::chebyshevToPowerSeries(const Polynomial& c) noexcept
{
    constexpr int n = numCoefficients;
    Polynomial d{};
    Polynomial dd{};

    d[0] = c[n - 1];
    for (int j = n - 2; j >= 1; --j)
    {
        for (int k = n - j; k >= 1; --k)
        {
            const auto uk = static_cast<std::size_t>(k);
            const float sv = d[uk];
            // Each doubling-and-subtracting step in double, stored as float.
            d[uk] = static_cast<float>(2.0 * static_cast<double>(d[uk - 1]) - static_cast<double>(dd[uk]));
            dd[uk] = sv;
        }
        const float sv = d[0];
        d[0] = -dd[0] + c[static_cast<std::size_t>(j)];
        dd[0] = sv;
    }
    for (int j = n - 1; j >= 1; --j)
    {
        const auto uj = static_cast<std::size_t>(j);
        d[uj] = d[uj - 1] - dd[uj];
    }
    d[0] = -dd[0] + c[0];
    return d;
}

void HarmonicEnhancer::setHighPass(float offsetHz)
{
    highPassLeft.setFrequency(offsetHz + baseHighPass);
    highPassRight.setFrequency(offsetHz + baseHighPass);
}

void HarmonicEnhancer::setMix(float amount) noexcept
{
    mix = (amount + baseMix) * 2.0f;
}

float HarmonicEnhancer::shape(float x) const noexcept
{
    float y = coefficients[numCoefficients - 1];
    for (int k = numCoefficients - 2; k >= 0; --k)
        y = y * x + coefficients[static_cast<std::size_t>(k)];
    return y;
}

Simd::F4 HarmonicEnhancer::shape(Simd::F4 x) const noexcept
{
    Simd::F4 y = Simd::splat(coefficients[numCoefficients - 1]);
    for (int k = numCoefficients - 2; k >= 0; --k)
        y = y * x + Simd::splat(coefficients[static_cast<std::size_t>(k)]);
    return y;
}

void HarmonicEnhancer::process(float* left, float* right)
{
    const int count = sampleLoopCount(numSamples);
    if (count == 0)
        return;

    const int copyLength = std::min(std::max(blockSize, 0), static_cast<int>(workLeft.size()));
    // The enhancer's dynamics have no knee; a knee would take the per-sample code.
    if (FastPaths::enabled && count <= copyLength && dynamics.runsFrames() && !dynamics.hasKnee() &&
        sampleLoopCount(dynamics.getNumSamples()) == count && highPassLeft.isSteadyOver(count) &&
        highPassRight.isSteadyOver(count) && lowPassLeft.isSteadyOver(count) &&
        lowPassRight.isSteadyOver(count))
    {
        processFrames(left, right, count);
        return;
    }

    std::copy(left, left + copyLength, workLeft.data());
    std::copy(right, right + copyLength, workRight.data());

    float* const wl = workLeft.data();
    float* const wr = workRight.data();
    highPassLeft.processBlock(wl);
    highPassRight.processBlock(wr);

    dynamics.process(wl, wr);

    for (int i = 0; i < count; ++i)
    {
        wl[i] = shape(wl[i]);
        wr[i] = shape(wr[i]);
    }

    lowPassLeft.processBlock(wl);
    lowPassRight.processBlock(wr);

    for (int j = 0; j < count; ++j)
    {
        left[j] = wl[j] * mix + left[j];
        right[j] = wr[j] * mix + right[j];
    }
}

namespace
{
// left[i] and right[i] += amount times frame i of the interleaved (left, right) frames, for
// i in [from, to), four frames at a time.
// Inline, so that each copy of the frame loops has its own.
[[gnu::always_inline]] inline void mixInto(float* left, float* right, const float* frames, int from, int to,
                                           float amount) noexcept
{
    using namespace Simd;
    const F4 a = splat(amount);
    int i = from;
    for (; i + 4 <= to; i += 4)
    {
        const F4 first = load(frames + 2 * i);
        const F4 second = load(frames + 2 * i + 4);
        store(left + i, evenLanes(first, second) * a + load(left + i));
        store(right + i, oddLanes(first, second) * a + load(right + i));
    }
    for (; i < to; ++i)
    {
        left[i] = frames[2 * i] * amount + left[i];
        right[i] = frames[2 * i + 1] * amount + right[i];
    }
}
} // namespace

BRASSWICK_BLOCK_LOOPS void HarmonicEnhancer::processFrames(float* left, float* right, int count) noexcept
{
    using namespace Simd;
    using Lanes = OrkelundDSP::AnalogFilter::Lanes;
    using Filter = OrkelundDSP::AnalogFilter;
    // Lanes 0 and 1 hold the high-pass of the left and right channel, 2 and 3 the low-pass;
    // where only one of them runs, it takes all four lanes (2 and 3 repeating 0 and 1).
    Filter* const both[4] = {&highPassLeft, &highPassRight, &lowPassLeft, &lowPassRight};
    Filter* const highPassOnly[4] = {&highPassLeft, &highPassRight, &highPassLeft, &highPassRight};
    Filter* const lowPassOnly[4] = {&lowPassLeft, &lowPassRight, &lowPassLeft, &lowPassRight};
    const float amount = mix;
    const F4 zero = splat(0.0f);
    EnhancerDynamics::Detectors detectors = dynamics.loadDetectors();
    const EnhancerDynamics::LaneConstants constants = dynamics.laneConstants();

    // A stretch of (left, right) frames at a time on the stack. The high-pass and the
    // detectors of one stretch run in one loop with the low-pass (in the lanes the high-pass
    // leaves over) and the mix of the stretch before, so that the low-pass's recursion,
    // which has little work of its own, shares theirs; between these loops each stretch gets
    // its gains worked out, applied and shaped.
    constexpr int stretch = 32;
    static_assert(stretch <= EnhancerDynamics::maxFrames, "the dynamics take a stretch at a time");
    float frames[2][2 * stretch + 4];
    float envelopes[2 * stretch + 4];
    float lowPassed[2 * stretch];

    // The low-pass of frames [from, frameCount) of a stretch on their own, and their mix.
    const auto lowPassAlone = [&](const float* f, int start, int from, int frameCount)
    {
        Lanes lowPass = Lanes::of(lowPassOnly);
        for (int i = from; i < frameCount; ++i)
        {
            const F4 frame = loadPair(f + 2 * i);
            storePair(lowPassed + 2 * i, lowPass.step(lowHalves(frame, frame)));
        }
        lowPass.storeTo(lowPassOnly);
        mixInto(left + start, right + start, lowPassed, from, frameCount, amount);
    };

    const float* previous = nullptr;
    int previousStart = 0;
    int previousCount = 0;
    for (int start = 0, k = 0; start < count; start += stretch, ++k)
    {
        const int n = std::min(stretch, count - start);
        const float* const l = left + start;
        const float* const r = right + start;
        float* const f = frames[k % 2];
        const int lowPassFrames = std::min(n, previousCount);

        int i = 0;
        if (lowPassFrames > 0)
        {
            Lanes filters = Lanes::of(both);
            for (; i < lowPassFrames; ++i)
            {
                const F4 y = filters.step(lowHalves(set(l[i], r[i], l[i], r[i]), loadPair(previous + 2 * i)));
                storePair(f + 2 * i, y);
                storePair(envelopes + 2 * i, dynamics.detectFrame(detectors, constants, lowHalves(y, zero)));
                storeHighPair(lowPassed + 2 * i, y);
            }
            filters.storeTo(both);
            mixInto(left + previousStart, right + previousStart, lowPassed, 0, lowPassFrames, amount);
        }
        if (i < n)
        {
            Lanes highPass = Lanes::of(highPassOnly);
            for (; i < n; ++i)
            {
                const F4 y = highPass.step(set(l[i], r[i], l[i], r[i]));
                storePair(f + 2 * i, y);
                storePair(envelopes + 2 * i, dynamics.detectFrame(detectors, constants, lowHalves(y, zero)));
            }
            highPass.storeTo(highPassOnly);
        }
        if (lowPassFrames < previousCount)
            lowPassAlone(previous, previousStart, lowPassFrames, previousCount);

        dynamics.applyGains(f, envelopes, n, constants, [this](auto x) noexcept { return shape(x); });

        previous = f;
        previousStart = start;
        previousCount = n;
    }
    lowPassAlone(previous, previousStart, 0, previousCount);

    dynamics.storeDetectors(detectors);
}

bool HarmonicEnhancer::hasFiniteState() const noexcept
{
    return highPassLeft.hasFiniteState() && highPassRight.hasFiniteState() && lowPassLeft.hasFiniteState() &&
           lowPassRight.hasFiniteState() && dynamics.hasFiniteState();
}
