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
} // namespace sg
