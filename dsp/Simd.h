/*
 * Offers small value types and free functions in two interchangeable halves, chosen by the
 * preprocessor: one wraps registers, the other loops over arrays through the lanes helper. Data
 * enters by load, loadPair, set or splat, passes through arithmetic and comparisons whose masks
 * feed select, any and all, and leaves by the stores or lane0 and lane1. bits and fromBits cross
 * between F4 and I4, lowHalf, highHalf and narrow between floats and doubles. M2Pack and D2Pack
 * use only these operations and so compile over either half. A function changed in one half needs
 * the same change in the other.
 */
#pragma once

// Four-float and two-double lanes for the block loops. SSE2 (every x86-64 processor) where
// available, otherwise plain arrays doing the same IEEE operation per lane, so both give the
// same bits. Comparisons give masks and `select` picks per lane, which keeps the exact
// semantics of the scalar `if`s (NaN included) that the lanes stand in for.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__) && !defined(BRASSWICK_SIMD_PLAIN)
#include <emmintrin.h>
// Stays undefined otherwise, which the #if below reads as 0 and so picks the plain half.
// BRASSWICK_SIMD_PLAIN forces that half on SSE2 machines too. All translation units of a program
// must agree, because the types are defined differently in each half.
#define BRASSWICK_SIMD_SSE2 1
#endif

namespace Simd
{
#if BRASSWICK_SIMD_SSE2

struct F4
{
    __m128 v;
};
// A comparison result: each lane is all ones or all zeros. select, zeroWhere and maskInt use it
// bitwise, so a partly set lane would mix bits of both operands.
struct M4
{
    __m128 v;
};
struct I4
{
    __m128i v;
};
struct D2
{
    __m128d v;
};

// Unaligned, so p can point at any four readable floats, such as the middle of a channel.
inline F4 load(const float* p) noexcept
{
    return {_mm_loadu_ps(p)};
}
inline void store(float* p, F4 a) noexcept
{
    _mm_storeu_ps(p, a.v);
}
inline F4 splat(float x) noexcept
{
    return {_mm_set1_ps(x)};
}
inline F4 set(float a, float b, float c, float d) noexcept
{
    return {_mm_setr_ps(a, b, c, d)};
}
inline float lane0(F4 a) noexcept
{
    return _mm_cvtss_f32(a.v);
}
inline float lane1(F4 a) noexcept
{
    return _mm_cvtss_f32(_mm_shuffle_ps(a.v, a.v, 1));
}

inline F4 operator+(F4 a, F4 b) noexcept
{
    return {_mm_add_ps(a.v, b.v)};
}
inline F4 operator-(F4 a, F4 b) noexcept
{
    return {_mm_sub_ps(a.v, b.v)};
}
inline F4 operator*(F4 a, F4 b) noexcept
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline F4 operator/(F4 a, F4 b) noexcept
{
    return {_mm_div_ps(a.v, b.v)};
}

// This and the next three comparisons are ordered: a NaN on either side leaves the lane false, as
// in scalar code.
inline M4 operator<(F4 a, F4 b) noexcept
{
    return {_mm_cmplt_ps(a.v, b.v)};
}
inline M4 operator>(F4 a, F4 b) noexcept
{
    return {_mm_cmpgt_ps(a.v, b.v)};
}
inline M4 operator<=(F4 a, F4 b) noexcept
{
    return {_mm_cmple_ps(a.v, b.v)};
}
inline M4 operator==(F4 a, F4 b) noexcept
{
    return {_mm_cmpeq_ps(a.v, b.v)};
}
inline M4 operator||(M4 a, M4 b) noexcept
{
    return {_mm_or_ps(a.v, b.v)};
}
inline M4 operator&&(M4 a, M4 b) noexcept
{
    return {_mm_and_ps(a.v, b.v)};
}
// Only a NaN is unordered with itself.
inline M4 isNan(F4 a) noexcept
{
    return {_mm_cmpunord_ps(a.v, a.v)};
}
inline bool all(M4 m) noexcept
{
    // movemask gathers the lanes' top bits into bits 0 to 3, so 0xf means that all four hold.
    return _mm_movemask_ps(m.v) == 0xf;
}
inline bool any(M4 m) noexcept
{
    return _mm_movemask_ps(m.v) != 0;
}
// Bit i set where lane i holds.
inline int laneBits(M4 m) noexcept
{
    return _mm_movemask_ps(m.v);
}
// m ? a : b, lane by lane.
inline F4 select(M4 m, F4 a, F4 b) noexcept
{
    // Both a and b are already computed; the mask keeps the bits of one and clears the other's, so
    // the picked value arrives unchanged, NaN payload and sign of zero included.
    return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))};
}
// a < b ? a : b, lane by lane (a NaN in either gives b).
inline F4 minOf(F4 a, F4 b) noexcept
{
    // Operand order matters: minOf(x, limit) turns a NaN x into limit, while minOf(limit, x) lets
    // it through. Equal operands, +0 and -0 included, also give b.
    return {_mm_min_ps(a.v, b.v)};
}
inline F4 abs(F4 a) noexcept
{
    // Clears only the sign bit, so -0 becomes +0 and a NaN stays a NaN.
    return {_mm_and_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)))};
}
// Lanes 0 and 1 of a, then lanes 0 and 1 of b.
inline F4 lowHalves(F4 a, F4 b) noexcept
{
    return {_mm_movelh_ps(a.v, b.v)};
}
// Lanes 2 and 3 of a, then lanes 2 and 3 of b.
inline F4 highHalves(F4 a, F4 b) noexcept
{
    // movehl puts the high half of its second operand into the low lanes, hence b before a.
    return {_mm_movehl_ps(b.v, a.v)};
}
inline M4 mask(bool a, bool b, bool c, bool d) noexcept
{
    const auto m = [](bool x) { return x ? -1 : 0; };
    return {_mm_castsi128_ps(_mm_setr_epi32(m(a), m(b), m(c), m(d)))};
}
// Two floats (a stereo frame) into lanes 0 and 1, zeros above; and back.
// Lanes 2 and 3 to p[0] and p[1].
inline void storeHighPair(float* p, F4 a) noexcept
{
    _mm_storeh_pi(reinterpret_cast<__m64*>(p), a.v);
}
// Four registers as the rows of a matrix, transposed: afterwards a holds the first lanes
// of all four, b the second, and so on.
inline void transpose(F4& a, F4& b, F4& c, F4& d) noexcept
{
    _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v);
}
// Lanes 0 and 2 of a, then of b; lanes 1 and 3 of a, then of b (interleaved pairs apart).
inline F4 evenLanes(F4 a, F4 b) noexcept
{
    // _MM_SHUFFLE names lanes from the highest down. For frames L0 R0 L1 R1 and L2 R2 L3 R3 the
    // result is L0 L1 L2 L3, and oddLanes gives R0 R1 R2 R3.
    return {_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(2, 0, 2, 0))};
}
inline F4 oddLanes(F4 a, F4 b) noexcept
{
    return {_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 1, 3, 1))};
}
// Reads just eight bytes, so the last frame of a buffer can be loaded without touching memory
// beyond it.
inline F4 loadPair(const float* p) noexcept
{
    return {_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))};
}
// Writes p[0] and p[1] only; a full store would overwrite the frame that follows.
inline void storePair(float* p, F4 a) noexcept
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(a.v));
}
// a > b ? a : b, lane by lane (a NaN in either gives b).
inline F4 maxOf(F4 a, F4 b) noexcept
{
    return {_mm_max_ps(a.v, b.v)};
}
// m ? 0 : a, lane by lane.
inline F4 zeroWhere(M4 m, F4 a) noexcept
{
    // A true lane becomes +0 whatever a holds, NaN included, which a multiplication by 0 would not
    // achieve.
    return {_mm_andnot_ps(m.v, a.v)};
}

// Reinterprets the bits without converting the number: 1.0f becomes 0x3f800000. roundToInt and
// toFloat are the numeric conversions.
inline I4 bits(F4 a) noexcept
{
    return {_mm_castps_si128(a.v)};
}
inline F4 fromBits(I4 a) noexcept
{
    return {_mm_castsi128_ps(a.v)};
}
inline I4 splatInt(std::int32_t x) noexcept
{
    return {_mm_set1_epi32(x)};
}
inline I4 setInt(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept
{
    return {_mm_setr_epi32(a, b, c, d)};
}
inline std::int32_t lane0(I4 a) noexcept
{
    return _mm_cvtsi128_si32(a.v);
}
inline std::int32_t lane1(I4 a) noexcept
{
    return _mm_cvtsi128_si32(_mm_shuffle_epi32(a.v, 1));
}
inline M4 operator>(I4 a, I4 b) noexcept
{
    return {_mm_castsi128_ps(_mm_cmpgt_epi32(a.v, b.v))};
}
inline I4 select(M4 m, I4 a, I4 b) noexcept
{
    return bits(select(m, fromBits(a), fromBits(b)));
}
// -1 where m holds, 0 elsewhere.
inline I4 maskInt(M4 m) noexcept
{
    // Adding this to a count therefore lowers it by 1 where m holds, without a branch.
    return {_mm_castps_si128(m.v)};
}
inline I4 operator+(I4 a, I4 b) noexcept
{
    return {_mm_add_epi32(a.v, b.v)};
}
inline I4 operator-(I4 a, I4 b) noexcept
{
    return {_mm_sub_epi32(a.v, b.v)};
}
inline I4 operator&(I4 a, I4 b) noexcept
{
    return {_mm_and_si128(a.v, b.v)};
}
// An arithmetic shift that brings a float's exponent field down to bit 0. The bits of 8.0f,
// 0x41000000, give 130, which is 127 + 3; a negative float brings its sign along, so the result is
// negative.
inline I4 shiftRight23(I4 a) noexcept
{
    return {_mm_srai_epi32(a.v, 23)};
}
// Halves rounding down, not towards zero: -3 gives -2.
inline I4 shiftRight1(I4 a) noexcept
{
    return {_mm_srai_epi32(a.v, 1)};
}
// The reverse of shiftRight23 for a biased exponent: 130 becomes 0x41000000, the bits of 8.0f.
inline I4 shiftLeft23(I4 a) noexcept
{
    return {_mm_slli_epi32(a.v, 23)};
}
// a limited to [lo, hi]; a NaN stays NaN.
inline F4 clamp(F4 a, float lo, float hi) noexcept
{
    // minps and maxps return their second operand when either is NaN, so a has to stand second in
    // both for a NaN to survive. With the operands swapped it would turn into a limit.
    return {_mm_max_ps(_mm_set1_ps(lo), _mm_min_ps(_mm_set1_ps(hi), a.v))};
}
// The nearest integer (ties to even); NaN and values beyond the int32 range give INT32_MIN.
inline I4 roundToInt(F4 a) noexcept
{
    // Follows the processor's current rounding mode; in the default one 2.5 gives 2 and 3.5 gives
    // 4.
    return {_mm_cvtps_epi32(a.v)};
}
inline F4 toFloat(I4 a) noexcept
{
    return {_mm_cvtepi32_ps(a.v)};
}

struct M2
{
    __m128d v;
};

inline D2 splat(double x) noexcept
{
    return {_mm_set1_pd(x)};
}
inline D2 pair(double a, double b) noexcept
{
    return {_mm_setr_pd(a, b)};
}
inline double lane0(D2 a) noexcept
{
    return _mm_cvtsd_f64(a.v);
}
inline double lane1(D2 a) noexcept
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(a.v, a.v));
}
inline D2 abs(D2 a) noexcept
{
    return {_mm_and_pd(a.v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)))};
}
inline M2 operator<(D2 a, D2 b) noexcept
{
    return {_mm_cmplt_pd(a.v, b.v)};
}
inline bool any(M2 m) noexcept
{
    return _mm_movemask_pd(m.v) != 0;
}
inline M2 operator&&(M2 a, M2 b) noexcept
{
    return {_mm_and_pd(a.v, b.v)};
}
inline M2 operator||(M2 a, M2 b) noexcept
{
    return {_mm_or_pd(a.v, b.v)};
}
inline M2 operator!(M2 a) noexcept
{
    // Inverts each bit, which is a logical not only because a lane is all ones or all zeros.
    return {_mm_xor_pd(a.v, _mm_castsi128_pd(_mm_set1_epi32(-1)))};
}
// Each lane rounded to float and widened back.
inline D2 roundToFloat(D2 a) noexcept
{
    // Reproduces scalar code that works in double but stores its result in a float: 0.1 comes back
    // as about 0.1000000015.
    return {_mm_cvtps_pd(_mm_cvtpd_ps(a.v))};
}
inline D2 select(M2 m, D2 a, D2 b) noexcept
{
    return {_mm_or_pd(_mm_and_pd(m.v, a.v), _mm_andnot_pd(m.v, b.v))};
}
inline D2 operator+(D2 a, D2 b) noexcept
{
    return {_mm_add_pd(a.v, b.v)};
}
inline D2 operator-(D2 a, D2 b) noexcept
{
    return {_mm_sub_pd(a.v, b.v)};
}
inline D2 operator*(D2 a, D2 b) noexcept
{
    return {_mm_mul_pd(a.v, b.v)};
}
inline D2 operator/(D2 a, D2 b) noexcept
{
    return {_mm_div_pd(a.v, b.v)};
}
// Lanes 0-1 and 2-3 of a, widened exactly; and back, each rounded to float.
inline D2 lowHalf(F4 a) noexcept
{
    return {_mm_cvtps_pd(a.v)};
}
inline D2 highHalf(F4 a) noexcept
{
    // The conversion reads the two low floats, so lanes 2 and 3 are moved down first.
    return {_mm_cvtps_pd(_mm_movehl_ps(a.v, a.v))};
}
inline F4 narrow(D2 low, D2 high) noexcept
{
    return {_mm_movelh_ps(_mm_cvtpd_ps(low.v), _mm_cvtpd_ps(high.v))};
}
inline D2 lowHalfInt(I4 a) noexcept
{
    return {_mm_cvtepi32_pd(a.v)};
}
inline D2 highHalfInt(I4 a) noexcept
{
    return {_mm_cvtepi32_pd(_mm_shuffle_epi32(a.v, _MM_SHUFFLE(1, 0, 3, 2)))};
}
// a limited to [lo, hi]; a NaN stays NaN.
inline D2 clamp(D2 a, double lo, double hi) noexcept
{
    return {_mm_max_pd(_mm_set1_pd(lo), _mm_min_pd(_mm_set1_pd(hi), a.v))};
}
// The nearest integer (ties to even) as a double, and 2^k for such an integer in [-1022, 1023].
inline D2 roundNearest(D2 a) noexcept
{
    // Goes through int32, so it is meant for values in that range. A small negative input such as
    // -0.3 comes back as +0, not -0.
    return {_mm_cvtepi32_pd(_mm_cvtpd_epi32(a.v))};
}
inline D2 powerOfTwo(D2 k) noexcept
{
    // Adds the exponent bias as int32, widens to 64 bits by interleaving with zeros and shifts the
    // sum into the exponent field. For k = 3 that is 1026 << 52 = 0x4020000000000000, the bits of
    // 8.0. At -1022 the field is 1, the smallest for a normal number; at 1023 it is 2046, the
    // largest for a finite one.
    const __m128i e = _mm_add_epi32(_mm_cvtpd_epi32(k.v), _mm_set1_epi32(1023));
    return {_mm_castsi128_pd(_mm_slli_epi64(_mm_unpacklo_epi32(e, _mm_setzero_si128()), 52))};
}

#else

struct F4
{
    float v[4];
};
struct M4
{
    bool v[4];
};
struct I4
{
    std::int32_t v[4];
};
struct D2
{
    double v[2];
};

// Applies op to each lane. R is named by the caller because it can differ from A, as in
// comparisons, which turn F4 into M4. The lane count comes from R, so A needs at least as many
// lanes.
template <typename R, typename A, typename Op> inline R lanes(A a, Op op) noexcept
{
    R r{};
    for (int i = 0; i < static_cast<int>(sizeof(r.v) / sizeof(r.v[0])); ++i)
        r.v[i] = op(a.v[i]);
    return r;
}
template <typename R, typename A, typename B, typename Op> inline R lanes(A a, B b, Op op) noexcept
{
    R r{};
    for (int i = 0; i < static_cast<int>(sizeof(r.v) / sizeof(r.v[0])); ++i)
        r.v[i] = op(a.v[i], b.v[i]);
    return r;
}

inline F4 load(const float* p) noexcept
{
    return {{p[0], p[1], p[2], p[3]}};
}
inline void store(float* p, F4 a) noexcept
{
    std::memcpy(p, a.v, sizeof(a.v));
}
inline F4 splat(float x) noexcept
{
    return {{x, x, x, x}};
}
inline F4 set(float a, float b, float c, float d) noexcept
{
    return {{a, b, c, d}};
}
inline float lane0(F4 a) noexcept
{
    return a.v[0];
}
inline float lane1(F4 a) noexcept
{
    return a.v[1];
}

inline F4 operator+(F4 a, F4 b) noexcept
{
    return lanes<F4>(a, b, [](float x, float y) { return x + y; });
}
inline F4 operator-(F4 a, F4 b) noexcept
{
    return lanes<F4>(a, b, [](float x, float y) { return x - y; });
}
inline F4 operator*(F4 a, F4 b) noexcept
{
    return lanes<F4>(a, b, [](float x, float y) { return x * y; });
}
inline F4 operator/(F4 a, F4 b) noexcept
{
    return lanes<F4>(a, b, [](float x, float y) { return x / y; });
}

inline M4 operator<(F4 a, F4 b) noexcept
{
    return lanes<M4>(a, b, [](float x, float y) { return x < y; });
}
inline M4 operator>(F4 a, F4 b) noexcept
{
    return lanes<M4>(a, b, [](float x, float y) { return x > y; });
}
inline M4 operator<=(F4 a, F4 b) noexcept
{
    return lanes<M4>(a, b, [](float x, float y) { return x <= y; });
}
inline M4 operator==(F4 a, F4 b) noexcept
{
    return lanes<M4>(a, b, [](float x, float y) { return x == y; });
}
inline M4 operator||(M4 a, M4 b) noexcept
{
    return lanes<M4>(a, b, [](bool x, bool y) { return x || y; });
}
inline M4 operator&&(M4 a, M4 b) noexcept
{
    return lanes<M4>(a, b, [](bool x, bool y) { return x && y; });
}
inline M4 isNan(F4 a) noexcept
{
    // x != x is true for NaN alone. It relies on IEEE comparisons: a compiler setting that assumes
    // there are no NaNs could fold it to false.
    return lanes<M4>(a, [](float x) { return x != x; });
}
inline bool all(M4 m) noexcept
{
    return m.v[0] && m.v[1] && m.v[2] && m.v[3];
}
inline bool any(M4 m) noexcept
{
    return m.v[0] || m.v[1] || m.v[2] || m.v[3];
}
inline int laneBits(M4 m) noexcept
{
    return (m.v[0] ? 1 : 0) | (m.v[1] ? 2 : 0) | (m.v[2] ? 4 : 0) | (m.v[3] ? 8 : 0);
}
inline F4 select(M4 m, F4 a, F4 b) noexcept
{
    F4 r{};
    for (int i = 0; i < 4; ++i)
        r.v[i] = m.v[i] ? a.v[i] : b.v[i];
    return r;
}
inline F4 minOf(F4 a, F4 b) noexcept
{
    return lanes<F4>(a, b, [](float x, float y) { return x < y ? x : y; });
}
inline F4 abs(F4 a) noexcept
{
    return lanes<F4>(a,
                     [](float x)
                     {
                         // Works on the bits through memcpy, a permitted way to reinterpret a
                         // float, and clears the sign of a NaN too, as the register form does.
                         std::uint32_t u;
                         std::memcpy(&u, &x, sizeof(u));
                         u &= 0x7fffffffu;
                         std::memcpy(&x, &u, sizeof(u));
                         return x;
                     });
}
inline F4 lowHalves(F4 a, F4 b) noexcept
{
    return {{a.v[0], a.v[1], b.v[0], b.v[1]}};
}
inline F4 highHalves(F4 a, F4 b) noexcept
{
    return {{a.v[2], a.v[3], b.v[2], b.v[3]}};
}
inline M4 mask(bool a, bool b, bool c, bool d) noexcept
{
    return {{a, b, c, d}};
}
inline void storeHighPair(float* p, F4 a) noexcept
{
    p[0] = a.v[2];
    p[1] = a.v[3];
}
inline void transpose(F4& a, F4& b, F4& c, F4& d) noexcept
{
    F4* const rows[4] = {&a, &b, &c, &d};
    // j starts above the diagonal so that each pair is swapped once; visiting both (0, 1) and (1,
    // 0) would put the matrix back.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            std::swap(rows[i]->v[j], rows[j]->v[i]);
}
inline F4 evenLanes(F4 a, F4 b) noexcept
{
    return {{a.v[0], a.v[2], b.v[0], b.v[2]}};
}
inline F4 oddLanes(F4 a, F4 b) noexcept
{
    return {{a.v[1], a.v[3], b.v[1], b.v[3]}};
}
inline F4 loadPair(const float* p) noexcept
{
    return {{p[0], p[1], 0.0f, 0.0f}};
}
inline void storePair(float* p, F4 a) noexcept
{
    p[0] = a.v[0];
    p[1] = a.v[1];
}
inline F4 maxOf(F4 a, F4 b) noexcept
{
    return lanes<F4>(a, b, [](float x, float y) { return x > y ? x : y; });
}
inline F4 zeroWhere(M4 m, F4 a) noexcept
{
    F4 r{};
    for (int i = 0; i < 4; ++i)
        r.v[i] = m.v[i] ? 0.0f : a.v[i];
    return r;
}

inline I4 bits(F4 a) noexcept
{
    I4 r{};
    std::memcpy(r.v, a.v, sizeof(r.v));
    return r;
}
inline F4 fromBits(I4 a) noexcept
{
    F4 r{};
    std::memcpy(r.v, a.v, sizeof(r.v));
    return r;
}
inline I4 splatInt(std::int32_t x) noexcept
{
    return {{x, x, x, x}};
}
inline I4 setInt(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept
{
    return {{a, b, c, d}};
}
inline std::int32_t lane0(I4 a) noexcept
{
    return a.v[0];
}
inline std::int32_t lane1(I4 a) noexcept
{
    return a.v[1];
}
inline M4 operator>(I4 a, I4 b) noexcept
{
    return lanes<M4>(a, b, [](std::int32_t x, std::int32_t y) { return x > y; });
}
inline I4 select(M4 m, I4 a, I4 b) noexcept
{
    I4 r{};
    for (int i = 0; i < 4; ++i)
        r.v[i] = m.v[i] ? a.v[i] : b.v[i];
    return r;
}
inline I4 maskInt(M4 m) noexcept
{
    I4 r{};
    for (int i = 0; i < 4; ++i)
        r.v[i] = m.v[i] ? -1 : 0;
    return r;
}
inline I4 operator+(I4 a, I4 b) noexcept
{
    // Added as unsigned because signed overflow is undefined in C++; INT32_MAX + 1 thus wraps to
    // INT32_MIN, as in the register form.
    return lanes<I4>(
        a, b,
        [](std::int32_t x, std::int32_t y)
        { return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y)); });
}
inline I4 operator-(I4 a, I4 b) noexcept
{
    return lanes<I4>(
        a, b,
        [](std::int32_t x, std::int32_t y)
        { return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(y)); });
}
inline I4 operator&(I4 a, I4 b) noexcept
{
    return lanes<I4>(a, b, [](std::int32_t x, std::int32_t y) { return x & y; });
}
inline I4 shiftRight23(I4 a) noexcept
{
    // The shift of a negative value has to copy the sign bit, as psrad does; C++20 guarantees it
    // and earlier standards leave it to the compiler.
    return lanes<I4>(a, [](std::int32_t x) { return x >> 23; });
}
inline I4 shiftRight1(I4 a) noexcept
{
    return lanes<I4>(a, [](std::int32_t x) { return x >> 1; });
}
inline I4 shiftLeft23(I4 a) noexcept
{
    // Shifted as unsigned so that bits may leave at the top without undefined behaviour.
    return lanes<I4>(a, [](std::int32_t x)
                     { return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << 23); });
}
inline F4 clamp(F4 a, float lo, float hi) noexcept
{
    return lanes<F4>(a,
                     [lo, hi](float x)
                     {
                         const float m = hi < x ? hi : x; // minps: a NaN x passes
                         return lo > m ? lo : m;          // maxps likewise
                     });
}
inline F4 toFloat(I4 a) noexcept
{
    return lanes<F4>(a, [](std::int32_t x) { return static_cast<float>(x); });
}

struct M2
{
    bool v[2];
};

inline D2 splat(double x) noexcept
{
    return {{x, x}};
}
inline D2 pair(double a, double b) noexcept
{
    return {{a, b}};
}
inline double lane0(D2 a) noexcept
{
    return a.v[0];
}
inline double lane1(D2 a) noexcept
{
    return a.v[1];
}
inline D2 abs(D2 a) noexcept
{
    return lanes<D2>(a, [](double x) { return std::fabs(x); });
}
inline M2 operator<(D2 a, D2 b) noexcept
{
    return lanes<M2>(a, b, [](double x, double y) { return x < y; });
}
inline bool any(M2 m) noexcept
{
    return m.v[0] || m.v[1];
}
inline M2 operator&&(M2 a, M2 b) noexcept
{
    return {{a.v[0] && b.v[0], a.v[1] && b.v[1]}};
}
inline M2 operator||(M2 a, M2 b) noexcept
{
    return {{a.v[0] || b.v[0], a.v[1] || b.v[1]}};
}
inline M2 operator!(M2 a) noexcept
{
    return {{!a.v[0], !a.v[1]}};
}
inline D2 roundToFloat(D2 a) noexcept
{
    // Through memory: GCC 12's vectoriser drops the float round trip of these two lanes.
    return lanes<D2>(a,
                     [](double x)
                     {
                         volatile float rounded = static_cast<float>(x);
                         return static_cast<double>(rounded);
                     });
}
inline D2 select(M2 m, D2 a, D2 b) noexcept
{
    return {{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1]}};
}
inline D2 operator+(D2 a, D2 b) noexcept
{
    return lanes<D2>(a, b, [](double x, double y) { return x + y; });
}
inline D2 operator-(D2 a, D2 b) noexcept
{
    return lanes<D2>(a, b, [](double x, double y) { return x - y; });
}
inline D2 operator*(D2 a, D2 b) noexcept
{
    return lanes<D2>(a, b, [](double x, double y) { return x * y; });
}
inline D2 operator/(D2 a, D2 b) noexcept
{
    return lanes<D2>(a, b, [](double x, double y) { return x / y; });
}
inline D2 lowHalf(F4 a) noexcept
{
    return {{static_cast<double>(a.v[0]), static_cast<double>(a.v[1])}};
}
inline D2 highHalf(F4 a) noexcept
{
    return {{static_cast<double>(a.v[2]), static_cast<double>(a.v[3])}};
}
inline F4 narrow(D2 low, D2 high) noexcept
{
    return {{static_cast<float>(low.v[0]), static_cast<float>(low.v[1]), static_cast<float>(high.v[0]),
             static_cast<float>(high.v[1])}};
}
inline D2 lowHalfInt(I4 a) noexcept
{
    return {{static_cast<double>(a.v[0]), static_cast<double>(a.v[1])}};
}
inline D2 highHalfInt(I4 a) noexcept
{
    return {{static_cast<double>(a.v[2]), static_cast<double>(a.v[3])}};
}
inline D2 clamp(D2 a, double lo, double hi) noexcept
{
    return lanes<D2>(a,
                     [lo, hi](double x)
                     {
                         const double m = hi < x ? hi : x; // minpd: a NaN x passes
                         return lo > m ? lo : m;           // maxpd likewise
                     });
}
// Rounds as the SSE2 conversion does in the default rounding mode: to nearest, ties to even.
inline double nearestEven(double x) noexcept
{
    if (x != x)
        return -2147483648.0; // the conversion's "integer indefinite"
    // Truncates towards zero, which needs |x| below 2^63; d is then the exact signed fraction.
    const double t = static_cast<double>(static_cast<std::int64_t>(x));
    const double d = x - t;
    // A tie moves away from t only if t is odd: 2.5 has t = 2 and stays 2, 3.5 has t = 3 and
    // becomes 4.
    if (d > 0.5 || (d == 0.5 && static_cast<std::int64_t>(t) % 2 != 0))
        return t + 1.0;
    // On the negative side -1.5 has t = -1 and becomes -2. The remainder of an odd negative number
    // is -1 in C++, so the test is for nonzero, not for 1.
    if (d < -0.5 || (d == -0.5 && static_cast<std::int64_t>(t) % 2 != 0))
        return t - 1.0;
    return t;
}
inline D2 roundNearest(D2 a) noexcept
{
    return lanes<D2>(a, [](double x) { return nearestEven(x); });
}
// As the SSE2 conversion: NaN and values beyond the int32 range give the "integer indefinite".
inline I4 roundToInt(F4 a) noexcept
{
    return lanes<I4>(a,
                     [](float x)
                     {
                         // Written as a negation so that NaN is caught too. 2147483648.0f is 2^31,
                         // the first float too large for int32; floats near it are already
                         // integers, so rounding cannot push an accepted value out of range.
                         if (!(x >= -2147483648.0f && x < 2147483648.0f))
                             return INT32_MIN;
                         return static_cast<std::int32_t>(nearestEven(static_cast<double>(x)));
                     });
}
inline D2 powerOfTwo(D2 k) noexcept
{
    return lanes<D2>(k,
                     [](double x)
                     {
                         // Expects an integral x, since the cast would truncate a fraction. For x
                         // = -1 the field is 1022 and the result 0.5.
                         const auto e = static_cast<std::uint64_t>(static_cast<std::int64_t>(x) + 1023) << 52;
                         double r;
                         std::memcpy(&r, &e, sizeof(r));
                         return r;
                     });
}

#endif

// W pairs of double lanes as one value, each operation done pair by pair, so that W
// independent dependency chains interleave in long computations (a polynomial, a division).
// Built on the operations above: the plain and the SSE2 form give the same bits.
template <int W> struct M2Pack
{
    M2 v[W];

    friend M2Pack operator&&(M2Pack a, M2Pack b) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = a.v[i] && b.v[i];
        return a;
    }
    friend M2Pack operator||(M2Pack a, M2Pack b) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = a.v[i] || b.v[i];
        return a;
    }
    friend M2Pack operator!(M2Pack a) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = !a.v[i];
        return a;
    }
    friend bool any(M2Pack m) noexcept
    {
        bool r = false;
        // m.v[i] is an M2, so this calls the any for M2, not itself.
        for (int i = 0; i < W; ++i)
            r = r || any(m.v[i]);
        return r;
    }
};

template <int W> struct D2Pack
{
    D2 v[W];

    // Needed because the constructor below suppresses the implicit one. It leaves v uninitialised,
    // so write each pair before reading it.
    D2Pack() noexcept = default;
    // Every pair the same, so that constants mix with packs.
    D2Pack(D2 x) noexcept // NOLINT(google-explicit-constructor)
    {
        for (int i = 0; i < W; ++i)
            v[i] = x;
    }

    // a is taken by value and becomes the result. All pairs go through one operation before the
    // next operation starts, which is what interleaves the chains.
    template <typename Op> static D2Pack each(D2Pack a, D2Pack b, Op op) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = op(a.v[i], b.v[i]);
        return a;
    }
    // As a non-template friend it accepts a D2 on either side, which the constructor above spreads
    // over the pairs: pack + splat(1.0) works.
    friend D2Pack operator+(D2Pack a, D2Pack b) noexcept
    {
        return each(a, b, [](D2 x, D2 y) { return x + y; });
    }
    friend D2Pack operator-(D2Pack a, D2Pack b) noexcept
    {
        return each(a, b, [](D2 x, D2 y) { return x - y; });
    }
    friend D2Pack operator*(D2Pack a, D2Pack b) noexcept
    {
        return each(a, b, [](D2 x, D2 y) { return x * y; });
    }
    friend D2Pack operator/(D2Pack a, D2Pack b) noexcept
    {
        return each(a, b, [](D2 x, D2 y) { return x / y; });
    }
    friend M2Pack<W> operator<(D2Pack a, D2Pack b) noexcept
    {
        M2Pack<W> m;
        for (int i = 0; i < W; ++i)
            m.v[i] = a.v[i] < b.v[i];
        return m;
    }
    // Both a and b are complete before the choice, so a division or other costly step for the
    // lanes not taken still runs.
    friend D2Pack select(M2Pack<W> m, D2Pack a, D2Pack b) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = select(m.v[i], a.v[i], b.v[i]);
        return a;
    }
    friend D2Pack abs(D2Pack a) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = abs(a.v[i]);
        return a;
    }
    friend D2Pack clamp(D2Pack a, double lo, double hi) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = clamp(a.v[i], lo, hi);
        return a;
    }
    friend D2Pack roundNearest(D2Pack a) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = roundNearest(a.v[i]);
        return a;
    }
    // Takes over the limits of the D2 version: each lane has to be an integer from -1022 to 1023,
    // such as roundNearest gives after a clamp.
    friend D2Pack powerOfTwo(D2Pack a) noexcept
    {
        for (int i = 0; i < W; ++i)
            a.v[i] = powerOfTwo(a.v[i]);
        return a;
    }
};
} // namespace Simd
