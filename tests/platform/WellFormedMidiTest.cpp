// The rule for MIDI from outside: exactly one complete message passes; a cut message, a data
// byte with its top bit set, a lone system-exclusive start or an undefined status does not.
#include "platform/WellFormedMidi.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Case
{
    const char* name;
    std::vector<juce::uint8> bytes;
    bool passes;
};

// The status byte fixes the length: C0 takes one data byte, so two bytes are complete, while 90
// takes two and needs three. Data bytes stop at 7F, so 80 as a controller number is refused. FF
// alone passes as a system reset, but followed by 2F 00 it is the meta event of MIDI files and
// fails.
const Case cases[] = {
    { "note on", { 0x90, 60, 100 }, true },
    { "note off, channel 16", { 0x8f, 0, 0 }, true },
    { "controller", { 0xb3, 7, 127 }, true },
    { "program change", { 0xc0, 5 }, true },
    { "channel pressure", { 0xd1, 64 }, true },
    { "pitch bend", { 0xe0, 0x7f, 0x7f }, true },
    { "system exclusive", { 0xf0, 0x7e, 0x01, 0xf7 }, true },
    { "empty system exclusive", { 0xf0, 0xf7 }, true },
    { "song position", { 0xf2, 1, 2 }, true },
    { "clock", { 0xf8 }, true },
    { "system reset", { 0xff }, true },
    { "controller number over 127", { 0xb0, 0x80, 1 }, false },
    { "controller value over 127", { 0xb0, 7, 0xff }, false },
    { "note on cut short", { 0x90, 60 }, false },
    { "note on, status only", { 0x90 }, false },
    { "note on with a byte too many", { 0x90, 60, 100, 1 }, false },
    { "program change without its number", { 0xc0 }, false },
    { "program change with a second data byte", { 0xc0, 1, 2 }, false },
    { "aftertouch key over 127", { 0xa0, 0x90, 10 }, false },
    { "lone system-exclusive start", { 0xf0 }, false },
    { "system exclusive without its end", { 0xf0, 1, 2 }, false },
    { "system exclusive with a status byte inside", { 0xf0, 0x81, 0xf7 }, false },
    { "lone end of exclusive", { 0xf7 }, false },
    { "undefined system common", { 0xf4 }, false },
    { "undefined real time", { 0xfd }, false },
    { "clock with a data byte", { 0xf8, 1 }, false },
    { "meta event", { 0xff, 0x2f, 0x00 }, false },
    { "data without a status", { 0x40, 0x40, 0x40 }, false },
    { "song position cut short", { 0xf2, 1 }, false },
};

// The byte count is passed separately, so the rule must judge exactly that many bytes, neither
// ignoring extras nor reading on for missing ones.
TEST(WellFormedMidi, OnlyCompleteMessagesPass)
{
    for (const auto& c : cases)
        EXPECT_EQ(qzd::isWellFormedMidi(c.bytes.data(), (int) c.bytes.size()), c.passes) << c.name;
    // A null pointer is refused even with a count of 3, and a valid note on with a count of 0, so
    // callers need not test for either first.
    EXPECT_FALSE(qzd::isWellFormedMidi(nullptr, 3));
    const juce::uint8 note[] = { 0x90, 60, 100 };
    EXPECT_FALSE(qzd::isWellFormedMidi(note, 0));
}
} // namespace
