#pragma once

// Our own implementation of the Dsp filter-kit interface the tone engine uses: a filter whose
// parameter changes glide over a fixed number of samples.

#include "FastPaths.h"
#include "Filter.h"
#include "Params.h"
#include "SectionRun.h"
#include "Simd.h"

#include <algorithm>
#include <array>

namespace Dsp
{
// DesignClass (e.g. Butterworth::Design::BandShelf<N>) over Channels channels, each with
// StateType (e.g. DirectFormI) per section. The first setParams is in force at once; each
// later one glides every parameter linearly from the values reached to the new ones over
// transitionSamples processed samples, redesigning at each sample; the last sample of the
// glide uses the new parameters exactly. A call during a glide starts a new one from where
// it stands.
template <class DesignClass, int Channels, class StateType> class SmoothedFilterDesign : public Filter
{
public:
    explicit SmoothedFilterDesign(int transitionSamples) noexcept : transitionLength(transitionSamples) {}

    void setParams(const Params& params) noexcept override
    {
        if (!hasParams || transitionLength <= 0)
        {
            hasParams = true;
            current = target = params;
            remaining = 0;
            design.setParams(current);
            return;
        }
        // A glide to the values in force would change nothing.
        if (remaining == 0 && params == current)
            return;
        start = current;
        target = params;
        remaining = transitionLength;
    }

    const Params& getParams() const noexcept override { return current; }

    // Puts the parameters last set in force at once, ending any glide.
    void finishGlide() noexcept
    {
        if (remaining == 0)
            return;
        remaining = 0;
        current = target;
        design.setParams(current);
    }

    void process(int numSamples, float* const* channels) noexcept override
    {
        if (numSamples <= 0 || channels == nullptr)
            return;
        int i = 0;
        for (; remaining > 0 && i < numSamples; ++i)
        {
            advanceGlide();
            for (int c = 0; c < Channels; ++c)
                channels[c][i] = processSample(c, channels[c][i]);
        }
        if (FastPaths::enabled && design.getNumStages() == DesignClass::maxStages)
        {
            processSteady(i, numSamples, channels);
            return;
        }
        // Channels side by side, so that their independent recursions overlap.
        for (int j = i; j < numSamples; ++j)
            for (int c = 0; c < Channels; ++c)
                channels[c][j] = processSample(c, channels[c][j]);
    }

    void reset() noexcept override
    {
        for (auto& channel : states)
            for (auto& state : channel)
                state.reset();
    }

    bool hasFiniteState() const noexcept override
    {
        for (const auto& channel : states)
            for (const auto& state : channel)
                if (!state.isFinite())
                    return false;
        return true;
    }

    const DesignClass& getDesign() const noexcept { return design; }
    bool isGliding() const noexcept { return remaining > 0; }

    // Hands a one-section design and both channels' memories to a loop that runs several
    // filters at once (see StereoCascade); false for more sections or no room.
    template <class Cascade> bool addSectionTo(Cascade& cascade) noexcept
    {
        static_assert(Channels == 2, "a stereo loop");
        return design.getNumStages() == 1 && cascade.add(design.getStage(0), states[0][0], states[1][0]);
    }
    // Samples still to process before the target is in force; 0 when no glide runs.
    int getRemainingGlideSamples() const noexcept { return remaining; }

    // For a loop that filters while the design glides: entry j of run gets the one section
    // that process would use for the j-th of the next count samples (count at most
    // SectionRun::length), several samples' designs at a time; nothing changes. False when a
    // sample's design would be more than one section.
    bool planSections(int count, SectionRun& run) const noexcept
    {
        using namespace Simd;
        constexpr int read = paramGainDb + 1;
        const int gliding = std::min(count, remaining);
        const double length = static_cast<double>(transitionLength);
        // Then dividing by the length is an exact scaling, the same as multiplying.
        const bool powerOfTwoLength = (transitionLength & (transitionLength - 1)) == 0;
        using Lanes = typename DesignClass::Lanes;
        constexpr int pairs = static_cast<int>(sizeof(Lanes::v) / sizeof(D2));
        // The glide's ends as lanes once, rather than read again after every store to run.
        D2 from[read], to[read], span[read];
        for (int k = 0; k < read; ++k)
        {
            from[k] = splat(start[k]);
            to[k] = splat(target[k]);
            span[k] = splat(target[k] - start[k]);
        }
        for (int j = 0; j < gliding; j += 2 * pairs)
        {
            Lanes p[read];
            int sample[2 * pairs];
            for (int m = 0; m < 2 * pairs; ++m)
                sample[m] = std::min(j + m, gliding - 1);
            for (int h = 0; h < pairs; ++h)
            {
                const int left0 = remaining - 1 - sample[2 * h];
                const int left1 = remaining - 1 - sample[2 * h + 1];
                // advanceGlide's steps, the glide's last sample taking the target exactly.
                const D2 done = pair(static_cast<double>(transitionLength - left0),
                                     static_cast<double>(transitionLength - left1));
                const D2 t = powerOfTwoLength ? done * splat(1.0 / length) : done / splat(length);
                const M2 last = pair(static_cast<double>(left0), static_cast<double>(left1)) < splat(0.5);
                for (int k = 0; k < read; ++k)
                    p[k].v[h] = select(last, to[k], from[k] + span[k] * t);
            }
            Lanes c[5];
            if (!DesignClass::designSections(p, c))
                return false;
            for (int h = 0; h < pairs; ++h)
                for (int half = 0; half < 2; ++half)
                {
                    const int at = sample[2 * h + half];
                    const auto lane = [half](D2 x) { return half == 0 ? lane0(x) : lane1(x); };
                    run.b0[at] = lane(c[0].v[h]);
                    run.b1[at] = lane(c[1].v[h]);
                    run.b2[at] = lane(c[2].v[h]);
                    run.a1[at] = lane(c[3].v[h]);
                    run.a2[at] = lane(c[4].v[h]);
                }
        }
        // After the glide (or without one) the section in force stays.
        Biquad held;
        if (gliding > 0)
            held = {run.b0[gliding - 1], run.b1[gliding - 1], run.b2[gliding - 1], run.a1[gliding - 1],
                    run.a2[gliding - 1]};
        else if (design.getNumStages() == 1)
            held = design.getStage(0);
        else
            return false;
        for (int j = gliding; j < count; ++j)
        {
            run.b0[j] = held.b0;
            run.b1[j] = held.b1;
            run.b2[j] = held.b2;
            run.a1[j] = held.a1;
            run.a2[j] = held.a2;
        }
        return true;
    }

    // Moves the glide on by count samples, as processing them would; the memories are the
    // caller's to update.
    void skipSamples(int count) noexcept
    {
        const int gliding = std::min(count, remaining);
        if (gliding <= 0)
            return;
        remaining -= gliding;
        settleGlide();
    }

private:
    void advanceGlide() noexcept
    {
        --remaining;
        settleGlide();
    }

    // The parameters and design for the glide's position.
    void settleGlide() noexcept
    {
        if (remaining == 0)
        {
            current = target;
        }
        else
        {
            const double t =
                static_cast<double>(transitionLength - remaining) / static_cast<double>(transitionLength);
            for (int p = 0; p < Params::maxParameters; ++p)
                current[p] = start[p] + (target[p] - start[p]) * t;
        }
        design.setParams(current);
    }

    // Outside a glide, with every stage in use: the stages and their states in locals, the
    // stage loop unrolled, the same steps as processSample.
    void processSteady(int from, int numSamples, float* const* channels) noexcept
    {
        constexpr int numStages = DesignClass::maxStages;
        Biquad stages[numStages];
        for (int s = 0; s < numStages; ++s)
            stages[s] = design.getStage(s);
        auto local = states;
        for (int j = from; j < numSamples; ++j)
            for (int c = 0; c < Channels; ++c)
            {
                double v = static_cast<double>(channels[c][j]);
                for (int s = 0; s < numStages; ++s)
                    v = local[c][s].process(v, stages[s]);
                channels[c][j] = static_cast<float>(v);
            }
        states = local;
    }

    float processSample(int channel, float x) noexcept
    {
        double v = static_cast<double>(x);
        auto& channelStates = states[channel];
        const int n = design.getNumStages();
        for (int s = 0; s < n; ++s)
            v = channelStates[s].process(v, design.getStage(s));
        return static_cast<float>(v);
    }

    DesignClass design;
    std::array<std::array<StateType, DesignClass::maxStages>, Channels> states{};
    Params current, start, target;
    int transitionLength;
    int remaining = 0;
    bool hasParams = false;
};
} // namespace Dsp
