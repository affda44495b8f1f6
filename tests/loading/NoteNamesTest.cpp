/*
 * Checks that note names and note numbers translate both ways. One table feeds strings to
 * noteFromName, where -1 means that no note was found, and another feeds numbers to noteName. The
 * last test joins the two directions over 0 to 127, so a change to the spelling on one side needs
 * the same change on the other.
 */
#include "loading/NoteFromName.h"
#include "loading/NoteName.h"

#include <gtest/gtest.h>

namespace
{
struct NameCase
{
    const char* name;
    int note;
};

class NoteFromNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NoteFromNameTest, ReadsTheAnnouncedNote)
{
    // The table holds UTF-8 text such as "Ünïcode LA4", so the bytes have to be decoded as UTF-8
    // before the name is read.
    EXPECT_EQ(qzsg::noteFromName(juce::String::fromUTF8(GetParam().name)), GetParam().note) << GetParam().name;
}

// The expected numbers are 12 * (octave + 1) + semitone: "SIb2" is 12 * 3 + 10 = 46. "G9" gives
// 127, the highest note, so "G#9" would be 128 and counts as no note. With two names in "DO4 RE5"
// the last one wins, 74 and not 60.
INSTANTIATE_TEST_SUITE_P(Names, NoteFromNameTest,
    ::testing::Values(NameCase { "Piano C4", 60 },
                      NameCase { "DO#3_soft", 49 },
                      NameCase { "FAS3", 54 },
                      NameCase { "SIb2", 46 },
                      NameCase { "EB3", 51 },
                      NameCase { "BB-1", 10 },
                      NameCase { "FA-1", 5 },
                      NameCase { "G9", 127 },
                      NameCase { "G#9", -1 },
                      NameCase { "C10", -1 },
                      NameCase { "DO4 RE5", 74 },
                      NameCase { "Cello A3", 57 },
                      NameCase { "MIDI 60", 60 },
                      NameCase { "Kick 01", -1 },
                      NameCase { "Take 7 (116)", -1 },
                      NameCase { "bass", -1 },
                      NameCase { "Release", -1 },
                      // lower case, solfège before letters, word starts, tokens with brackets
                      NameCase { "sol4", 67 },
                      NameCase { "do4", 60 },
                      NameCase { "xC4", -1 },
                      NameCase { "Pad [48]", 48 },
                      NameCase { "Pad 12", 12 },
                      NameCase { "Pad 115", 115 },
                      NameCase { "Pad 0048", -1 },
                      NameCase { "", -1 },
                      NameCase { "Ünïcode LA4", 69 },
                      NameCase { "C-1", 0 }));

struct NoteTextCase
{
    int note;
    const char* text;
};

TEST(NoteName, ItalianNameAndOctave)
{
    // Numbers outside the range take the name of the nearest end: -5 reads as note 0 and 300 as
    // note 127.
    const NoteTextCase cases[] = { { 60, "DO4" }, { 61, "DO#4" }, { 69, "LA4" }, { 5, "FA-1" },
                                   { 0, "DO-1" }, { 127, "SOL9" }, { 37, "DO#2" }, { 59, "SI3" },
                                   { -5, "DO-1" }, { 300, "SOL9" } };
    for (const auto& c : cases)
        EXPECT_EQ(qzsg::noteName(c.note), juce::String(c.text)) << c.note;
}

TEST(NoteName, RoundTripsThroughNoteFromName)
{
    // The two directions use different spellings for sharps ("#" both ways) and must agree.
    for (int n = 0; n <= 127; ++n)
        EXPECT_EQ(qzsg::noteFromName(qzsg::noteName(n)), n) << n;
}
} // namespace
