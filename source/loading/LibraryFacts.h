#pragma once
// The limits a library record's musical facts must keep, shared by the index and the cache
// readers: a record outside them is refused, never clamped into something else.
#include <cmath>

namespace qzsg
{
// A tuning correction is a fraction of a semitone; an octave either way is already absurd.
constexpr float maxLibraryCents = 1200.0f;
// A level correction of a patch; beyond this it is a damaged number, not a correction.
constexpr double maxLibraryGainDb = 40.0;

inline bool libraryFactsAreSane(int note, float cents, int velLo, int velHi) noexcept
{
    return note >= 0 && note <= 127 && std::isfinite(cents) && std::fabs(cents) <= maxLibraryCents && velLo >= 1
        && velLo <= velHi && velHi <= 127;
}
} // namespace qzsg
