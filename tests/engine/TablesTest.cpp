/*
 * Pins down the fixed tables the engine offers by index: note divisions, held as a list of names
 * and a lookup of lengths in beats, and the step patterns. Expected rows are written out in full,
 * so a row that is added, dropped or moved fails here. Sizes are asserted before the loops, since
 * those index the expected and actual lists together.
 */
#include "engine/Tables.h"

#include <gtest/gtest.h>

TEST(Divisions, NamesAndBeatsAgree)
{
    // One beat is a quarter note. A T multiplies the plain length by 2/3 and a dot by 3/2, so 1/8T
    // is 0.5 * 2/3 = 1/3. Rows are not sorted by length: 1/32T (0.083) follows 1/32 (0.125).
    const std::pair<const char*, double> table[] = {
        { "1/64", 0.0625 }, { "1/32", 0.125 }, { "1/32T", 1.0 / 12 }, { "1/16T", 1.0 / 6 }, { "1/16", 0.25 },
        { "1/16.", 0.375 }, { "1/8T", 1.0 / 3 }, { "1/8", 0.5 }, { "1/8.", 0.75 }, { "1/4T", 2.0 / 3 },
        { "1/4", 1.0 }, { "1/4.", 1.5 }, { "1/2", 2.0 }, { "1/2.", 3.0 }, { "1 bar", 4.0 }, { "2 bar", 8.0 },
        { "4 bar", 16.0 },
    };
    const auto names = qzsg::divNames();
    ASSERT_EQ(names.size(), (int) std::size(table));
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(names[i], juce::String(table[i].first));
        EXPECT_DOUBLE_EQ(sg::divisionBeats(i), table[i].second);
    }
}

TEST(Divisions, IndexIsClamped)
{
    EXPECT_DOUBLE_EQ(sg::divisionBeats(-3), 0.0625);
    EXPECT_DOUBLE_EQ(sg::divisionBeats(40), 16.0);
}

TEST(Patterns, NamesAndStepsInOrder)
{
    constexpr int R = sg::patternRest;
    const std::pair<const char*, std::vector<int>> table[] = {
        { "Arpeggio su", { 0, 2, 4, 7 } },
        { "Arpeggio giu", { 7, 4, 2, 0 } },
        { "Su e giu", { 0, 2, 4, 7, 4, 2 } },
        { "Alberti", { 0, 4, 2, 4 } },
        { "Ostinato 1-5-8-5", { 0, 4, 7, 4 } },
        { "Cascata", { 14, 11, 9, 7, 4, 2, 0, R } },
        { "Campane", { 7, 4, 0, R, 7, 4, R, R } },
        { "Pendolo", { 0, 4, 0, 5, 0, 4, 0, 2 } },
        { "Minimalista", { 0, 2, 4, 2, 0, 2, 4, 2, 1, 3, 5, 3, 1, 3, 5, 3 } },
        { "Domanda e risposta", { 0, 2, 4, R, R, 4, 2, 0, R, R } },
        { "Quinte sovrapposte", { 0, 4, 8, 12, R, 8, 4, R } },
        { "Gocce", { 7, R, R, 4, R, 9, R, R, 2, R, R, R } },
        { "Ninna nanna", { 4, 2, 4, 2, 3, 1, 0, R } },
        { "Respiro", { 0, R, 4, R, 7, R, 9, R, 7, R, 4, R } },
        { "Tessitura", { 0, 7, 2, 9, 4, 11 } },
        { "Onda", { 0, 2, 4, 6, 8, 10, 12, R } },
        { "Terze che scendono", { 9, 7, 8, 6, 7, 5, 6, 4 } },
        { "Carillon", { 14, 9, 11, 7, 9, 4, 7, R } },
    };
    const auto& patterns = sg::patterns();
    ASSERT_EQ(patterns.size(), std::size(table));
    for (size_t i = 0; i < patterns.size(); ++i)
    {
        EXPECT_STREQ(patterns[i].name, table[i].first);
        EXPECT_EQ(patterns[i].steps, table[i].second) << table[i].first;
    }
    // Two calls must hand back the same object, so a reference kept by a caller stays on one
    // table.
    EXPECT_EQ(&sg::patterns(), &patterns);
}
