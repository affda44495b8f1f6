/*
 * Builds one table of library ids and display names on the first call and returns the same one
 * ever after.
 */
#include "loading/E7Patches.h"

namespace qzsg
{
const std::vector<std::pair<const char*, const char*>>& e7Patches()
{
    // The row is the number: "lyra" has index 2, and a row inserted above it would make it 3, so
    // additions go last.
    static const std::vector<std::pair<const char*, const char*>> table {
        { "amber", "E7 Amber" },
        { "amber_sustain", "E7 Amber Sustain" },
        { "lyra", "E7 Lyra" },
        { "e7_big_pad", "E7 Big Pad" },
        { "e7_noise", "E7 Noise" },
        { "e7_osc_1", "E7 Osc 1" },
        { "e7_osc_1_rampa", "E7 Osc 1 Rampa" },
        { "e7_osc_2_sync", "E7 Osc 2 Sync" },
        { "e7_osc_mix_01", "E7 Osc Mix" },
        { "e7_sub_1", "E7 Sub 1" },
        { "e7_sub_1_e_2", "E7 Sub 1+2" },
        { "e7_super_saw_lead", "E7 Super Saw Lead" },
        { "e7_super_sawkeys", "E7 Super Saw Keys" },
        { "peak_full_osc_1_2_3", "E7 Peak Osc 1+2+3" },
    };
    return table;
}
} // namespace qzsg
