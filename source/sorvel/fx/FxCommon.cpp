#include "sorvel/fx/FxCommon.h"

#include "engine/Rng.h"

#include <atomic>

namespace sg
{
namespace
{
// One sequence for every stage of every instrument; a lost race between two threads repeats
// a seed, which does no harm.
std::atomic<uint32_t> noiseState { 1u };
static_assert(std::atomic<uint32_t>::is_always_lock_free);

uint32_t nextDraw() noexcept
{
    uint32_t expected = noiseState.load(std::memory_order_relaxed);
    Rng rng(expected);
    uint32_t next = rng.next();
    while (!noiseState.compare_exchange_weak(expected, next, std::memory_order_relaxed))
    {
        rng = Rng(expected);
        next = rng.next();
    }
    return next >> 1;
}
} // namespace

uint32_t drawNoiseSeed() noexcept
{
    uint32_t seed = 0;
    do
        seed = 0u - nextDraw();
    while (seed < 16386u);
    return seed;
}

void restartNoiseSeeds(uint32_t state) noexcept
{
    noiseState.store(state == 0 ? 1u : state, std::memory_order_relaxed);
}
} // namespace sg
