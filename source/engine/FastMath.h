#pragma once
// Polynomial forms of the functions the voice chain needs every sample, accurate to well within
// float precision over the ranges it uses them in, and several times cheaper than the library's.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sg
{
// 2^y: the nearest integer (|y| < 1000) by rounding, the rest (|f| <= 0.5) by its Taylor series to the 8th
// term (relative error below 1e-9).
inline double fastExp2(double y) noexcept
{
    if (!(y > -1000.0 && y < 1000.0))
        return std::exp2(y);
    const auto n = (int64_t) (y >= 0.0 ? y + 0.5 : y - 0.5);
    const double x = (y - (double) n) * 0.69314718055994530942;
    const double p =
        1.0 + x * (1.0 + x * (1.0 / 2 + x * (1.0 / 6 + x * (1.0 / 24 + x * (1.0 / 120 + x * (1.0 / 720 + x * (1.0 / 5040 + x * (1.0 / 40320))))))));
    const uint64_t bits = (uint64_t) (n + 1023) << 52; // 2^n, n well inside the normal range
    double scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

// cos and sin of m pi / 2 for m in 0..1: around pi / 4 by series of the offset d (|d| <= pi / 4),
// errors below 1e-10.
inline void quarterCosSin(double m, double& c, double& s) noexcept
{
    const double d = (m - 0.5) * 1.57079632679489661923;
    const double d2 = d * d;
    // Reciprocal factors: a division by a constant stays a division, and the morph weights take this
    // every sample of a glide.
    const double sinD = d * (1.0 - d2 * (1.0 / 6) * (1.0 - d2 * (1.0 / 20) * (1.0 - d2 * (1.0 / 42) * (1.0 - d2 * (1.0 / 72) * (1.0 - d2 * (1.0 / 110))))));
    const double cosD = 1.0 - d2 * (1.0 / 2) * (1.0 - d2 * (1.0 / 12) * (1.0 - d2 * (1.0 / 30) * (1.0 - d2 * (1.0 / 56) * (1.0 - d2 * (1.0 / 90) * (1.0 - d2 * (1.0 / 132))))));
    constexpr double invSqrt2 = 0.70710678118654752440;
    c = (cosD - sinD) * invSqrt2;
    s = (cosD + sinD) * invSqrt2;
}
// The same in float, for the morph weights the voice chain applies to float samples: series to
// the 9th and 10th powers (truncation below 2e-9), so what is left is float rounding, a few 1e-8.
inline void quarterCosSinF(float m, float& c, float& s) noexcept
{
    const float d = (m - 0.5f) * 1.57079632679489662f;
    const float d2 = d * d;
    const float sinD = d * (1.0f - d2 * (1.0f / 6) * (1.0f - d2 * (1.0f / 20) * (1.0f - d2 * (1.0f / 42) * (1.0f - d2 * (1.0f / 72)))));
    const float cosD = 1.0f - d2 * (1.0f / 2) * (1.0f - d2 * (1.0f / 12) * (1.0f - d2 * (1.0f / 30) * (1.0f - d2 * (1.0f / 56) * (1.0f - d2 * (1.0f / 90)))));
    constexpr float invSqrt2 = 0.707106781186547524f;
    c = (cosD - sinD) * invSqrt2;
    s = (cosD + sinD) * invSqrt2;
}
} // namespace sg
