#pragma once

// Filters of one second-order section each, in series over a left and a right channel: the
// two channels side by side in double lanes and every section in one loop, so that their
// recursions overlap. Per lane and section the steps are DirectFormI::process's, and each
// filter hands its output on rounded to float, as a filter's own loop does.

#include "Biquad.h"
#include "DirectFormI.h"
#include "SectionRun.h"
#include "Simd.h"

#include <utility>

namespace Dsp
{
template <int MaxSections> class StereoCascade
{
public:
    // Appends a filter's section with its two channels' memories; false once full.
    bool add(const Biquad& coefficients, DirectFormI& left, DirectFormI& right) noexcept
    {
        if (count == MaxSections)
            return false;
        sections[count] = {&coefficients, {&left, &right}};
        ++count;
        return true;
    }

    // Samples [from, to) in place once it holds all MaxSections filters; false (nothing
    // done) before.
    bool process(float* left, float* right, int from, int to) noexcept
    {
        return process(left, right, from, to,
                       [left, right](int i, float l, float r) noexcept
                       {
                           left[i] = l;
                           right[i] = r;
                       });
    }

    // The same, but each sample's output goes to `out(i, left, right)` instead of back to the
    // channels, so that a loop after the filters can share theirs.
    template <typename Out>
    bool process(const float* left, const float* right, int from, int to, Out&& out) noexcept
    {
        if (count != MaxSections)
            return false;
        run(left, right, from, to, out);
        return true;
    }

    // As process, but each filter's section changes by the sample: sample from + j takes entry
    // j of runs[k] for the k-th filter added (to - from at most SectionRun::length).
    bool processRuns(float* left, float* right, int from, int to, const SectionRun* const* runs) noexcept
    {
        if (count != MaxSections)
            return false;
        using namespace Simd;
        constexpr int N = MaxSections;
        D2 x1[N], x2[N], y1[N], y2[N];
        loadMemories(x1, x2, y1, y2);
        const D2 threshold = splat(DirectFormI::flushThreshold);
        const D2 zero = splat(0.0);

        for (int i = from; i < to; ++i)
        {
            const int j = i - from;
            D2 v = inputAt(left, right, i);
            for (int k = 0; k < N; ++k)
            {
                const SectionRun& c = *runs[k];
                D2 y = ((splat(c.b0[j]) * v + splat(c.b1[j]) * x1[k]) +
                        (splat(c.b2[j]) * x2[k] - splat(c.a2[j]) * y2[k])) -
                       splat(c.a1[j]) * y1[k];
                const M2 tiny = abs(y) < threshold;
                if (any(tiny))
                    y = select(tiny, zero, y);
                x2[k] = x1[k];
                x1[k] = v;
                y2[k] = y1[k];
                y1[k] = y;
                v = roundToFloat(y);
            }
            roundInto(y1[N - 1], left[i], right[i]);
        }
        storeMemories(x1, x2, y1, y2);
        return true;
    }

private:
    // Sample i of both channels in double lanes.
    static Simd::D2 inputAt(const float* left, const float* right, int i) noexcept
    {
        return Simd::pair(static_cast<double>(left[i]), static_cast<double>(right[i]));
    }
    // The last section's output rounded to float once, from its double lanes.
    static void roundInto(Simd::D2 y, float& left, float& right) noexcept
    {
        const Simd::F4 rounded = Simd::narrow(y, y);
        left = Simd::lane0(rounded);
        right = Simd::lane1(rounded);
    }

    struct Section
    {
        const Biquad* coefficients;
        DirectFormI* memory[2];
    };

    template <typename Out>
    void run(const float* left, const float* right, int from, int to, Out& out) noexcept
    {
        using namespace Simd;
        constexpr int N = MaxSections;
        D2 b0[N], b1[N], b2[N], a1[N], a2[N], x1[N], x2[N], y1[N], y2[N];
        // The loops over the sections are unrolled so that these arrays stay in registers;
        // rolled, each block's first and last turns ran on copies on the stack.
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k)
        {
            const Biquad& c = *sections[k].coefficients;
            b0[k] = splat(c.b0);
            b1[k] = splat(c.b1);
            b2[k] = splat(c.b2);
            a1[k] = splat(c.a1);
            a2[k] = splat(c.a2);
        }
        loadMemories(x1, x2, y1, y2);
        const D2 threshold = splat(DirectFormI::flushThreshold);
        const D2 zero = splat(0.0);
        // One section's step on its last input and output (in1, out1) and the ones before
        // (in2, out2); the new input and output replace the older ones, so that two samples
        // in turn, the roles swapped, need no copies.
        const auto raw =
            [&](int k, D2 v, const D2& in1, const D2& in2, const D2& out1, const D2& out2) noexcept
        { return ((b0[k] * v + b1[k] * in1) + (b2[k] * in2 - a2[k] * out2)) - a1[k] * out1; };
        const auto section = [&](int k, D2 v, const D2& in1, D2& in2, const D2& out1, D2& out2) noexcept
        {
            D2 y = raw(k, v, in1, in2, out1, out2);
            const M2 tiny = abs(y) < threshold;
            if (any(tiny))
                y = select(tiny, zero, y);
            in2 = v;
            out2 = y;
            return y;
        };

        // The sections run skewed: in turn t section k takes sample t - k, section k - 1's
        // newest output, so that one turn's steps do not wait on each other and the whole
        // cascade's latency need not fit in the processor's window. That output is rounded
        // from its memory when it is taken rather than kept, which leaves registers free.
        const int n = to - from;
        const auto emit = [&](int i, D2 v)
        {
            float l, r;
            roundInto(v, l, r);
            out(i, l, r);
        };
        const auto input = [&](int i) { return inputAt(left, right, i); };
        // One turn with every section in range, the memories' roles as given. The sections'
        // outputs do not depend on each other within a turn, so one branch decides whether
        // any of them needs its tiny values flushed.
        const auto turn = [&](int t, bool swapped) noexcept
        {
            D2 v[N], y[N];
            for (int k = 0; k < N; ++k)
            {
                v[k] = k == 0 ? input(from + t) : roundToFloat(swapped ? y2[k - 1] : y1[k - 1]);
                y[k] = swapped ? raw(k, v[k], x2[k], x1[k], y2[k], y1[k])
                               : raw(k, v[k], x1[k], x2[k], y1[k], y2[k]);
            }
            M2 anyTiny = abs(y[0]) < threshold;
            for (int k = 1; k < N; ++k)
                anyTiny = anyTiny || abs(y[k]) < threshold;
            if (any(anyTiny))
                for (int k = 0; k < N; ++k)
                    y[k] = select(abs(y[k]) < threshold, zero, y[k]);
            for (int k = N - 1; k >= 0; --k)
            {
                (swapped ? x1[k] : x2[k]) = v[k];
                (swapped ? y1[k] : y2[k]) = y[k];
                if (k == N - 1)
                    emit(from + t - k, y[k]);
            }
        };
        // A turn at the edges, where some sections have no sample; the roles stay as found.
        const auto edgeTurn = [&](int t) noexcept
        {
#pragma GCC unroll 8
            for (int k = N - 1; k >= 0; --k)
            {
                const int sample = t - k;
                if (sample < 0 || sample >= n)
                    continue;
                const D2 v = k == 0 ? input(from + sample) : roundToFloat(y1[k - 1]);
                const D2 y = section(k, v, x1[k], x2[k], y1[k], y2[k]);
                std::swap(x1[k], x2[k]);
                std::swap(y1[k], y2[k]);
                if (k == N - 1)
                    emit(from + sample, y);
            }
        };

        int t = 0;
        for (; t < N - 1 && t < n + N - 1; ++t)
            edgeTurn(t);
        // Two turns at a time, the second with the memories' roles swapped, so no copies.
        for (; t + 1 < n; t += 2)
        {
            turn(t, false);
            turn(t + 1, true);
        }
        for (; t < n + N - 1; ++t)
            edgeTurn(t);

        storeMemories(x1, x2, y1, y2);
    }

    void loadMemories(Simd::D2* x1, Simd::D2* x2, Simd::D2* y1, Simd::D2* y2) const noexcept
    {
#pragma GCC unroll 8
        for (int k = 0; k < MaxSections; ++k)
        {
            const auto l = sections[k].memory[0]->getMemory();
            const auto r = sections[k].memory[1]->getMemory();
            x1[k] = Simd::pair(l.x1, r.x1);
            x2[k] = Simd::pair(l.x2, r.x2);
            y1[k] = Simd::pair(l.y1, r.y1);
            y2[k] = Simd::pair(l.y2, r.y2);
        }
    }

    void storeMemories(const Simd::D2* x1, const Simd::D2* x2, const Simd::D2* y1,
                       const Simd::D2* y2) noexcept
    {
        using Simd::lane0;
        using Simd::lane1;
#pragma GCC unroll 8
        for (int k = 0; k < MaxSections; ++k)
        {
            sections[k].memory[0]->setMemory({lane0(x1[k]), lane0(x2[k]), lane0(y1[k]), lane0(y2[k])});
            sections[k].memory[1]->setMemory({lane1(x1[k]), lane1(x2[k]), lane1(y1[k]), lane1(y2[k])});
        }
    }

    Section sections[MaxSections]{};
    int count = 0;
};
} // namespace Dsp
