#pragma once

// tan and exp in double precision for the tone shelves' design, two lanes (or pairs of them) at once. `Own`
// are ours, within 2 ulp of the C library's over the arguments the design uses; `Libm` calls the C library
// lane by lane. The build option BRASSWICK_LIBM_MATH selects which one the DSP uses. The one-value forms run
// the same lanes, so a design gets the same bits whichever loop computes it.

#include "Simd.h"

#include <cmath>
#include <initializer_list>

namespace FastMathDouble
{
namespace Own
{
// The functions take a D2 or a D2Pack, lane by lane the same steps.

// tan(a) for |a| <= pi/4 as hi + lo: a + a^3 P(a^2), P fitted to the 14th power of a^2
// (1.4e-17 relative), and the rounding of the final sum kept in lo.
template <class V> inline void tanKernel(V a, V& hi, V& lo) noexcept
{
    using namespace Simd;
    const V u = a * a;
    V p = splat(2.0943076104690623e-05);
    for (const double c :
         {-4.522370817209435e-05, 9.012654003134254e-05, -2.7157348019369173e-05, 0.00013710251938375622,
          0.0002220832979123542, 0.0005951716995599719, 0.001454730772921322, 0.003592293902157984,
          0.008863218582821986, 0.021869489654457196, 0.053968253924540556, 0.1333333333341977,
          0.3333333333333273})
        p = p * u + splat(c);
    const V c = (a * u) * p;
    hi = a + c;
    lo = c - (hi - a); // exact: |c| < |a|
}

// The two halves of a double whose products with another split are exact.
template <class V> inline void split(V x, V& hi, V& lo) noexcept
{
    using namespace Simd;
    const V c = splat(134217729.0) * x; // 2^27 + 1
    hi = c - (c - x);
    lo = x - hi;
}

// tan(x) for 0 <= x < pi/2. Above pi/4 it is 1 / tan(pi/2 - x), with pi/2 - x carried in two
// parts and the reciprocal corrected by its exact residual, so that the steep end near pi/2
// loses nothing to the reduction.
template <class V> inline V tan(V x) noexcept
{
    using namespace Simd;
    const D2 halfPiHigh = splat(1.5707963267948966);
    const D2 halfPiLow = splat(6.123233995736766e-17);
    const auto steep = splat(0.7853981633974483) < x;
    const V rest = halfPiHigh - x; // exact where steep
    V hi, lo;
    tanKernel(select(steep, rest, x), hi, lo);
    if (!any(steep))
        return hi;
    // tan(rest + halfPiLow) = tan(rest) + halfPiLow (1 + tan^2), to far below an ulp.
    const V tail = lo + halfPiLow * (splat(1.0) + hi * hi);
    const V q = splat(1.0) / hi;
    V qh, ql, hh, hl;
    split(q, qh, ql);
    split(hi, hh, hl);
    const V product = q * hi;
    const V productError = ((qh * hh - product) + qh * hl + ql * hh) + ql * hl;
    const V residual = (splat(1.0) - product) - productError; // 1 - q hi, exact
    const V reciprocal = q + q * (residual - q * tail);
    return select(steep, reciprocal, hi);
}

// e^x for |x| <= 700: x = k ln 2 + r with |r| <= ln 2 / 2 (ln 2 in two parts, k ln 2's
// high part exact), e^r by its Taylor series to the 13th power (4e-18 relative).
template <class V> inline V exp(V x) noexcept
{
    using namespace Simd;
    const V limited = clamp(x, -700.0, 700.0);
    const V k = roundNearest(limited * splat(1.4426950408889634));
    const V r = (limited - k * splat(0.6931471803691238)) - k * splat(1.9082149292705877e-10);
    V p = splat(1.0 / 6227020800.0);
    for (const double c : {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                           1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5})
        p = p * r + splat(c);
    const V er = splat(1.0) + (r + (r * r) * p);
    return er * powerOfTwo(k);
}
} // namespace Own

namespace Libm
{
inline Simd::D2 tan(Simd::D2 x) noexcept
{
    return Simd::pair(std::tan(Simd::lane0(x)), std::tan(Simd::lane1(x)));
}
inline Simd::D2 exp(Simd::D2 x) noexcept
{
    return Simd::pair(std::exp(Simd::lane0(x)), std::exp(Simd::lane1(x)));
}
template <int W> inline Simd::D2Pack<W> tan(Simd::D2Pack<W> x) noexcept
{
    for (auto& pair : x.v)
        pair = tan(pair);
    return x;
}
template <int W> inline Simd::D2Pack<W> exp(Simd::D2Pack<W> x) noexcept
{
    for (auto& pair : x.v)
        pair = exp(pair);
    return x;
}
} // namespace Libm

#if BRASSWICK_LIBM_MATH
namespace Chosen = Libm;
#else
namespace Chosen = Own;
#endif

inline Simd::D2 tan(Simd::D2 x) noexcept
{
    return Chosen::tan(x);
}
inline Simd::D2 exp(Simd::D2 x) noexcept
{
    return Chosen::exp(x);
}
template <int W> inline Simd::D2Pack<W> tan(Simd::D2Pack<W> x) noexcept
{
    return Chosen::tan(x);
}
template <int W> inline Simd::D2Pack<W> exp(Simd::D2Pack<W> x) noexcept
{
    return Chosen::exp(x);
}
#if BRASSWICK_LIBM_MATH
inline double tan(double x) noexcept
{
    return std::tan(x);
}
inline double exp(double x) noexcept
{
    return std::exp(x);
}
#else
inline double tan(double x) noexcept
{
    return Simd::lane0(Own::tan(Simd::splat(x)));
}
inline double exp(double x) noexcept
{
    return Simd::lane0(Own::exp(Simd::splat(x)));
}
#endif
} // namespace FastMathDouble
