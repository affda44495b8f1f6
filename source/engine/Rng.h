#pragma once
// The 32-bit xorshift generator that every random decision of the engine draws from, so a
// rendered note is reproducible from its seeds.
#include <cstdint>

namespace sg
{
struct Rng
{
    uint32_t x = 1; // never 0: xorshift would stay at 0 for ever

    Rng() = default;
    explicit constexpr Rng(uint32_t state) noexcept : x(state == 0 ? 1u : state) {}

    uint32_t next() noexcept
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

    // A float in [0, 1) from the top 24 bits of the next state.
    float unit() noexcept { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

    // A float in [-1, 1).
    float bipolar() noexcept { return 2.0f * unit() - 1.0f; }
};
} // namespace sg
