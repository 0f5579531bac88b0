#pragma once

#include "AnalogFilter.h"
#include "EnhancerDynamics.h"
#include "Simd.h"

#include <array>
#include <vector>

// Adds synthetic harmonics: a high-passed, compressed copy of both channels is bent through a
// polynomial built from ten harmonic amplitudes, low-passed and mixed back onto the input.
class HarmonicEnhancer
{
public:
    static constexpr int numHarmonics = 10;
    static constexpr int numCoefficients = 11;

    void setSampleRate(double rate);
    // Grows the work buffers (never shrinks them) when the block is longer than they are.
    void setBlockSize(int length);
    void setNumSamples(double count);

    void prepare(const float* harmonics, float highPassHz, float lowPassHz, float mixSetting);
    void setHarmonics(const float* harmonics);
    void setHighPass(float offsetHz);
    void setMix(float amount) noexcept;
    void process(float* left, float* right);

    using Polynomial = std::array<float, numCoefficients>;

    // Power-series coefficients of the sum of chebyshev[k] * T_k(x), k = 0 .. 10.
    static Polynomial chebyshevToPowerSeries(const Polynomial& chebyshev) noexcept;

    // Read-only views for tests.
    double getSampleRate() const noexcept { return sampleRate; }
    double getNumSamples() const noexcept { return numSamples; }
    int getBlockSize() const noexcept { return blockSize; }
    float getMix() const noexcept { return mix; }
    float getBaseMix() const noexcept { return baseMix; }
    float getBaseHighPass() const noexcept { return baseHighPass; }
    const Polynomial& getCoefficients() const noexcept { return coefficients; }
    // The shaping polynomial, by Horner's rule.
    float shape(float x) const noexcept;
    Simd::F4 shape(Simd::F4 x) const noexcept;
    std::size_t getWorkCapacity() const noexcept { return workLeft.size(); }
    const OrkelundDSP::AnalogFilter& getHighPassLeft() const noexcept { return highPassLeft; }
    const OrkelundDSP::AnalogFilter& getHighPassRight() const noexcept { return highPassRight; }
    const OrkelundDSP::AnalogFilter& getLowPassLeft() const noexcept { return lowPassLeft; }
    const OrkelundDSP::AnalogFilter& getLowPassRight() const noexcept { return lowPassRight; }
    const EnhancerDynamics& getDynamics() const noexcept { return dynamics; }
    bool hasFiniteState() const noexcept;

private:
    void growWorkBuffers(std::size_t length);
    // process with steady filters and the dynamics' frame mode without a knee: everything in
    // a stretch of stereo frames on the stack.
    void processFrames(float* left, float* right, int count) noexcept;

    double sampleRate = 44100.0;
    double numSamples = 0.0;
    int blockSize = 0;
    std::vector<float> workLeft;
    std::vector<float> workRight;
    float mix = 2.0f;
    Polynomial coefficients{};
    OrkelundDSP::AnalogFilter highPassLeft;
    OrkelundDSP::AnalogFilter highPassRight;
    OrkelundDSP::AnalogFilter lowPassLeft;
    OrkelundDSP::AnalogFilter lowPassRight;
    EnhancerDynamics dynamics;
    float baseMix = 1.0f;
    float baseHighPass = 20.0f;
};
