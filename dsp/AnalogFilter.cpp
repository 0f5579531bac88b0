/*
 * Filters one channel in place with a second-order section and hides large cut-off jumps behind a
 * one-block crossfade. Setters store a value and recompute the coefficients at once; setFrequency
 * also saves the old coefficients and memories when the jump is large. The next processBlock then
 * runs both versions on the same input and blends them. The sample rate and lengths must be set
 * before processing, since the lengths size the scratch buffer that the old version needs.
 */
#include "AnalogFilter.h"
#include "SampleCount.h"

#include <cmath>
#include <initializer_list>

namespace OrkelundDSP
{

// Integer halving comes first: 48000 gives 24000 - 500 = 23500 Hz, and 11025 gives 5512 - 500 =
// 5012 Hz.
double AnalogFilter::limitFor(int sampleRateInteger) noexcept
{
    const auto half = static_cast<unsigned int>(sampleRateInteger) / 2u;
    return static_cast<double>(half) - 500.0;
}

bool AnalogFilter::isAboveLimit(float hz) const noexcept
{
    return static_cast<double>(hz) > limitFor(sampleRateInt);
}

// Grows only, so a shorter block length later keeps the larger buffer and processBlock itself
// never allocates.
void AnalogFilter::growScratch(std::size_t length)
{
    if (scratch.size() < length)
        scratch.resize(length, 0.0f);
}

void AnalogFilter::setSampleRate(double rate)
{
    sampleRate = rate;
    sampleRateInt = static_cast<int>(rate);
    sampleRateFloat = static_cast<float>(sampleRateInt);
    computeCoefficients();
}

void AnalogFilter::setBlockSize(int n)
{
    blockSize = n;
    if (n > 0)
        growScratch(static_cast<std::size_t>(n));
}

void AnalogFilter::setNumSamples(double n)
{
    numSamples = n;
    if (n > 0.0)
        growScratch(static_cast<std::size_t>(std::ceil(n)));
}

void AnalogFilter::prepare(std::uint8_t typeCode, float cutoffHz, float qValue)
{
    sampleRateInt = static_cast<int>(sampleRate);
    sampleRateFloat = static_cast<float>(sampleRate);
    current = Coefficients{};
    snapshot = Coefficients{};
    cutoff = cutoffHz;
    q = qValue;
    type = typeCode;
    gain = 1.0f;
    state = State{};
    snapshotState = State{};
    crossfadePending = false;
    skipNextCrossfade = false;
    aboveNyquist = false;
    aboveNyquistBefore = false;
    // A cut-off above the limit flips aboveNyquist here and so fades in from the zeroed filter.
    setFrequencyAndQ(cutoffHz, qValue);
    // Lets the first setFrequency after prepare take effect without starting a fade, however far
    // it jumps; that call clears the flag.
    skipNextCrossfade = true;
}

void AnalogFilter::reset() noexcept
{
    state = State{};
    snapshotState = State{};
    crossfadePending = false;
}

void AnalogFilter::setFrequency(float hz)
{
    float f = hz;
    if (static_cast<double>(hz) < 0.1)
        f = 0.1f;

    // The ratio is turned to be at least 1, so jumps up and down count alike: 1000 to 250 Hz and
    // 250 to 1000 Hz both give 4 and fade. The floor of 0.1 Hz above keeps the division away from
    // zero.
    float ratio = cutoff / f;
    if (ratio < 1.0f)
        ratio = 1.0f / ratio;

    aboveNyquistBefore = aboveNyquist;
    aboveNyquist = isAboveLimit(f);

    if (ratio > 3.0f || aboveNyquist != aboveNyquistBefore)
    {
        // Must precede computeCoefficients, which overwrites current. The memories are copied too,
        // so the old path carries on without a break.
        snapshot = current;
        snapshotState = state;
        if (!skipNextCrossfade)
            crossfadePending = true;
    }

    cutoff = f;
    computeCoefficients();
    skipNextCrossfade = false;
}

void AnalogFilter::setFrequencyAndQ(float hz, float qValue)
{
    // Stored first, so that the single recomputation in setFrequency uses both new values while
    // the snapshot still holds the old pair.
    q = qValue;
    setFrequency(hz);
}

void AnalogFilter::setQ(float qValue)
{
    q = qValue;
    computeCoefficients();
}

void AnalogFilter::setGainDb(float dB)
{
    // 2.302585 is ln 10, so 20 dB gives a factor of 10.
    gain = std::exp(dB * 2.302585f / 20.0f);
    computeCoefficients();
}

void AnalogFilter::computeCoefficients() noexcept
{
    if (q < 0.0f)
        q = 0.0f;

    float fc = cutoff;
    if (fc < 0.1f)
        fc = 0.1f;

    // Above the limit a low-pass becomes y = x and a high-pass outputs zero.
    if (isAboveLimit(cutoff))
    {
        if (type == lowPass)
            current = Coefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        else if (type == highPass)
            current = Coefficients{};
        return;
    }

    // For a low-pass at 12 kHz, 48 kHz rate and q = 1: c = 0, s = 1, alpha = 0.5, d = 1.5, so b1 =
    // 0.667, b0 = b2 = 0.333, a1 = 0 and a2 = -0.333.
    const float w = fc * 6.283185f / sampleRateFloat;
    const float c = std::cos(w);
    const float s = std::sin(w);
    const float alpha = s / (q * 2.0f);
    const float d = alpha + 1.0f;

    if (type == lowPass)
    {
        current.b1 = (1.0f - c) / d;
        current.b0 = ((1.0f - c) * 0.5f) / d;
        current.b2 = current.b0;
    }
    else if (type == highPass)
    {
        current.b1 = -((1.0f + c) / d);
        current.b0 = ((1.0f + c) * 0.5f) / d;
        current.b2 = current.b0;
    }
    else
    {
        return;
    }

    // Stored negated, because step adds the feedback terms.
    current.a1 = -((c * -2.0f) / d);
    current.a2 = -((1.0f - alpha) / d);
}

void AnalogFilter::runSection(float* samples, int count, const Coefficients& c, State& s) noexcept
{
    // Locals, so that the in-place writes cannot alias the state or the coefficients.
    const Coefficients coefficients = c;
    State local = s;
    for (int i = 0; i < count; ++i)
        samples[i] = step(samples[i], coefficients, local);
    s = local;
}

void AnalogFilter::processBlock(float* samples)
{
    const int count = sampleLoopCount(numSamples);
    if (count == 0)
        return;

    // If the scratch is too short, the fade is dropped and the new coefficients take over at once.
    const bool fading = crossfadePending && static_cast<std::size_t>(count) <= scratch.size();

    if (fading)
    {
        // The old path needs the untouched input, so the copy comes before the in-place pass
        // below.
        float* old = scratch.data();
        for (int i = 0; i < count; ++i)
            old[i] = samples[i];
        runSection(old, count, snapshot, snapshotState);
    }

    runSection(samples, count, current, state);

    if (crossfadePending)
    {
        if (fading)
        {
            const float* old = scratch.data();
            const float length = static_cast<float>(blockSize);
            for (int i = 0; i < count; ++i)
            {
                // With a block of 4, t runs 0, 0.25, 0.5, 0.75: the first sample is purely the old
                // path's.
                const float t = static_cast<float>(i) / length;
                samples[i] = (1.0f - t) * old[i] + t * samples[i];
            }
        }
        crossfadePending = false;
    }
}
bool AnalogFilter::hasFiniteState() const noexcept
{
    for (const State* s : {&state, &snapshotState})
        if (!std::isfinite(s->x1) || !std::isfinite(s->x2) || !std::isfinite(s->y1) || !std::isfinite(s->y2))
            return false;
    return true;
}
} // namespace OrkelundDSP
