#pragma once

#include "AnalogFilter.h"
#include "HarmonicEnhancer.h"
#include "Simd.h"

#include <array>
#include <juce_audio_basics/juce_audio_basics.h>

// The vacuum-tube stage: input gain, harmonic enhancer, clamp, asymmetric tube curve,
// DC blocker and output low-pass and high-pass filters, set by 13 integer parameters.
class ValveCircuit
{
public:
    static constexpr int numParameters = 13;
    static constexpr int numHarmonics = HarmonicEnhancer::numHarmonics;
    static constexpr int triodeProgram = 5;
    static constexpr int pentodeProgram = 6;

    enum ParameterIndex
    {
        clearIndex = 0,
        driveIndex = 3,
        polarityIndex = 5,
        lowPassIndex = 6,
        highPassIndex = 7,
        stereoIndex = 8,
        filterPositionIndex = 9,
        biasIndex = 10,
        softClipIndex = 11,
        enhancerIndex = 12
    };

    void setSampleRate(double rate);
    void setBlockSize(int length);
    void setNumSamples(double count);

    void activate() noexcept;
    void prepare();
    void setParameter(int index, int value);
    // Programs 5 ("triode") and 6 ("pentode"); other numbers are ignored.
    void setProgram(int programNumber);
    void reset() noexcept;
    void process(juce::AudioSampleBuffer& buffer);

    // Read-only views for the engine and tests.
    bool isPrepared() const noexcept { return prepared; }
    float getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    int getParameter(int index) const noexcept;
    int getProgram() const noexcept { return program; }
    float getWorkPoint() const noexcept { return workPoint; }
    float getDistortion() const noexcept { return distortion; }
    float getZeroOffset() const noexcept { return zeroOffset; }
    float getValueAtWorkPoint() const noexcept { return valueAtWorkPoint; }
    float getInputGain() const noexcept { return inputGain; }
    float getDcCoefficient() const noexcept { return dcCoefficient; }
    float getDcOutLeft() const noexcept { return dcOutLeft; }
    float getDcOutRight() const noexcept { return dcOutRight; }
    float getDcInLeft() const noexcept { return dcInLeft; }
    float getDcInRight() const noexcept { return dcInRight; }
    float getLowPassCutoff() const noexcept { return lowPassLeft.getCutoff(); }
    float getHighPassCutoff() const noexcept { return highPassLeft.getCutoff(); }
    const std::array<float, numHarmonics>& getHarmonics() const noexcept { return harmonics; }
    const OrkelundDSP::AnalogFilter& getLowPassLeft() const noexcept { return lowPassLeft; }
    const OrkelundDSP::AnalogFilter& getLowPassRight() const noexcept { return lowPassRight; }
    const OrkelundDSP::AnalogFilter& getHighPassLeft() const noexcept { return highPassLeft; }
    const OrkelundDSP::AnalogFilter& getHighPassRight() const noexcept { return highPassRight; }
    const HarmonicEnhancer& getEnhancer() const noexcept { return enhancer; }
    // False once a NaN or infinity has reached a filter, the DC blocker or the enhancer.
    bool hasFiniteState() const noexcept;

    // The tube transfer curve with the current constants, before the DC blocker.
    float tubeCurve(float x) const noexcept;
    Simd::F4 tubeCurve(Simd::F4 x) const noexcept;

private:
    // The curve's settings as a copy for a loop, which stores to the audio cannot change.
    struct CurveSettings
    {
        float workPoint, distortion, valueAtWorkPoint, zeroOffset;
    };
    CurveSettings curveSettings() const noexcept
    {
        return {workPoint, distortion, valueAtWorkPoint, zeroOffset};
    }
    static Simd::F4 tubeCurve(const CurveSettings& curve, Simd::F4 x) noexcept;

    void updateTubeConstants() noexcept;
    void runTubeAndDcBlocker(float* samples, int count, float& dcOutMemory, float& dcInMemory) const noexcept;
    // The same for both channels, the curve four samples at a time, then the output filters:
    // the four filters' processBlock after it, sample by sample.
    void runTubeDcBlockersAndFilters(float* left, float* right, int count) noexcept;

    bool prepared = false;
    float sampleRate = 44100.0f;
    int blockSize = 0;
    std::array<int, numParameters> parameters{};
    float workPoint = -1.0f;
    float distortion = 0.5f;
    float dcOutLeft = 0.0f;
    float dcOutRight = 0.0f;
    float dcInLeft = 0.0f;
    float dcInRight = 0.0f;
    bool dcBlockerPrimed = false; // false after a reset until the next processed sample
    float dcCoefficient = 1.0f - 40.0f / 44100.0f;
    std::array<float, numHarmonics> harmonics{};
    float zeroOffset = 0.0f;
    float valueAtWorkPoint = 0.0f;
    float inputGain = 1.0f;
    OrkelundDSP::AnalogFilter lowPassLeft;
    OrkelundDSP::AnalogFilter lowPassRight;
    OrkelundDSP::AnalogFilter highPassLeft;
    OrkelundDSP::AnalogFilter highPassRight;
    HarmonicEnhancer enhancer;
    int program = triodeProgram;
};
