// Text forms of per-sample overrides and of the cell grid.
#include "sorvel/OverrideText.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
// Zero in both tables marks an entry as unchanged, so the constructor stores it everywhere. text()
// and read() pass the same two tables, so a round trip needs a second instance.
struct Tables
{
    std::array<std::atomic<float>, qzsg::overrideEntries> gain {}, cents {};
    Tables()
    {
        for (auto& v : gain) v = 0.0f;
        for (auto& v : cents) v = 0.0f;
    }
    juce::String text() const { return qzsg::overridesToText(gain.data(), cents.data()); }
    void read(const juce::String& t) { qzsg::overridesFromText(t, gain.data(), cents.data()); }
};
} // namespace

TEST(OverrideText, WritesOnlyChangedEntriesInFixedNotation)
{
    Tables t;
    EXPECT_EQ(t.text(), "");
    t.gain[3] = -6.0f;
    t.cents[3] = 12.5f;
    t.cents[40] = -3.0f;
    // Entry 40 changed only its cents, yet both values are written: gain with two decimals, cents
    // with one. No semicolon follows the last piece.
    EXPECT_EQ(t.text(), "3:-6.00:12.5;40:0.00:-3.0");

    // The stored value decides whether an entry is written, not the rounded one: 0.001 still
    // appears as 0.00, and -0.001 keeps its sign. 0.125 and 0.25 are exact in binary, so both are
    // true ties; rounding half to even would give 0.12 and -0.2.
    Tables tiny;
    tiny.gain[0] = 0.001f;
    tiny.gain[1] = -0.001f;
    tiny.gain[1023] = 0.125f; // half up in magnitude
    tiny.cents[1023] = -0.25f;
    EXPECT_EQ(tiny.text(), "0:0.00:0.0;1:-0.00:0.0;1023:0.13:-0.3");
}

TEST(OverrideText, ReadsWellFormedPiecesAndSkipsTheRest)
{
    // An index of -1 matches no entry, so such a case demands that both tables stay zero
    // throughout.
    struct Case { const char* text; int index; float gain; float cents; };
    const Case cases[] = {
        { "3:-6.00:0.0", 3, -6.0f, 0.0f },
        { "1500:1.00:0.0", -1, 0, 0 },         // index beyond the tables
        { "-1:1.00:0.0", -1, 0, 0 },
        { "2:1.5", -1, 0, 0 },                 // two parts
        { "2:1.5:3:4", -1, 0, 0 },             // four parts
        { "7:-99:500", 7, -24.0f, 100.0f },    // beyond the editor's ranges
        { "8:1e999:1", -1, 0, 0 },             // not finite
        { "9:nan:1", -1, 0, 0 },              // not a number
        { ";;5:2.50:-1.5;", 5, 2.5f, -1.5f },  // empty pieces
        { "99999999999999:1:1", -1, 0, 0 },    // saturates instead of overflowing
    };
    for (const auto& c : cases)
    {
        // Fresh tables for each case, so a value read earlier cannot hide a piece that was wrongly
        // skipped or accepted.
        Tables t;
        t.read(c.text);
        for (int i = 0; i < qzsg::overrideEntries; ++i)
        {
            const bool named = i == c.index;
            ASSERT_EQ(t.gain[i].load(), named ? c.gain : 0.0f) << c.text << " at " << i;
            ASSERT_EQ(t.cents[i].load(), named ? c.cents : 0.0f) << c.text << " at " << i;
        }
    }
}

TEST(OverrideText, RoundTripsToTheWrittenPrecision)
{
    // The first write loses digits (-23.456 becomes -23.46, 99.94 becomes 99.9), so the texts are
    // compared rather than the floats: a second write must change nothing more.
    Tables a, b;
    a.gain[10] = -23.456f;
    a.cents[10] = 99.94f;
    a.cents[511] = -0.25f;
    b.read(a.text());
    EXPECT_EQ(b.text(), a.text());
    EXPECT_NEAR(b.gain[10].load(), -23.46f, 1e-4);
}

TEST(OverrideText, LeadingIntegerReadsLikeAtoi)
{
    // Leading blanks and one sign are accepted, reading stops at the first non-digit, no digits
    // give 0, and values beyond int stop at its limits.
    struct Case { const char* text; int value; };
    const Case cases[] = { { "12abc", 12 }, { "  -7", -7 }, { "+3", 3 }, { "x1", 0 }, { "", 0 },
                           { "99999999999", std::numeric_limits<int>::max() },
                           { "-99999999999", std::numeric_limits<int>::min() } };
    for (const auto& c : cases)
        EXPECT_EQ(qzsg::leadingInteger(c.text), c.value) << c.text;
}

TEST(CellsText, HexRowsRoundTripAndWrongLengthsAreRefused)
{
    const uint16_t initial[8] = { 0x0101, 0x0000, 0x0410, 0x0002, 0x0007, 0x2000, 0x0000, 0x8080 };
    std::array<std::atomic<uint16_t>, 8> shown;
    for (int r = 0; r < 8; ++r)
        shown[r] = initial[r];
    EXPECT_EQ(qzsg::cellsToText(shown.data()), "01010000041000020007200000008080");

    uint16_t rows[8] = {};
    EXPECT_TRUE(qzsg::cellsFromText("ffff0000000100020003000400050006", rows));
    EXPECT_EQ(rows[0], 0xffff);
    EXPECT_EQ(rows[7], 0x0006);

    // Eight rows of four digits need exactly 32 characters. One short is refused, and the first
    // row must keep its value.
    uint16_t untouched[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_FALSE(qzsg::cellsFromText("0101000004100002000720000000808", untouched)); // 31 characters
    EXPECT_EQ(untouched[0], 1);
    EXPECT_TRUE(qzsg::cellsFromText("zz01000004100002000720000000808g", untouched)); // non-hex skipped
    EXPECT_EQ(untouched[0], 0x01);
}
