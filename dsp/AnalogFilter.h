#pragma once

#include "ProtoFilter.h"
#include "SampleCount.h"
#include "Simd.h"

#include <cstdint>
#include <cstring>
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

    // Four sections' coefficients and memories, one per lane, stepped together.
    struct Lanes
    {
        Simd::F4 b0, b1, b2, a1, a2, x1, x2, y1, y2;

        static Lanes of(AnalogFilter* const (&f)[4]) noexcept
        {
            using Simd::F4;
            // Each filter's coefficients and memories as a row, the rows transposed into lanes.
            static_assert(sizeof(State) == 4 * sizeof(float) && sizeof(Coefficients) == 5 * sizeof(float),
                          "rows of plain floats");
            const auto row = [](const void* first) noexcept
            {
                float v[4];
                std::memcpy(v, first, sizeof(v));
                return Simd::load(v);
            };
            F4 b0 = row(&f[0]->current), b1 = row(&f[1]->current), b2 = row(&f[2]->current),
               a1 = row(&f[3]->current);
            Simd::transpose(b0, b1, b2, a1);
            F4 x1 = row(&f[0]->state), x2 = row(&f[1]->state), y1 = row(&f[2]->state), y2 = row(&f[3]->state);
            Simd::transpose(x1, x2, y1, y2);
            const F4 a2 = Simd::set(f[0]->current.a2, f[1]->current.a2, f[2]->current.a2, f[3]->current.a2);
            return {b0, b1, b2, a1, a2, x1, x2, y1, y2};
        }

        void storeTo(AnalogFilter* const (&f)[4]) const noexcept
        {
            Simd::F4 rows[4] = {x1, x2, y1, y2};
            Simd::transpose(rows[0], rows[1], rows[2], rows[3]);
            // Lanes 2 and 3 last: where they repeat lanes 0 and 1, they hold the same values.
            for (int k : {0, 1, 2, 3})
            {
                float v[4];
                Simd::store(v, rows[k]);
                std::memcpy(&f[k]->state, v, sizeof(v));
            }
        }

        Simd::F4 step(Simd::F4 x) noexcept
        {
            using Simd::splat;
            const Simd::F4 y = (((b0 * x + x1 * b1) + x2 * b2) + y1 * a1) + y2 * a2;
            y2 = y1;
            y1 = y + splat(1.0e-18f);
            x2 = x1;
            x1 = x;
            return y;
        }

        // step() in the lanes of `active` only; the others keep their memories.
        Simd::F4 stepOnly(Simd::F4 x, Simd::M4 active) noexcept
        {
            const Lanes before = *this;
            const Simd::F4 y = step(x);
            x1 = Simd::select(active, x1, before.x1);
            x2 = Simd::select(active, x2, before.x2);
            y1 = Simd::select(active, y1, before.y1);
            y2 = Simd::select(active, y2, before.y2);
            return y;
        }
    };

    // True when one processBlock call would filter `count` samples with no crossfade, so
    // the section may run in a shared loop.
    bool isSteadyOver(int count) const noexcept
    {
        return !crossfadePending && sampleLoopCount(numSamples) == count;
    }

    // Runs each chain's two sections in series over its channel, like processBlock on each in
    // turn. When none crossfades, all four run in one register's lanes, the second sections
    // behind the first, so that one set of operations steps all four recursions; per lane the
    // steps are step()'s.
    template <int N>
    static void processInSeries(AnalogFilter* const (&leftChain)[N], float* left,
                                AnalogFilter* const (&rightChain)[N], float* right) noexcept
    {
        processInSeries(leftChain, left, rightChain, right, [](Simd::F4&) noexcept {});
    }

    // The same after a per-sample step `before(lanes)` (a recursion of the owner's) over the
    // sections' count of samples; lanes 0 and 1 hold the left and right sample, 2 and 3 copies.
    // Inline, so that each copy of the owner's block loops (BlockLoops.h) has its own.
    template <int N, typename Before>
    [[gnu::always_inline]] static void processInSeries(AnalogFilter* const (&leftChain)[N], float* left,
                                                       AnalogFilter* const (&rightChain)[N], float* right,
                                                       Before&& before) noexcept
    {
        static_assert(N == 2, "one register holds two sections of two channels");
        using namespace Simd;
        const int count = sampleLoopCount(leftChain[0]->numSamples);
        bool together = true;
        for (int k = 0; k < N; ++k)
            together = together && leftChain[k]->isSteadyOver(count) && rightChain[k]->isSteadyOver(count);
        if (!together)
        {
            for (int i = 0; i < count; ++i)
            {
                F4 v = set(left[i], right[i], left[i], right[i]);
                before(v);
                left[i] = lane0(v);
                right[i] = lane1(v);
            }
            for (AnalogFilter* f : leftChain)
                f->processBlock(left);
            for (AnalogFilter* f : rightChain)
                f->processBlock(right);
            return;
        }
        if (count == 0)
            return;

        // Lanes: left and right of the first section, then of the second.
        AnalogFilter* const lanes[4] = {leftChain[0], rightChain[0], leftChain[1], rightChain[1]};
        Lanes f = Lanes::of(lanes);
        const auto first = [&](int i) noexcept
        {
            F4 v = set(left[i], right[i], left[i], right[i]);
            before(v);
            return v;
        };
        // The second sections' output for sample i, from lanes 2 and 3.
        const auto emit = [&](int i, F4 y) noexcept
        {
            const F4 done = highHalves(y, y);
            left[i] = lane0(done);
            right[i] = lane1(done);
        };
        const M4 firstOnly = mask(true, true, false, false);
        const M4 secondOnly = mask(false, false, true, true);
        // The second sections run two samples behind the first: one behind, each step's input
        // would wait on the step before it through the whole sum, a longer chain than the
        // recursions' own.
        F4 older = f.stepOnly(first(0), firstOnly);
        if (count > 1)
        {
            F4 newer = f.stepOnly(first(1), firstOnly);
            for (int i = 2; i < count; ++i)
            {
                const F4 y = f.step(lowHalves(first(i), older));
                emit(i - 2, y);
                older = newer;
                newer = y;
            }
            emit(count - 2, f.stepOnly(lowHalves(older, older), secondOnly));
            older = newer;
        }
        emit(count - 1, f.stepOnly(lowHalves(older, older), secondOnly));
        f.storeTo(lanes);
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
