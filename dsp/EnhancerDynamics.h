#pragma once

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

    // The adaptive attack and release coefficients for an envelope value.
    void coefficientsFor(float envelope, float& attack, float& release) const noexcept;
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
    void updateDerived() noexcept;
    float detect(float& envelope, float x) const noexcept;
    void followEnvelope(float& envelope, float x) const noexcept;
    // The preset's unlinked peak mode, the gains worked out a stretch at a time.
    void processUnlinkedPeaks(float* left, float* right, int count) noexcept;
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
