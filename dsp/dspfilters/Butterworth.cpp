// Our own implementation of the Dsp filter-kit interface the tone engine uses: the
// Butterworth band-shelf design.

#include "Butterworth.h"
#include "BlockLoops.h"
#include "FastMathDouble.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Dsp
{
namespace Butterworth
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double ln10 = 2.30258509299404568402;

using Complex = std::complex<double>;

// Bilinear transform with prewarped frequencies: s = (z - 1) / (z + 1).
Complex toZ(Complex s) noexcept
{
    return (1.0 + s) / (1.0 - s);
}

// The two roots of s^2 - r B s + w0^2, which the band-pass transform makes of a prototype
// root r.
void bandPassRoots(Complex r, double centreSquared, double bandwidth, Complex out[2]) noexcept
{
    const Complex rb = r * bandwidth;
    const Complex d = std::sqrt(rb * rb - 4.0 * centreSquared);
    out[0] = 0.5 * (rb + d);
    out[1] = 0.5 * (rb - d);
}

// A section from its two zeros and two poles (each pair conjugate or both real), scaled to
// unity gain at DC; the whole shelf has unity gain there, so every section may.
Biquad section(Complex z0, Complex z1, Complex p0, Complex p1) noexcept
{
    Biquad s;
    s.a1 = -(p0 + p1).real();
    s.a2 = (p0 * p1).real();
    const double nb1 = -(z0 + z1).real();
    const double nb2 = (z0 * z1).real();
    // (1 - p0)(1 - p1) over (1 - z0)(1 - z1), from the roots to avoid cancellation near DC.
    const double scale = ((1.0 - p0) * (1.0 - p1)).real() / ((1.0 - z0) * (1.0 - z1)).real();
    s.b0 = scale;
    s.b1 = scale * nb1;
    s.b2 = scale * nb2;
    return s;
}

Biquad passThrough() noexcept
{
    return Biquad{};
}

// Order 1 in closed form: (s + rz)/(s + rp) becomes (s^2 + rz B s + w0^2)/(s^2 + rp B s + w0^2),
// then the bilinear transform; equal to the general design for one section.
Biquad firstOrder(const BandShelfCache& c) noexcept
{
    const double w2 = c.centreSquared;
    const double zb = c.zeroRadius * c.bandwidth;
    const double pb = c.poleRadius * c.bandwidth;
    const double inverseA0 = 1.0 / (1.0 + pb + w2);
    Biquad s;
    s.b0 = (1.0 + zb + w2) * inverseA0;
    s.b1 = (2.0 * (w2 - 1.0)) * inverseA0;
    s.b2 = (1.0 - zb + w2) * inverseA0;
    s.a1 = s.b1;
    s.a2 = (1.0 - pb + w2) * inverseA0;
    return s;
}

int higherOrder(const BandShelfCache& c, Biquad* stages) noexcept
{
    const int order = c.order;
    int n = 0;
    // Each complex prototype root and its conjugate give two conjugate pairs of band-pass
    // roots, one section each.
    for (int k = 0; k < order / 2; ++k)
    {
        const double angle = pi * 0.5 + pi * (2.0 * k + 1.0) / (2.0 * order);
        const Complex u = std::polar(1.0, angle);
        Complex zeros[2], poles[2];
        bandPassRoots(c.zeroRadius * u, c.centreSquared, c.bandwidth, zeros);
        bandPassRoots(c.poleRadius * u, c.centreSquared, c.bandwidth, poles);
        for (int b = 0; b < 2; ++b)
        {
            const Complex z = toZ(zeros[b]);
            const Complex p = toZ(poles[b]);
            stages[n++] = section(z, std::conj(z), p, std::conj(p));
        }
    }
    // An odd order has the real root -1, whose two band-pass roots make one section.
    if (order % 2 != 0)
    {
        Complex zeros[2], poles[2];
        bandPassRoots(Complex(-c.zeroRadius, 0.0), c.centreSquared, c.bandwidth, zeros);
        bandPassRoots(Complex(-c.poleRadius, 0.0), c.centreSquared, c.bandwidth, poles);
        stages[n++] = section(toZ(zeros[0]), toZ(zeros[1]), toZ(poles[0]), toZ(poles[1]));
    }
    return n;
}
} // namespace

BandEdges bandShelfEdges(double sampleRate, double centreHz, double bandwidthHz) noexcept
{
    const double nyquist = sampleRate * 0.5;
    const double lowest = nyquist * edgeMargin;
    const double highest = nyquist * (1.0 - edgeMargin);
    const double half = bandwidthHz * 0.5;
    return {std::clamp(centreHz - half, lowest, highest), std::clamp(centreHz + half, lowest, highest)};
}

BRASSWICK_BLOCK_LOOPS int designBandShelf(const Params& params, int maxOrder, Biquad* stages,
                                          BandShelfCache& cache) noexcept
{
    const double sampleRate = params[paramSampleRate];
    const double order = params[paramOrder];
    const double centre = params[paramFrequency];
    const double bandwidth = params[paramBandwidthHz];
    const double gainDb = params[paramGainDb];
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate) || !std::isfinite(order) ||
        !std::isfinite(centre) || !std::isfinite(bandwidth) || !std::isfinite(gainDb))
    {
        stages[0] = passThrough();
        return 1;
    }

    const BandEdges edges = bandShelfEdges(sampleRate, centre, bandwidth);
    if (!(edges.high > edges.low))
    {
        stages[0] = passThrough();
        return 1;
    }

    if (sampleRate != cache.sampleRate || edges.low != cache.lowEdge || edges.high != cache.highEdge)
    {
        const double w1 = FastMathDouble::tan(pi * edges.low / sampleRate);
        const double w2 = FastMathDouble::tan(pi * edges.high / sampleRate);
        cache.sampleRate = sampleRate;
        cache.lowEdge = edges.low;
        cache.highEdge = edges.high;
        cache.centreSquared = w1 * w2;
        cache.bandwidth = w2 - w1;
    }

    const int n = static_cast<int>(std::clamp(order, 1.0, static_cast<double>(maxOrder)) + 0.5); // nearest
    if (gainDb != cache.gainDb || n != cache.order)
    {
        // The prototype's zeros and poles lie on Butterworth circles of radius g^(1/2N) and
        // g^(-1/2N), g the linear gain: g at DC, 1 at infinity, sqrt(g) at the edge.
        cache.gainDb = gainDb;
        cache.order = n;
        cache.zeroRadius = FastMathDouble::exp(gainDb * ln10 / (40.0 * n));
        cache.poleRadius = 1.0 / cache.zeroRadius;
    }

    if (n == 1)
    {
        stages[0] = firstOrder(cache);
        return 1;
    }
    return higherOrder(cache, stages);
}

// Flattened, so that its copy for AVX works out its own tangents and exponentials.
BRASSWICK_BLOCK_LOOPS [[gnu::flatten]] bool designBandShelfLanes(const DesignLanes* params, int maxOrder,
                                                                 DesignLanes* section) noexcept
{
    using namespace Simd;
    using V = DesignLanes;
    const V sampleRate = params[paramSampleRate];
    const V order = params[paramOrder];
    const V centre = params[paramFrequency];
    const V bandwidth = params[paramBandwidthHz];
    const V gainDb = params[paramGainDb];
    const D2 one = splat(1.0);
    const D2 zero = splat(0.0);
    const auto finite = [](V v) { return abs(v) < splat(HUGE_VAL); };
    auto valid = zero < sampleRate && finite(sampleRate) && finite(order) && finite(centre) &&
                 finite(bandwidth) && finite(gainDb);

    // bandShelfEdges, with std::clamp's comparisons.
    const V nyquist = sampleRate * splat(0.5);
    const V lowest = nyquist * splat(edgeMargin);
    const V highest = nyquist * splat(1.0 - edgeMargin);
    const V half = bandwidth * splat(0.5);
    const auto clampEdge = [&](V v) { return select(v < lowest, lowest, select(highest < v, highest, v)); };
    const V lowEdge = clampEdge(centre - half);
    const V highEdge = clampEdge(centre + half);
    valid = valid && lowEdge < highEdge;

    // Order 1 is the nearest order below 2 after the clamp.
    const D2 top = splat(static_cast<double>(maxOrder));
    const V clampedOrder = select(order < one, one, select(top < order, top, order));
    if (any(valid && !(clampedOrder + splat(0.5) < splat(2.0))))
        return false;

    // A glide that leaves the band where it is (a gain change) gives every lane the same
    // edges: one lane's tangents then serve them all, with the same bits.
    const auto uniform = [](const V& a) noexcept
    {
        const double first = lane0(a.v[0]);
        bool same = true;
        for (const D2& pairOfLanes : a.v)
            same = same && lane0(pairOfLanes) == first && lane1(pairOfLanes) == first;
        return same;
    };
    V w1, w2;
    if (uniform(sampleRate) && uniform(lowEdge) && uniform(highEdge))
    {
        w1 = V(FastMathDouble::tan(splat(pi) * lowEdge.v[0] / sampleRate.v[0]));
        w2 = V(FastMathDouble::tan(splat(pi) * highEdge.v[0] / sampleRate.v[0]));
    }
    else
    {
        w1 = FastMathDouble::tan(splat(pi) * lowEdge / sampleRate);
        w2 = FastMathDouble::tan(splat(pi) * highEdge / sampleRate);
    }
    // From here firstOrder's steps.
    const V centreSquared = w1 * w2;
    const V band = w2 - w1;
    const V zeroRadius = FastMathDouble::exp(gainDb * splat(ln10) / splat(40.0));
    const V poleRadius = one / zeroRadius;

    const V zb = zeroRadius * band;
    const V pb = poleRadius * band;
    const V inverseA0 = one / (one + pb + centreSquared);
    const V b1 = (splat(2.0) * (centreSquared - one)) * inverseA0;
    section[0] = select(valid, (one + zb + centreSquared) * inverseA0, one);
    section[1] = select(valid, b1, zero);
    section[2] = select(valid, (one - zb + centreSquared) * inverseA0, zero);
    section[3] = select(valid, b1, zero);
    section[4] = select(valid, (one - pb + centreSquared) * inverseA0, zero);
    return true;
}
} // namespace Butterworth
} // namespace Dsp
