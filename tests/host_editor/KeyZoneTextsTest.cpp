/*
 * Checks the Italian texts for key zones, transposition and the other lane's range, including
 * zones given with their ends reversed.
 */
#include "host_editor/KeyZoneTexts.h"
#include "host_editor/Utf8.h"

#include <gtest/gtest.h>

namespace
{
TEST(KeyZoneTexts, NameTheZoneTranspositionAndOtherLane)
{
    using qzd::utf8;
    // The octave is note / 12 - 1: 60 gives DO4, and 127 = 10 * 12 + 7 gives SOL9.
    EXPECT_EQ(qzd::keyzones::zoneText(0, 127), utf8("ZONA  DO-1  –  SOL9"));
    EXPECT_EQ(qzd::keyzones::zoneText(72, 60), utf8("ZONA  DO4  –  DO5"));
    EXPECT_EQ(qzd::keyzones::zoneText(36, 96), utf8("ZONA  DO2  –  DO7"));
    const struct
    {
        int semis;
        const char* text;
    } cases[] = { { 0, "nessuna trasposizione" }, { 12 - 3, "trasposizione +9 semitoni" }, { -12, "trasposizione -12 semitoni" } };
    for (const auto& c : cases)
        EXPECT_EQ(qzd::keyzones::transposeText(c.semis, 0, 127), utf8(c.text) + utf8("   ·   l'altro dorna: DO-1 – SOL9"));
    EXPECT_EQ(qzd::keyzones::transposeText(0, 96, 36), utf8("nessuna trasposizione   ·   l'altro dorna: DO2 – DO7"));
}
} // namespace
