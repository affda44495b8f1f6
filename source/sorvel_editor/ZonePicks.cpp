/*
 * Keeps one set of picks and refills it when the map, change count or spread differs; the returned
 * reference therefore shows whatever the latest lookup produced.
 */
#include "sorvel_editor/ZonePicks.h"

namespace qzui
{
const ZonePicks::Picks& ZonePicks::lookup(const sg::KeyMap* map, int changes, int spread)
{
    if (built && map == builtFor && changes == builtChanges && spread == builtSpread)
        return picks;
    built = true;
    builtFor = map;
    builtChanges = changes;
    builtSpread = spread;
    for (int k = 0; k < keyCount; ++k)
        picks[(size_t) k] = map != nullptr ? map->pick(firstNote + k, 100, 0, 0, spread) : nullptr;
    return picks;
}
} // namespace qzui
