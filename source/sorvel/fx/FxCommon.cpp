#include "sorvel/fx/FxCommon.h"

#include <cstdlib>

namespace sg
{
uint32_t drawNoiseSeed() noexcept
{
    uint32_t seed = 0;
    do
        seed = 0u - (uint32_t) std::rand();
    while (seed < 16386u);
    return seed;
}

// Near its target the glide's step drops below the float's resolution and would stall a few
// samples short; there the time lands on its target.
float glide(float current, float target, float coef) noexcept
{
    const float next = current + (target - current) * coef;
    return next == current ? target : next;
}
} // namespace sg
