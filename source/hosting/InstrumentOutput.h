#pragma once
// What counts as usable output of a hosted instrument. A sample that is not a finite number, or
// lies beyond +36 dBFS, is invalid: no instrument plays that loud on purpose, and such values
// would reach the speakers as full-scale noise or DC and poison whatever filters them.
#include <cmath>

namespace qzd
{
constexpr float saneOutputLimit = 64.0f; // +36 dBFS

inline bool isSaneSample(float x) noexcept
{
    return std::abs(x) <= saneOutputLimit; // false for a NaN as well
}

inline bool allSane(const float* x, int n) noexcept
{
    int insane = 0; // no early exit: the loop stays one the compiler can vectorise
    for (int j = 0; j < n; ++j)
        insane |= isSaneSample(x[j]) ? 0 : 1;
    return insane == 0;
}
} // namespace qzd
