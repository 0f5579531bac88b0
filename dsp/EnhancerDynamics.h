#pragma once

#include "FastMath.h"
#include "Simd.h"

// Compressor and peak limiter for the harmonic enhancer's high-passed copies, in place.
class EnhancerDynamics
{
public:
    enum ParameterIndex
    {
        thresholdIndex = 0,
        ratioIndex = 1,
        makeupIndex = 2,
        attackIndex = 3,
        releaseIndex = 4,
        autoGainIndex = 5,
        kneeIndex = 6,
        unlinkedIndex = 7,
        peakModeIndex = 8,
        numParameters = 9
    };

    void setSampleRate(double rate) noexcept { sampleRate = rate; }
    void setBlockSize(int n) noexcept { blockSize = n; }
    void setNumSamples(double n) noexcept { numSamples = n; }

    // Parameter defaults and cleared state; also takes the sample rate into the hold length.
    void initialise() noexcept;
    // The fixed set the enhancer runs with.
    void loadPreset() noexcept;
    void setParameter(int index, int value) noexcept;
    void process(float* left, float* right) noexcept;

    // What process does in the unlinked peak mode (runsFrames), on interleaved frames
    // (left, right, left, ...) in place; the buffer has room for 4 floats beyond the last.
    bool runsFrames() const noexcept { return peakMode != 0 && unlinked != 0; }
    void processFrames(float* frames, int count) noexcept;

    // The same in two steps, for loops that produce the frames one at a time: detectFrame
    // per frame, its envelope kept, then applyGains over at most maxFrames frames (both
    // buffers with room for 4 floats beyond the last frame).
    static constexpr int maxFrames = 64;
    struct Detectors
    {
        // Left and right in lanes 0 and 1; 2 and 3 idle at 0.
        Simd::F4 peak, envelope;
        Simd::I4 hold;
    };
    Detectors loadDetectors() const noexcept;
    void storeDetectors(const Detectors& d) noexcept;

    // The settings the lane forms use, splatted once for a whole loop: members read inside
    // it would be read again after every store to the audio.
    struct LaneConstants
    {
        Simd::I4 holdLength;
        Simd::F4 attack, release, loudRelease;
        Simd::F4 threshold, kneeTop, invRatio, aboveKneeOffset, makeup, kneeSlope, invKneeWidth;
    };
    LaneConstants laneConstants() const noexcept
    {
        using Simd::splat;
        return {Simd::splatInt(holdLength),
                splat(attackCoef),
                splat(releaseCoef),
                splat(releaseCoef) * splat(0.1f),
                splat(thresholdF),
                splat(kneeTopDb),
                splat(invRatio),
                splat(thresholdF + kneeOffsetDb),
                splat(makeupLin),
                splat(log2Ratio - 1.0f),
                splat(invKneeWidth)};
    }

    // holdPeak and followEnvelope for a frame in lanes 0 and 1; the new envelope.
    Simd::F4 detectFrame(Detectors& d, const LaneConstants& c, Simd::F4 frame) const noexcept
    {
        using namespace Simd;
        const F4 magnitude = abs(frame);
        const M4 decaying = d.hold > c.holdLength;
        d.hold = d.hold + maskInt(decaying) + splatInt(1);
        d.peak = select(decaying, d.peak * splat(0.9998f), d.peak);
        const M4 rising = magnitude > d.peak;
        d.peak = maxOf(magnitude, d.peak);
        d.hold = bits(zeroWhere(rising, fromBits(d.hold)));
        d.peak = minOf(splat(20.0f), d.peak);

        const F4 x = abs(d.peak);
        F4 attack = c.attack;
        F4 release = c.release;
        // Below 0.9 (the usual case) the coefficients are the constants, and at 1 or above
        // (a loud passage) others; only between them do they depend on the envelope, which
        // puts a division on the recursion. Lanes 0 and 1 decide.
        constexpr int both = 3;
        if ((laneBits(d.envelope < splat(0.9f)) & both) != both)
        {
            if ((laneBits(d.envelope < splat(1.0f)) & both) == 0)
            {
                attack = splat(1.0f);
                release = c.loudRelease;
            }
            else
            {
                coefficientsFor(d.envelope, attack, release);
            }
        }
        const F4 coefficient = select(x > d.envelope, attack, release);
        d.envelope = (splat(1.0f) - coefficient) * d.envelope + coefficient * x;
        return d.envelope;
    }
    // The gains for count frames' envelopes (count at most maxFrames), smoothed and applied,
    // then a memoryless step `then` (for one value and for lanes) on each value.
    template <typename Then>
    void applyGains(float* frames, float* envelopes, int count, const LaneConstants& c,
                    const Then& then) noexcept
    {
        computeAndApplyGains(frames, envelopes, count, c);
        // The step in a loop of its own, for the same reason as computeAndApplyGains's loops.
        int j = 0;
        for (; j + 4 <= 2 * count; j += 4)
            Simd::store(frames + j, then(Simd::load(frames + j)));
        for (; j < 2 * count; ++j)
            frames[j] = then(frames[j]);
    }
    void applyGains(float* frames, float* envelopes, int count) noexcept
    {
        computeAndApplyGains(frames, envelopes, count, laneConstants());
    }

    // Without a knee (its top at the threshold) the knee's curve is never picked, and the
    // gains skip working it out.
    bool hasKnee() const noexcept { return kneeTopDb > thresholdF; }

    // The adaptive attack and release coefficients for an envelope value.
    void coefficientsFor(float envelope, float& attack, float& release) const noexcept;
    void coefficientsFor(Simd::F4 envelope, Simd::F4& attack, Simd::F4& release) const noexcept
    {
        using namespace Simd;
        // The one-value form's three cases as selects (NaN takes the last, as there).
        const F4 a = splat(attackCoef);
        const F4 r = splat(releaseCoef);
        const F4 over = envelope - splat(0.9f);
        const F4 adaptiveAttack = (splat(1.0f) - a) * over * splat(10.0f) + a;
        const F4 adaptiveRelease = r / (over * splat(9.0f) + splat(1.0f));
        const M4 below = envelope < splat(0.9f);
        const M4 inRange = envelope < splat(1.0f);
        attack = select(below, a, select(inRange, adaptiveAttack, splat(1.0f)));
        release = select(below, r, select(inRange, adaptiveRelease, r * splat(0.1f)));
    }
    // The raw gain (before smoothing) for an envelope value.
    float gainFor(float envelope) const noexcept;
    // gainFor for four envelope values.
    Simd::F4 gainFor(Simd::F4 envelope) const noexcept;

    // Read-only views for tests.
    int getParameter(int index) const noexcept;
    double getSampleRate() const noexcept { return sampleRate; }
    double getNumSamples() const noexcept { return numSamples; }
    int getBlockSize() const noexcept { return blockSize; }
    int getHoldLength() const noexcept { return holdLength; }
    float getAttackCoef() const noexcept { return attackCoef; }
    float getReleaseCoef() const noexcept { return releaseCoef; }
    float getMakeupLin() const noexcept { return makeupLin; }
    float getLog2Ratio() const noexcept { return log2Ratio; }
    float getKneeTopDb() const noexcept { return kneeTopDb; }
    float getKneeWidthDb() const noexcept { return kneeWidthDb; }
    float getAutoGainDb() const noexcept { return autoGainDb; }
    float getAutoGainLin() const noexcept { return autoGainLin; }
    float getEnvelopeLeft() const noexcept { return envLeft; }
    bool hasFiniteState() const noexcept;
    float getEnvelopeRight() const noexcept { return envRight; }
    float getPeakLeft() const noexcept { return peakLeft; }
    float getPeakRight() const noexcept { return peakRight; }
    int getHoldLeft() const noexcept { return holdLeft; }
    int getHoldRight() const noexcept { return holdRight; }
    float getGainLeft() const noexcept { return gainLeft; }
    float getGainRight() const noexcept { return gainRight; }
    float getGainLeftPrev() const noexcept { return gainLeftPrev; }
    float getGainRightPrev() const noexcept { return gainRightPrev; }

private:
    // The raw gain in three steps: the envelope's level in dB, the exponent of the gain at that
    // level, and the gain.
    static Simd::F4 levelFor(Simd::F4 envelope) noexcept
    {
        using Simd::splat;
        return FastMath::log(envelope) * splat(20.0f) / splat(2.302585f);
    }
    template <bool withKnee> Simd::F4 exponentAt(const LaneConstants& c, Simd::F4 level) const noexcept
    {
        using namespace Simd;
        const F4 aboveKnee = (level - c.kneeTop) * c.invRatio + c.aboveKneeOffset - level;
        F4 reduction = aboveKnee;
        if (withKnee)
        {
            const F4 d = level - c.threshold;
            const F4 k = c.kneeSlope * d * c.invKneeWidth + splat(1.0f);
            const F4 inKnee = d / k + c.threshold - level;
            reduction = select(level < c.kneeTop, inKnee, aboveKnee);
        }
        // The one-value form's dB-to-gain: e^(dB ln 10 / 20).
        return reduction * splat(2.302585f) / splat(20.0f);
    }
    static Simd::F4 gainFrom(const LaneConstants& c, Simd::F4 level, Simd::F4 exponent) noexcept
    {
        using namespace Simd;
        const F4 compressed = FastMath::exp(exponent) * c.makeup;
        const F4 g = select(level < c.threshold, c.makeup, compressed);
        // The one-value form's g < 1e-5 ? 1e-5 : g, NaN passing, which is what max gives.
        return maxOf(splat(1.0e-5f), g);
    }
    template <bool withKnee> Simd::F4 gainForLanes(const LaneConstants& c, Simd::F4 envelope) const noexcept
    {
        const Simd::F4 level = levelFor(envelope);
        return gainFrom(c, level, exponentAt<withKnee>(c, level));
    }
    // applyGains without the step.
    void computeAndApplyGains(float* frames, float* envelopes, int count, const LaneConstants& c) noexcept;
    // Fills gains[0] and [1] with the previous frame's gains; the rest are this stretch's.
    void applyComputedGains(float* frames, float* gains, int count) noexcept
    {
        using namespace Simd;
        gains[0] = gainLeftPrev;
        gains[1] = gainRightPrev;
        const F4 now = splat(0.4f);
        const F4 before = splat(0.6f);
        int j = 0;
        for (; j + 4 <= 2 * count; j += 4)
        {
            const F4 applied = load(gains + 2 + j) * now + load(gains + j) * before;
            store(frames + j, clampTo999(load(frames + j) * applied));
        }
        for (; j < 2 * count; ++j)
            frames[j] = clampTo999(frames[j] * (gains[2 + j] * 0.4f + gains[j] * 0.6f));

        gainLeft = gains[2 * count];
        gainRight = gains[2 * count + 1];
        gainLeftPrev = gainLeft;
        gainRightPrev = gainRight;
    }

    static float clampTo999(float x) noexcept
    {
        x = x > 0.999f ? 0.999f : x;
        return x < -0.999f ? -0.999f : x;
    }
    static Simd::F4 clampTo999(Simd::F4 x) noexcept
    {
        using namespace Simd;
        // The selects of the one-value form: min and max pick the same lane values, NaN included.
        return maxOf(splat(-0.999f), minOf(splat(0.999f), x));
    }
    void updateDerived() noexcept;
    float detect(float& envelope, float x) const noexcept;
    void followEnvelope(float& envelope, float x) const noexcept;
    void holdPeak(float magnitude, float& peak, int& hold) const noexcept;

    int attackMs = 20;
    int releaseMs = 50;
    int ratio = 4;
    int makeupDb = -10;
    int thresholdDb = -24;
    int autoGain = 1;
    int unlinked = 0;
    int knee = 30;
    int peakMode = 0;

    double sampleRate = 44100.0;
    double numSamples = 0.0;
    int blockSize = 0;
    float envRight = 0.0f;
    float envLeft = 0.0f;
    float thresholdF = -24.0f;
    float kneeWidthDb = 0.0f;
    float kneeTopDb = -24.0f;
    float kneeFraction = 0.0f;
    float ratioF = 1.0f;
    float log2Ratio = 0.0f;
    float autoGainDb = 0.0f;
    float autoGainLin = 1.0f;
    float makeupLin = 1.0f;
    float attackCoef = 1.0f;
    float releaseCoef = 1.0f;
    int holdLeft = 0;
    int holdRight = 0;
    int holdLength = 0;
    float gainRight = 1.0f;
    float gainRightPrev = 1.0f;
    float gainLeft = 1.0f;
    float gainLeftPrev = 1.0f;
    float invLog2Ratio = 0.0f;
    float invRatio = 1.0f;
    float invKneeWidth = 0.0f;
    float kneeOffsetDb = 0.0f;
    float peakLeft = 0.0f;
    float peakRight = 0.0f;
    float invSampleRate = 1.0f / 44100.0f;
};
