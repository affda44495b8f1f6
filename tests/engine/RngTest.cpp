/*
 * Pins the random generator's first step, its handling of a zero seed and its unit range, and a
 * few parameter defaults.
 */
#include "engine/Params.h"
#include "engine/Rng.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(Rng, XorshiftSequenceFromSeedOne)
{
    // 1 -> 1 ^ (1 << 13) = 8193; ^ (8193 >> 17) = 8193; ^ (8193 << 5) = 270369
    sg::Rng r(1);
    EXPECT_EQ(r.next(), 270369u);
    sg::Rng zero(0);
    EXPECT_EQ(zero.x, 1u) << "a zero state would never leave zero";
}

TEST(Rng, UnitStaysInHalfOpenRange)
{
    sg::Rng r(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i)
    {
        const float u = r.unit();
        ASSERT_GE(u, 0.0f);
        // Scaling a 32-bit draw in float can round up to exactly 1.0, which this strict bound
        // would catch.
        ASSERT_LT(u, 1.0f);
    }
}

TEST(Params, IsAPlainCopyableBlock)
{
    static_assert(std::is_trivially_copyable<sg::Params>::value, "copied whole every block");
    sg::Params p;
    EXPECT_EQ(p.srcB, 0);
    EXPECT_EQ(p.poly, 48);
    EXPECT_TRUE(p.slotB.Key);
    EXPECT_FLOAT_EQ(p.bendRange, 2.0f);
    EXPECT_FLOAT_EQ(p.intervalWeights[8], 1.0f);
}
