#pragma once

#include "ProtoFilter.h"
#include "SampleCount.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace OrkelundDSP
{
// Second-order low-pass or high-pass section over one channel, in place. A cut-off jump by
// more than a factor of 3, or across the limit just below half the sample rate, crossfades
// from the old to the new coefficients over one block.
class AnalogFilter : public ProtoFilter
{
public:
    static constexpr std::uint8_t lowPass = 2;
    static constexpr std::uint8_t highPass = 3;

    struct Coefficients
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct State
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    void setSampleRate(double rate);
    // Also the crossfade length; grows the crossfade scratch if needed.
    void setBlockSize(int n);
    // Samples that one processBlock call filters; grows the crossfade scratch if needed.
    void setNumSamples(double n);

    void prepare(std::uint8_t typeCode, float cutoffHz, float qValue);
    void reset() noexcept;

    void processBlock(float* samples) override;
    void setFrequency(float hz) override;
    void setFrequencyAndQ(float hz, float qValue) override;
    void setQ(float qValue) override;
    void setGainDb(float dB) override;

    // Read-only views for owners and tests.
    double getSampleRate() const noexcept { return sampleRate; }
    double getNumSamples() const noexcept { return numSamples; }
    int getBlockSize() const noexcept { return blockSize; }
    int getType() const noexcept { return type; }
    float getCutoff() const noexcept { return cutoff; }
    float getQ() const noexcept { return q; }
    float getGain() const noexcept { return gain; }
    bool isCrossfadePending() const noexcept { return crossfadePending; }
    bool isSkippingNextCrossfade() const noexcept { return skipNextCrossfade; }
    bool isAboveNyquist() const noexcept { return aboveNyquist; }
    int getSampleRateInt() const noexcept { return sampleRateInt; }
    Coefficients getCoefficients() const noexcept { return current; }
    Coefficients getSnapshotCoefficients() const noexcept { return snapshot; }
    State getState() const noexcept { return state; }
    // False once a NaN or infinity has reached the section's memories.
    bool hasFiniteState() const noexcept;
    State getSnapshotState() const noexcept { return snapshotState; }
    std::size_t getScratchCapacity() const noexcept { return scratch.size(); }

    // The cut-off above which a low-pass passes the signal and a high-pass silences it.
    static double limitFor(int sampleRateInteger) noexcept;

    // Runs each chain's sections in series over its channel, like processBlock on each in
    // turn. When none crossfades, all of them run in one loop, so that their recursions overlap.
    template <int N>
    static void processInSeries(AnalogFilter* const (&leftChain)[N], float* left,
                                AnalogFilter* const (&rightChain)[N], float* right) noexcept
    {
        processInSeries(leftChain, left, rightChain, right, [](float&, float&) noexcept {});
    }

    // The same after a per-sample step `before(left, right)` (a recursion of the owner's)
    // over the `before`'s own count of samples, which must be the sections' count.
    template <int N, typename Before>
    static void processInSeries(AnalogFilter* const (&leftChain)[N], float* left,
                                AnalogFilter* const (&rightChain)[N], float* right, Before&& before) noexcept
    {
        const int count = sampleLoopCount(leftChain[0]->numSamples);
        bool together = true;
        for (int k = 0; k < N; ++k)
            for (const AnalogFilter* f : {leftChain[k], rightChain[k]})
                together = together && !f->crossfadePending && sampleLoopCount(f->numSamples) == count;
        if (!together)
        {
            for (int i = 0; i < count; ++i)
                before(left[i], right[i]);
            for (AnalogFilter* f : leftChain)
                f->processBlock(left);
            for (AnalogFilter* f : rightChain)
                f->processBlock(right);
            return;
        }

        Coefficients c[2][N];
        State s[2][N];
        for (int k = 0; k < N; ++k)
        {
            c[0][k] = leftChain[k]->current;
            s[0][k] = leftChain[k]->state;
            c[1][k] = rightChain[k]->current;
            s[1][k] = rightChain[k]->state;
        }
        for (int i = 0; i < count; ++i)
        {
            float l = left[i];
            float r = right[i];
            before(l, r);
            for (int k = 0; k < N; ++k)
            {
                l = step(l, c[0][k], s[0][k]);
                r = step(r, c[1][k], s[1][k]);
            }
            left[i] = l;
            right[i] = r;
        }
        for (int k = 0; k < N; ++k)
        {
            leftChain[k]->state = s[0][k];
            rightChain[k]->state = s[1][k];
        }
    }

private:
    bool isAboveLimit(float hz) const noexcept;
    void computeCoefficients() noexcept;
    void growScratch(std::size_t length);
    static void runSection(float* samples, int count, const Coefficients& c, State& s) noexcept;

    static float step(float x, const Coefficients& c, State& s) noexcept
    {
        const float y = (((c.b0 * x + s.x1 * c.b1) + s.x2 * c.b2) + s.y1 * c.a1) + s.y2 * c.a2;
        s.y2 = s.y1;
        // The offset keeps the feedback path out of denormal numbers when the input falls silent.
        s.y1 = y + 1.0e-18f;
        s.x2 = s.x1;
        s.x1 = x;
        return y;
    }

    double sampleRate = 44100.0;
    double numSamples = 0.0;
    int blockSize = 0;
    State state;
    State snapshotState;
    int type = lowPass;
    bool crossfadePending = false;
    bool skipNextCrossfade = false;
    bool aboveNyquist = false;
    bool aboveNyquistBefore = false;
    int sampleRateInt = 44100;
    float cutoff = 1000.0f;
    float q = 1.0f;
    float gain = 1.0f;
    Coefficients current;
    Coefficients snapshot;
    float sampleRateFloat = 44100.0f;

    // Old-coefficient path of a crossfade; sized with the block length, never per block.
    std::vector<float> scratch;
};
} // namespace OrkelundDSP
