#pragma once

// The exponentials and the logarithm the per-sample code needs, four lanes at once. `Own` are
// ours: worked in double and rounded once, within 2 ulp of the C library's (about 0.5 ulp
// from the exact value); `Libm` calls the C library lane by lane. The build option
// BRASSWICK_LIBM_MATH selects which one the DSP uses. The one-value forms run the same lanes,
// so a sample gets the same bits whichever loop computes it.

#include "Simd.h"

#include <cmath>
#include <initializer_list>

namespace FastMath
{
namespace Own
{
// 2^x, x in double; float overflow and underflow come out of the final rounding.
inline Simd::D2 exp2Wide(Simd::D2 x) noexcept
{
    using namespace Simd;
    const D2 limited = clamp(x, -160.0, 160.0);
    const D2 k = roundNearest(limited);
    // e^(r ln 2) for |r| <= 1/2 by its Taylor series to the 8th power: 3e-10 relative, far
    // below float's half ulp.
    const D2 y = (limited - k) * splat(0.69314718055994530942);
    D2 p = splat(1.0 / 40320.0);
    for (const double c : {1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0})
        p = p * y + splat(c);
    return p * powerOfTwo(k);
}

inline Simd::F4 exp2(Simd::F4 x) noexcept
{
    return Simd::narrow(exp2Wide(Simd::lowHalf(x)), exp2Wide(Simd::highHalf(x)));
}

inline Simd::F4 exp(Simd::F4 x) noexcept
{
    const Simd::D2 log2e = Simd::splat(1.44269504088896340736);
    return Simd::narrow(exp2Wide(Simd::lowHalf(x) * log2e), exp2Wide(Simd::highHalf(x) * log2e));
}

// ln(m) + k ln 2 for m in [sqrt(1/2), sqrt(2)), by 2 atanh((m - 1) / (m + 1)).
inline Simd::D2 logParts(Simd::D2 m, Simd::D2 k) noexcept
{
    using namespace Simd;
    const D2 s = (m - splat(1.0)) / (m + splat(1.0));
    const D2 s2 = s * s;
    // |s| <= 0.1716: the series to s^11 leaves 5e-11 relative.
    D2 p = splat(1.0 / 11.0);
    for (const double c : {1.0 / 9.0, 1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0, 1.0})
        p = p * s2 + splat(c);
    return k * splat(0.69314718055994530942) + splat(2.0) * s * p;
}

inline Simd::F4 log(Simd::F4 x) noexcept
{
    using namespace Simd;
    // Subnormals are scaled into the normal range first.
    const M4 tiny = x < splat(1.17549435e-38f);
    const F4 scaled = select(tiny, x * splat(8388608.0f), x);
    // The exponent taken so that the mantissa lands in [sqrt(1/2), sqrt(2)).
    const I4 offset = bits(scaled) - splatInt(0x3f3504f3);
    const I4 exponent = shiftRight23(offset);
    const F4 m = fromBits((offset & splatInt(0x007fffff)) + splatInt(0x3f3504f3));
    const F4 kf = select(tiny, splat(-23.0f), splat(0.0f));
    const D2 kLow = lowHalfInt(exponent) + lowHalf(kf);
    const D2 kHigh = highHalfInt(exponent) + highHalf(kf);
    F4 r = narrow(logParts(lowHalf(m), kLow), logParts(highHalf(m), kHigh));
    // 0 gives -inf, negatives and NaN give NaN, +inf stays.
    r = select(x == splat(0.0f), splat(-HUGE_VALF), r);
    r = select(x < splat(0.0f) || isNan(x), splat(NAN), r);
    return select(x == splat(HUGE_VALF), x, r);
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
