#pragma once

// The exponentials and the logarithm the per-sample code needs, four lanes at once. `Own` are
// ours: float lanes throughout, with a range reduction that is exact (or carries its rounding
// error along) and a polynomial short enough to keep the dependency chain short; within 1 ulp of
// the C library's over the ranges the DSP calls them with. `Libm` calls the C library lane by
// lane. The build option BRASSWICK_LIBM_MATH selects which one the DSP uses. The one-value forms
// run the same lanes, so a sample gets the same bits whichever loop computes it.

#include "Simd.h"

#include <cmath>

namespace FastMath
{
namespace Own
{
// 2^(k/2) and 2^(k - k/2) for an integer k in [-151, 129]: a value in [1/2, 2) times the first
// is exact, so multiplying by the second rounds once and alone decides between a normal, a
// subnormal, zero and infinity. The polynomials below are scaled by the first factor term by
// term (exactly, as it is a power of two) so that it costs no step on the dependency chain.
struct PowerOfTwo
{
    Simd::F4 first, second;
};
inline PowerOfTwo powerOfTwo(Simd::I4 k) noexcept
{
    using namespace Simd;
    const I4 half = shiftRight1(k);
    return {fromBits(shiftLeft23(half + splatInt(127))), fromBits(shiftLeft23(k - half + splatInt(127)))};
}

inline Simd::F4 exp2(Simd::F4 x) noexcept
{
    using namespace Simd;
    // Beyond the clamp the result is already 0 or infinity; a NaN passes through.
    const F4 limited = clamp(x, -151.0f, 129.0f);
    const I4 k = roundToInt(limited);
    const F4 r = limited - toFloat(k); // exact, |r| <= 1/2
    const PowerOfTwo scale = powerOfTwo(k);
    // 2^r = 1 + r q(r), q minimax of degree 5 (7e-9 relative), by Estrin's scheme.
    const F4 r2 = r * r;
    const F4 q01 = splat(6.931472421e-01f) + splat(2.402265072e-01f) * r;
    const F4 q23 = splat(5.550297350e-02f) + splat(9.618030861e-03f) * r;
    const F4 q45 = splat(1.341000083e-03f) + splat(1.546973217e-04f) * r;
    const F4 q = q01 + r2 * (q23 + r2 * q45); // (q01 + r2 q23) + r2^2 q45 leaves some at 2 ulp
    return (scale.first + (scale.first * r) * q) * scale.second;
}

inline Simd::F4 exp(Simd::F4 x) noexcept
{
    using namespace Simd;
    const F4 limited = clamp(x, -104.5f, 89.0f);
    const I4 k = roundToInt(limited * splat(1.44269504f));
    const F4 kf = toFloat(k);
    const PowerOfTwo scale = powerOfTwo(k);
    // x - k ln 2 in two parts: ln 2's leading part has 15 bits, so k times it is exact and so
    // is the subtraction; the trailing part's product is carried separately into the sum.
    const F4 head = limited - kf * splat(0.693145751953125f);
    const F4 tail = kf * splat(1.428606765e-06f);
    const F4 r = head - tail; // |r| <= 0.347
    // e^r = 1 + r + r^2 (q01 + r^2 q24), a minimax polynomial (4e-9 relative) by Estrin's
    // scheme, its small terms summed first.
    const F4 r2 = r * r;
    const F4 r2Scaled = r2 * scale.first;
    const F4 q01 = splat(4.999999404e-01f) + splat(1.666651964e-01f) * r;
    const F4 q24 = (splat(4.166839644e-02f) + splat(8.368817158e-03f) * r) + r2 * splat(1.381439157e-03f);
    const F4 small = (r2Scaled * q01 - tail * scale.first) + (r2Scaled * r2) * q24;
    return (scale.first + (head * scale.first + small)) * scale.second;
}

// ln(m 2^exponent) for m in [sqrt(1/2), sqrt(2)).
inline Simd::F4 logOfParts(Simd::F4 m, Simd::I4 exponent) noexcept
{
    using namespace Simd;
    const F4 kf = toFloat(exponent);
    // ln(1 + f) = 2 atanh(s) with s = f / (2 + f), |s| <= 0.1716; as 2s = f - s f, that is
    // f - s (f - z r(z)) with z = s^2 and r minimax of degree 2 (1.4e-9 relative).
    const F4 f = m - splat(1.0f); // exact
    const F4 s = f / (splat(2.0f) + f);
    const F4 z = s * s;
    const F4 zr =
        splat(6.666677594e-01f) * z + (z * z) * (splat(3.997602463e-01f) + z * splat(2.992708683e-01f));
    const F4 correction = s * (f - zr);
    // k ln 2 + f with ln 2 in two parts as in exp; the rounding error of the head sum
    // (Fast2Sum, |k ln 2| >= |f| unless k = 0) joins the small terms.
    const F4 kHead = kf * splat(0.693145751953125f);
    const F4 sum = kHead + f;
    const F4 sumError = f - (sum - kHead);
    return sum + ((kf * splat(1.428606765e-06f) + sumError) - correction);
}

inline Simd::F4 log(Simd::F4 x) noexcept
{
    using namespace Simd;
    constexpr int mantissaBits = 0x007fffff;
    constexpr int sqrtHalf = 0x3f3504f3;
    // The exponent taken so that the mantissa lands in [sqrt(1/2), sqrt(2)).
    const auto parts = [](F4 v, I4& offset) noexcept
    {
        offset = bits(v) - splatInt(sqrtHalf);
        return fromBits((offset & splatInt(mantissaBits)) + splatInt(sqrtHalf));
    };
    // The usual case, every lane positive, normal and finite, needs neither the subnormals'
    // scaling nor the special values.
    if (all(splat(1.17549435e-38f) <= x && x < splat(HUGE_VALF)))
    {
        I4 offset;
        const F4 m = parts(x, offset);
        return logOfParts(m, shiftRight23(offset));
    }
    // Subnormals are scaled into the normal range first.
    const M4 tiny = x < splat(1.17549435e-38f);
    const F4 scaled = select(tiny, x * splat(8388608.0f), x);
    I4 offset;
    const F4 m = parts(scaled, offset);
    const F4 r = logOfParts(m, shiftRight23(offset) - select(tiny, splatInt(23), splatInt(0)));
    // 0 gives -inf, negatives and NaN give NaN, +inf stays.
    const F4 special = select(x == splat(0.0f), splat(-HUGE_VALF), select(x < splat(0.0f), splat(NAN), x));
    return select(x > splat(0.0f) && x < splat(HUGE_VALF), r, special);
}
} // namespace Own

namespace Libm
{
template <typename Op> inline Simd::F4 perLane(Simd::F4 x, Op op) noexcept
{
    float v[4];
    Simd::store(v, x);
    return Simd::set(op(v[0]), op(v[1]), op(v[2]), op(v[3]));
}
inline Simd::F4 exp2(Simd::F4 x) noexcept
{
    return perLane(x, [](float v) { return std::pow(2.0f, v); });
}
inline Simd::F4 exp(Simd::F4 x) noexcept
{
    return perLane(x, [](float v) { return std::exp(v); });
}
inline Simd::F4 log(Simd::F4 x) noexcept
{
    return perLane(x, [](float v) { return std::log(v); });
}
} // namespace Libm

#if BRASSWICK_LIBM_MATH
namespace Chosen = Libm;
#else
namespace Chosen = Own;
#endif

inline Simd::F4 exp2(Simd::F4 x) noexcept
{
    return Chosen::exp2(x);
}
inline Simd::F4 exp(Simd::F4 x) noexcept
{
    return Chosen::exp(x);
}
inline Simd::F4 log(Simd::F4 x) noexcept
{
    return Chosen::log(x);
}
#if BRASSWICK_LIBM_MATH
inline float exp2(float x) noexcept
{
    return std::pow(2.0f, x);
}
inline float exp(float x) noexcept
{
    return std::exp(x);
}
inline float log(float x) noexcept
{
    return std::log(x);
}
#else
inline float exp2(float x) noexcept
{
    return Simd::lane0(Own::exp2(Simd::splat(x)));
}
inline float exp(float x) noexcept
{
    return Simd::lane0(Own::exp(Simd::splat(x)));
}
inline float log(float x) noexcept
{
    return Simd::lane0(Own::log(Simd::splat(x)));
}
#endif
} // namespace FastMath
