#pragma once

// Our own implementation of the Dsp filter-kit interface the tone engine uses: the
// Butterworth band-shelf design.

#include "Biquad.h"
#include "Params.h"
#include "Simd.h"

#include <array>

namespace Dsp
{
namespace Butterworth
{
// Band edges in Hz after clamping.
struct BandEdges
{
    double low;
    double high;
};

// Edges are kept this fraction of the Nyquist frequency away from 0 and from Nyquist.
constexpr double edgeMargin = 1e-4;

// centre -/+ bandwidth / 2, each edge clamped inside (0, Nyquist); keeps the design stable
// when an edge would fall beyond Nyquist (low sample rates) or below 0.
BandEdges bandShelfEdges(double sampleRate, double centreHz, double bandwidthHz) noexcept;

// Terms of the last design that a glide usually leaves unchanged, so that a redesign per
// sample recomputes only what moved.
struct BandShelfCache
{
    double sampleRate = -1.0, lowEdge = -1.0, highEdge = -1.0;
    double centreSquared = 0.0, bandwidth = 0.0; // of the prewarped analog edges
    double gainDb = 0.0;
    int order = 0;
    double zeroRadius = 1.0, poleRadius = 1.0;
};

// Designs the band shelf from params (sample rate, order, centre, bandwidth, gain in dB) into
// stages, at most maxOrder of them; returns the number of stages. Invalid or degenerate
// parameters give one pass-through stage.
int designBandShelf(const Params& params, int maxOrder, Biquad* stages, BandShelfCache& cache) noexcept;

// Several designs side by side, lane by lane the steps of designBandShelf: params holds the
// values at the positions of ParamIndex (paramGainDb the last read), section gets b0, b1, b2,
// a1, a2. False, with section undefined, when a lane's design would be more than one section.
using DesignLanes = Simd::D2Pack<4>;
bool designBandShelfLanes(const DesignLanes* params, int maxOrder, DesignLanes* section) noexcept;

namespace Design
{
// Butterworth band shelf of order 1 to MaxOrder: the analog low-shelf prototype moved to the
// band by the low-pass to band-pass transform and digitised by the bilinear transform with
// prewarped edges. A shelf of order N is N second-order sections. Unity gain at DC and
// Nyquist, the full gain at the tan-warped geometric centre of the edges, half of it (in dB)
// at the edges.
template <int MaxOrder> class BandShelf
{
public:
    static_assert(MaxOrder >= 1, "a band shelf has at least order 1");
    static constexpr int maxStages = MaxOrder;

    void setParams(const Params& params) noexcept
    {
        numStages = designBandShelf(params, MaxOrder, stages.data(), cache);
    }

    // See designBandShelfLanes.
    using Lanes = DesignLanes;
    static bool designSections(const Lanes* params, Lanes* section) noexcept
    {
        return designBandShelfLanes(params, MaxOrder, section);
    }

    int getNumStages() const noexcept { return numStages; }
    const Biquad& getStage(int index) const noexcept { return stages[index]; }

private:
    std::array<Biquad, MaxOrder> stages{};
    int numStages = 1;
    BandShelfCache cache;
};
} // namespace Design
} // namespace Butterworth
} // namespace Dsp
