#include "EnhancerDynamics.h"
#include "FastMath.h"
#include "FastPaths.h"
#include "SampleCount.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
float dbToGain(float dB) noexcept
{
    return std::exp(dB * 2.302585f / 20.0f);
}

// The per-sample form, on the math functions the block loops use too.
float sampleDbToGain(float dB) noexcept
{
    return FastMath::exp(dB * 2.302585f / 20.0f);
}

Simd::F4 sampleDbToGain(Simd::F4 dB) noexcept
{
    return FastMath::exp(dB * Simd::splat(2.302585f) / Simd::splat(20.0f));
}

float clampTo999(float x) noexcept
{
    x = x > 0.999f ? 0.999f : x;
    return x < -0.999f ? -0.999f : x;
}

Simd::F4 clampTo999(Simd::F4 x) noexcept
{
    using namespace Simd;
    x = select(x > splat(0.999f), splat(0.999f), x);
    return select(x < splat(-0.999f), splat(-0.999f), x);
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

    holdLength = static_cast<int>(sampleRate * 0.0125);
    invSampleRate = 1.0f / static_cast<float>(sampleRate);
}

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
        attackCoef = invSampleRate / (static_cast<float>(value) / 1000.0f + invSampleRate);
        break;
    case releaseIndex:
        releaseMs = value;
        releaseCoef = invSampleRate / (static_cast<float>(value) / 1000.0f + invSampleRate);
        break;
    case autoGainIndex: autoGain = value; break;
    case kneeIndex:
        knee = value;
        kneeFraction = static_cast<float>(value) / 100.1f;
        break;
    case unlinkedIndex: unlinked = value; break;
    case peakModeIndex: peakMode = value; break;
    default: break;
    }

    updateDerived();
}

void EnhancerDynamics::updateDerived() noexcept
{
    log2Ratio = std::log(ratioF) / 0.693147f;
    kneeWidthDb = -(thresholdF * kneeFraction);
    invLog2Ratio = static_cast<float>(1.0 / static_cast<double>(log2Ratio));
    invRatio = static_cast<float>(1.0 / static_cast<double>(ratioF));
    invKneeWidth = static_cast<float>(1.0 / static_cast<double>(kneeWidthDb));
    kneeOffsetDb = invLog2Ratio * kneeWidthDb;
    kneeTopDb = kneeWidthDb + thresholdF;
    autoGainDb = kneeTopDb / ratioF - (kneeWidthDb / log2Ratio + thresholdF);
    autoGainLin = dbToGain(autoGainDb);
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
        const float k = (log2Ratio - 1.0f) * d * invKneeWidth + 1.0f;
        g = sampleDbToGain(d / k + thresholdF - level) * makeupLin;
    }
    else
    {
        g = sampleDbToGain((level - kneeTopDb) * invRatio + (thresholdF + kneeOffsetDb) - level) * makeupLin;
    }

    if (g < 1.0e-5f)
        g = 1.0e-5f;
    return g;
}

Simd::F4 EnhancerDynamics::gainFor(Simd::F4 envelope) const noexcept
{
    using namespace Simd;
    const F4 level = FastMath::log(envelope) * splat(20.0f) / splat(2.302585f);
    const F4 threshold = splat(thresholdF);

    const F4 d = level - threshold;
    const F4 k = splat(log2Ratio - 1.0f) * d * splat(invKneeWidth) + splat(1.0f);
    const F4 inKnee = d / k + threshold - level;
    const F4 aboveKnee =
        (level - splat(kneeTopDb)) * splat(invRatio) + splat(thresholdF + kneeOffsetDb) - level;
    const F4 makeup = splat(makeupLin);
    const F4 compressed = sampleDbToGain(select(level < splat(kneeTopDb), inKnee, aboveKnee)) * makeup;
    const F4 g = select(level < threshold, makeup, compressed);
    return select(g < splat(1.0e-5f), splat(1.0e-5f), g);
}

void EnhancerDynamics::followEnvelope(float& envelope, float x) const noexcept
{
    float attack = 0.0f;
    float release = 0.0f;
    coefficientsFor(envelope, attack, release);
    const float c = x > envelope ? attack : release;
    envelope = (1.0f - c) * envelope + c * x;
}

float EnhancerDynamics::detect(float& envelope, float x) const noexcept
{
    followEnvelope(envelope, x);
    return gainFor(envelope);
}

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

void EnhancerDynamics::processUnlinkedPeaks(float* left, float* right, int count) noexcept
{
    using namespace Simd;
    // The envelopes are recursive, sample by sample; the gains and everything after them
    // depend on the envelope alone, so they run four samples at a time.
    constexpr int stretch = 64;
    float envelopesLeft[stretch], envelopesRight[stretch];
    // Slot 0 holds the previous sample's gain.
    float gainsLeft[stretch + 1], gainsRight[stretch + 1];

    // The peak holds and envelopes of both channels in lanes 0 and 1 (2 and 3 repeat them),
    // with holdPeak's and followEnvelope's steps made selects.
    F4 peak = set(peakLeft, peakRight, peakLeft, peakRight);
    F4 envelope = set(envLeft, envRight, envLeft, envRight);
    I4 hold = setInt(holdLeft, holdRight, holdLeft, holdRight);
    const I4 holdLimit = splatInt(holdLength);
    const F4 one = splat(1.0f);

    for (int start = 0; start < count; start += stretch)
    {
        const int n = std::min(stretch, count - start);
        float* const l = left + start;
        float* const r = right + start;

        for (int i = 0; i < n; ++i)
        {
            const F4 magnitude = abs(set(l[i], r[i], l[i], r[i]));
            const M4 decaying = hold > holdLimit;
            hold = select(decaying, hold - splatInt(1), hold) + splatInt(1);
            peak = select(decaying, peak * splat(0.9998f), peak);
            const M4 rising = magnitude > peak;
            peak = select(rising, magnitude, peak);
            hold = select(rising, splatInt(0), hold);
            peak = select(peak > splat(20.0f), splat(20.0f), peak);

            const F4 x = abs(peak);
            F4 attack = splat(attackCoef);
            F4 release = splat(releaseCoef);
            if (!all(envelope < splat(0.9f)))
            {
                float attackLeft, releaseLeft, attackRight, releaseRight;
                coefficientsFor(lane0(envelope), attackLeft, releaseLeft);
                coefficientsFor(lane1(envelope), attackRight, releaseRight);
                attack = set(attackLeft, attackRight, attackLeft, attackRight);
                release = set(releaseLeft, releaseRight, releaseLeft, releaseRight);
            }
            const F4 attacking = (one - attack) * envelope + attack * x;
            const F4 releasing = (one - release) * envelope + release * x;
            envelope = select(x > envelope, attacking, releasing);
            envelopesLeft[i] = lane0(envelope);
            envelopesRight[i] = lane1(envelope);
        }

        gainsLeft[0] = gainLeftPrev;
        gainsRight[0] = gainRightPrev;
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            store(gainsLeft + 1 + i, gainFor(load(envelopesLeft + i)));
            store(gainsRight + 1 + i, gainFor(load(envelopesRight + i)));
        }
        for (; i < n; ++i)
        {
            gainsLeft[1 + i] = gainFor(envelopesLeft[i]);
            gainsRight[1 + i] = gainFor(envelopesRight[i]);
        }

        const F4 now = splat(0.4f);
        const F4 before = splat(0.6f);
        i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const F4 appliedLeft = load(gainsLeft + 1 + i) * now + load(gainsLeft + i) * before;
            const F4 appliedRight = load(gainsRight + 1 + i) * now + load(gainsRight + i) * before;
            store(l + i, clampTo999(load(l + i) * appliedLeft));
            store(r + i, clampTo999(load(r + i) * appliedRight));
        }
        for (; i < n; ++i)
        {
            const float appliedLeft = gainsLeft[1 + i] * 0.4f + gainsLeft[i] * 0.6f;
            const float appliedRight = gainsRight[1 + i] * 0.4f + gainsRight[i] * 0.6f;
            l[i] = clampTo999(l[i] * appliedLeft);
            r[i] = clampTo999(r[i] * appliedRight);
        }

        gainLeft = gainsLeft[n];
        gainRight = gainsRight[n];
        gainLeftPrev = gainLeft;
        gainRightPrev = gainRight;
    }

    peakLeft = lane0(peak);
    peakRight = lane1(peak);
    envLeft = lane0(envelope);
    envRight = lane1(envelope);
    holdLeft = lane0(hold);
    holdRight = lane1(hold);
}

void EnhancerDynamics::process(float* left, float* right) noexcept
{
    const int count = sampleLoopCount(numSamples);

    if (FastPaths::enabled && peakMode != 0 && unlinked != 0)
    {
        processUnlinkedPeaks(left, right, count);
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
            peakRight = right[i];
            peakLeft = left[i];
        }

        float appliedRight = 1.0f;
        float x;
        if (unlinked != 0)
        {
            gainRight = detect(envRight, std::fabs(peakRight));
            appliedRight = gainRight * 0.4f + gainRightPrev * 0.6f;
            x = std::fabs(peakLeft);
        }
        else
        {
            x = (std::fabs(peakLeft) + std::fabs(peakRight)) * 0.5f;
        }

        gainLeft = detect(envLeft, x);
        const float appliedLeft = gainLeft * 0.4f + gainLeftPrev * 0.6f;

        left[i] = left[i] * appliedLeft;
        right[i] = right[i] * (unlinked != 0 ? appliedRight : appliedLeft);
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

bool EnhancerDynamics::hasFiniteState() const noexcept
{
    for (const float v :
         {envLeft, envRight, peakLeft, peakRight, gainLeft, gainRight, gainLeftPrev, gainRightPrev})
        if (!std::isfinite(v))
            return false;
    return true;
}
