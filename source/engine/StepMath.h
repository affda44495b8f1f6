#pragma once
// Floor division and the non-negative remainder, for step and degree arithmetic that must
// behave the same on both sides of zero (beats before the song start, degrees below the root).
#include <cstdint>

namespace sg
{
constexpr int64_t floorDiv(int64_t a, int64_t b) noexcept
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr int64_t floorMod(int64_t a, int64_t b) noexcept { return a - b * floorDiv(a, b); }
} // namespace sg
