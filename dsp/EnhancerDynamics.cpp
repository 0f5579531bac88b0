/*
 * Compresses a stereo signal in place: a detector follows each channel's level, a curve in dB
 * turns the level into a gain, and the gain multiplies the samples. The integer parameters go
 * through setParameter, which refreshes the derived floats that the audio code reads. Call
 * initialise after the sample rate is set and before any setParameter, because the time
 * coefficients use the inverse rate it stores. process then takes either the interleaved frame
 * path or a plain per-sample loop, and both keep their envelopes, peaks and hold counters in the
 * members between blocks.
 */
#include "EnhancerDynamics.h"
#include "BlockLoops.h"
#include "FastMath.h"
#include "FastPaths.h"
#include "SampleCount.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
// 2.302585 is ln 10, so -20 dB gives 0.1.
float dbToGain(float dB) noexcept
{
    return std::exp(dB * 2.302585f / 20.0f);
}

// The per-sample form, on the math functions the block loops use too.
float sampleDbToGain(float dB) noexcept
{
    return FastMath::exp(dB * 2.302585f / 20.0f);
}
} // namespace

void EnhancerDynamics::initialise() noexcept
{
    thresholdDb = -24;
    ratio = 4;
    makeupDb = -10;
    attackMs = 20;
    releaseMs = 50;
    autoGain = 1;
    unlinked = 0;
    knee = 30;
    peakMode = 0;

    envLeft = 0.0f;
    envRight = 0.0f;
    gainLeft = 1.0f;
    gainLeftPrev = 1.0f;
    gainRight = 1.0f;
    gainRightPrev = 1.0f;
    peakLeft = 0.0f;
    peakRight = 0.0f;
    holdLeft = 0;
    holdRight = 0;

    // The derived values follow with the next setParameter (loadPreset runs right after).
    ratioF = 1.0f;
    kneeFraction = 0.0f;

    // 12.5 ms in whole samples: 600 at 48 kHz, 551 at 44.1 kHz.
    holdLength = static_cast<int>(sampleRate * 0.0125);
    invSampleRate = 1.0f / static_cast<float>(sampleRate);
}

// Goes through setParameter rather than writing the members, so that the coefficients and curve
// constants follow each value.
void EnhancerDynamics::loadPreset() noexcept
{
    setParameter(thresholdIndex, -20);
    setParameter(ratioIndex, 15);
    setParameter(makeupIndex, -3);
    setParameter(attackIndex, 5);
    setParameter(releaseIndex, 50);
    setParameter(autoGainIndex, 0);
    setParameter(kneeIndex, 0);
    setParameter(unlinkedIndex, 1);
    setParameter(peakModeIndex, 1);
}

void EnhancerDynamics::setParameter(int index, int value) noexcept
{
    switch (index)
    {
    case thresholdIndex:
        thresholdDb = value;
        thresholdF = static_cast<float>(value);
        break;
    case ratioIndex:
        ratio = value;
        ratioF = static_cast<float>(value);
        break;
    case makeupIndex: makeupDb = value; break;
    case attackIndex:
        attackMs = value;
        // One-pole coefficient dt / (T + dt): 5 ms at 48 kHz gives 1 / 241, about 0.00415. A time
        // of 0 gives 1, which follows the input at once.
        attackCoef = invSampleRate / (static_cast<float>(value) / 1000.0f + invSampleRate);
        break;
    case releaseIndex:
        releaseMs = value;
        releaseCoef = invSampleRate / (static_cast<float>(value) / 1000.0f + invSampleRate);
        break;
    case autoGainIndex: autoGain = value; break;
    case kneeIndex:
        knee = value;
        // Dividing by 100.1 keeps the fraction below 1 even at 100, so with a negative threshold
        // the knee ends just under 0 dB.
        kneeFraction = static_cast<float>(value) / 100.1f;
        break;
    case unlinkedIndex: unlinked = value; break;
    case peakModeIndex: peakMode = value; break;
    default: break;
    }

    updateDerived();
}

// Rebuilds every curve constant from thresholdF, ratioF, kneeFraction and makeupDb, in dependency
// order. It runs after any setParameter call, whichever index was given.
void EnhancerDynamics::updateDerived() noexcept
{
    log2Ratio = std::log(ratioF) / 0.693147f;
    kneeWidthDb = -(thresholdF * kneeFraction);
    invLog2Ratio = static_cast<float>(1.0 / static_cast<double>(log2Ratio));
    invRatio = static_cast<float>(1.0 / static_cast<double>(ratioF));
    // With a knee of 0 the width is 0 and this becomes infinite. The scalar gainFor then never
    // reads it, since kneeTopDb equals thresholdF and its middle branch cannot be reached.
    invKneeWidth = static_cast<float>(1.0 / static_cast<double>(kneeWidthDb));
    kneeOffsetDb = invLog2Ratio * kneeWidthDb;
    kneeTopDb = kneeWidthDb + thresholdF;
    // The negative of the curve's output for a 0 dB input, so that full scale returns to 0 dB.
    // Threshold -20, ratio 4 and no knee give -5 + 20 = 15 dB.
    autoGainDb = kneeTopDb / ratioF - (kneeWidthDb / log2Ratio + thresholdF);
    autoGainLin = dbToGain(autoGainDb);
    // Starts afresh from makeupDb each time, so the automatic gain is not multiplied in
    // repeatedly.
    makeupLin = dbToGain(static_cast<float>(makeupDb));
    if (autoGain != 0)
        makeupLin = makeupLin * autoGainLin;
}

int EnhancerDynamics::getParameter(int index) const noexcept
{
    switch (index)
    {
    case thresholdIndex: return thresholdDb;
    case ratioIndex: return ratio;
    case makeupIndex: return makeupDb;
    case attackIndex: return attackMs;
    case releaseIndex: return releaseMs;
    case autoGainIndex: return autoGain;
    case kneeIndex: return knee;
    case unlinkedIndex: return unlinked;
    case peakModeIndex: return peakMode;
    default: return 0;
    }
}

// Speeds up the attack and slows the release as the envelope nears full scale. From 0.9 to 1.0 the
// attack rises linearly to 1 and the release is divided by 1 up to 1.9; at 0.95 the divisor is
// 1.45. From 1.0 on, the attack is immediate and the release a tenth of its set coefficient.
void EnhancerDynamics::coefficientsFor(float envelope, float& attack, float& release) const noexcept
{
    if (envelope < 0.9f)
    {
        attack = attackCoef;
        release = releaseCoef;
    }
    else if (envelope < 1.0f)
    {
        attack = (1.0f - attackCoef) * (envelope - 0.9f) * 10.0f + attackCoef;
        release = releaseCoef / ((envelope - 0.9f) * 9.0f + 1.0f);
    }
    else
    {
        attack = 1.0f;
        release = releaseCoef * 0.1f;
    }
}

// Works out the curve's output level minus the input level in dB, then converts that to a factor
// and applies the make-up gain. For threshold -20, ratio 15, no knee and an envelope of 1, the
// level is 0 dB and the difference 20 / 15 - 20 = -18.7 dB, a gain of about 0.117 before make-up.
float EnhancerDynamics::gainFor(float envelope) const noexcept
{
    const float level = FastMath::log(envelope) * 20.0f / 2.302585f;

    float g;
    if (level < thresholdF)
    {
        g = makeupLin;
    }
    else if (level < kneeTopDb)
    {
        const float d = level - thresholdF;
        // The divisor grows from 1 at the threshold to log2Ratio at the knee's top. There the
        // output is threshold + kneeWidthDb / log2Ratio, which is where the straight section below
        // starts, so the curve has no step.
        const float k = (log2Ratio - 1.0f) * d * invKneeWidth + 1.0f;
        g = sampleDbToGain(d / k + thresholdF - level) * makeupLin;
    }
    else
    {
        g = sampleDbToGain((level - kneeTopDb) * invRatio + (thresholdF + kneeOffsetDb) - level) * makeupLin;
    }

    // Floors the gain at -100 dB.
    if (g < 1.0e-5f)
        g = 1.0e-5f;
    return g;
}

Simd::F4 EnhancerDynamics::gainFor(Simd::F4 envelope) const noexcept
{
    const LaneConstants c = laneConstants();
    // The knee setting is common to the four lanes, so it is chosen once as a template argument.
    return hasKnee() ? gainForLanes<true>(c, envelope) : gainForLanes<false>(c, envelope);
}

void EnhancerDynamics::followEnvelope(float& envelope, float x) const noexcept
{
    float attack = 0.0f;
    float release = 0.0f;
    // The coefficients depend on the envelope before this sample is mixed in.
    coefficientsFor(envelope, attack, release);
    const float c = x > envelope ? attack : release;
    envelope = (1.0f - c) * envelope + c * x;
}

float EnhancerDynamics::detect(float& envelope, float x) const noexcept
{
    followEnvelope(envelope, x);
    return gainFor(envelope);
}

// Keeps a new maximum for holdLength samples, then lets it decay by 0.9998 per sample, halving in
// about 3466 samples. While decaying, the counter loses one and gains one, so it stays at
// holdLength + 1 until a louder sample resets it. The comparison uses the already decayed peak,
// and the result is capped at 20.
void EnhancerDynamics::holdPeak(float magnitude, float& peak, int& hold) const noexcept
{
    // Selects rather than branches: the signal decides them.
    const bool decaying = hold > holdLength;
    hold = decaying ? hold - 1 : hold;
    peak = decaying ? peak * 0.9998f : peak;
    hold = hold + 1;
    const bool rising = magnitude > peak;
    peak = rising ? magnitude : peak;
    hold = rising ? 0 : hold;
    peak = peak > 20.0f ? 20.0f : peak;
}

// Left is lane 0 and right lane 1; the other two lanes are idle zeros. storeDetectors must write
// the lanes back, or the next block would start from old values.
EnhancerDynamics::Detectors EnhancerDynamics::loadDetectors() const noexcept
{
    return {Simd::set(peakLeft, peakRight, 0.0f, 0.0f), Simd::set(envLeft, envRight, 0.0f, 0.0f),
            Simd::setInt(holdLeft, holdRight, 0, 0)};
}

void EnhancerDynamics::storeDetectors(const Detectors& d) noexcept
{
    peakLeft = Simd::lane0(d.peak);
    peakRight = Simd::lane1(d.peak);
    envLeft = Simd::lane0(d.envelope);
    envRight = Simd::lane1(d.envelope);
    holdLeft = Simd::lane0(d.hold);
    holdRight = Simd::lane1(d.hold);
}

BRASSWICK_BLOCK_LOOPS void EnhancerDynamics::computeAndApplyGains(float* frames, float* envelopes, int count,
                                                                  const LaneConstants& c) noexcept
{
    // Results start at index 2. An odd count writes up to index 2 * count + 3, which the extra
    // elements cover.
    float gains[2 * maxFrames + 6];
    // An odd count leaves half a register: pad with a harmless level.
    Simd::storePair(envelopes + 2 * count, Simd::splat(1.0f));
    // The levels, the exponents and the gains each in a loop of their own: in one loop each
    // value's chain (log, the dB arithmetic, exp) is too long for the processor to keep
    // enough of them in flight.
    float exponents[2 * maxFrames + 4];
    // gains first serves as storage for the levels; the last loop reads each level before
    // overwriting it with the gain.
    for (int j = 0; j < 2 * count; j += 4)
        Simd::store(gains + 2 + j, levelFor(Simd::load(envelopes + j)));
    if (hasKnee())
        for (int j = 0; j < 2 * count; j += 4)
            Simd::store(exponents + j, exponentAt<true>(c, Simd::load(gains + 2 + j)));
    else
        for (int j = 0; j < 2 * count; j += 4)
            Simd::store(exponents + j, exponentAt<false>(c, Simd::load(gains + 2 + j)));
    for (int j = 0; j < 2 * count; j += 4)
        Simd::store(gains + 2 + j, gainFrom(c, Simd::load(gains + 2 + j), Simd::load(exponents + j)));
    applyComputedGains(frames, gains, count);
}

void EnhancerDynamics::processFrames(float* frames, int count) noexcept
{
    float envelopes[2 * maxFrames + 4];
    Detectors d = loadDetectors();
    const LaneConstants c = laneConstants();
    // The detectors stay in d across the chunks, and each chunk is fully detected before its gains
    // are applied, so detection sees the input samples.
    for (int start = 0; start < count; start += maxFrames)
    {
        const int n = std::min(maxFrames, count - start);
        float* const f = frames + 2 * start;
        for (int i = 0; i < n; ++i)
            Simd::storePair(envelopes + 2 * i, detectFrame(d, c, Simd::loadPair(f + 2 * i)));
        applyGains(f, envelopes, n);
    }
    storeDetectors(d);
}

void EnhancerDynamics::process(float* left, float* right) noexcept
{
    const int count = sampleLoopCount(numSamples);

    // The frame path wants left and right interleaved, so each chunk is packed, processed and
    // unpacked again.
    if (FastPaths::enabled && runsFrames())
    {
        float frames[2 * maxFrames + 4];
        for (int start = 0; start < count; start += maxFrames)
        {
            const int n = std::min(maxFrames, count - start);
            for (int i = 0; i < n; ++i)
            {
                frames[2 * i] = left[start + i];
                frames[2 * i + 1] = right[start + i];
            }
            processFrames(frames, n);
            for (int i = 0; i < n; ++i)
            {
                left[start + i] = frames[2 * i];
                right[start + i] = frames[2 * i + 1];
            }
        }
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        if (peakMode != 0)
        {
            holdPeak(std::fabs(left[i]), peakLeft, holdLeft);
            holdPeak(std::fabs(right[i]), peakRight, holdRight);
        }
        else
        {
            // Without peak mode the raw samples go to the detector, which takes their magnitude
            // below.
            peakRight = right[i];
            peakLeft = left[i];
        }

        float appliedRight = 1.0f;
        float x;
        if (unlinked != 0)
        {
            gainRight = detect(envRight, std::fabs(peakRight));
            // Blends this sample's gain with the previous raw gain, not with the smoothed one. A
            // step from 1 to 0.5 therefore gives 0.8 and then 0.5.
            appliedRight = gainRight * 0.4f + gainRightPrev * 0.6f;
            x = std::fabs(peakLeft);
        }
        else
        {
            // Linked channels share one envelope driven by the mean magnitude: 0.8 and 0.2 give
            // 0.5, and the left gain is applied to both.
            x = (std::fabs(peakLeft) + std::fabs(peakRight)) * 0.5f;
        }

        gainLeft = detect(envLeft, x);
        const float appliedLeft = gainLeft * 0.4f + gainLeftPrev * 0.6f;

        left[i] = left[i] * appliedLeft;
        right[i] = right[i] * (unlinked != 0 ? appliedRight : appliedLeft);
        // Updated only after use, as the blend above needs the previous sample's value.
        if (unlinked != 0)
            gainRightPrev = gainRight;
        gainLeftPrev = gainLeft;

        if (peakMode != 0)
        {
            left[i] = clampTo999(left[i]);
            right[i] = clampTo999(right[i]);
        }
    }
}

// A NaN in an envelope stays there, because each update mixes in the old value; this lets an owner
// detect it.
bool EnhancerDynamics::hasFiniteState() const noexcept
{
    for (const float v :
         {envLeft, envRight, peakLeft, peakRight, gainLeft, gainRight, gainLeftPrev, gainRightPrev})
        if (!std::isfinite(v))
            return false;
    return true;
}
