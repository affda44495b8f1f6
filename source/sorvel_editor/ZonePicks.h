#pragma once
// Which sample each key of the zone strip plays (velocity 100, no variation), worked out once
// per map and spread: the strip paints on every tick, and 88 searches of a map of up to 1024
// samples each time would be most of the tick.
#include "engine/Sample.h"

#include <array>

namespace qzui
{
class ZonePicks
{
public:
    static constexpr int firstNote = 21;
    static constexpr int keyCount = 88;
    using Picks = std::array<const sg::Sample*, keyCount>;

    // The picks for this map. `changes` is the instrument's count of map changes: a map freed and
    // another made at the same address still counts as new. Null entries for a null or empty map.
    const Picks& lookup(const sg::KeyMap* map, int changes, int spread);

private:
    const sg::KeyMap* builtFor = nullptr;
    int builtChanges = 0;
    int builtSpread = -1;
    bool built = false;
    Picks picks {};
};
} // namespace qzui
