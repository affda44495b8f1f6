// MIDI of a block to the lanes and the Sorvel instrument: zones, transposition, the note memory
// that keeps note-offs and aftertouch on the sounding key, and the Sorvel feed by mode.
#include "HostRig.h"

#include "host/AudioPath.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::String text(const juce::MidiBuffer& b)
{
    juce::StringArray lines;
    for (const auto meta : b)
    {
        const auto m = meta.getMessage();
        juce::String s;
        if (m.isNoteOn())
            s = "on " + juce::String(m.getNoteNumber()) + " " + juce::String(m.getVelocity());
        else if (m.isNoteOff())
            s = "off " + juce::String(m.getNoteNumber()) + " " + juce::String(m.getVelocity());
        else if (m.isAftertouch())
            s = "at " + juce::String(m.getNoteNumber()) + " " + juce::String(m.getAfterTouchValue());
        else if (m.isController())
            s = "cc " + juce::String(m.getControllerNumber()) + " " + juce::String(m.getControllerValue());
        else if (m.isPitchWheel())
            s = "bend " + juce::String(m.getPitchWheelValue());
        else
            s = "other";
        if (m.getChannel() != 1)
            s << " ch" << m.getChannel();
        lines.add(s + " @" + juce::String(meta.samplePosition));
    }
    return lines.joinIntoString(", ");
}

class MidiRouting : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { rig = new qzhost::HostRig(48000.0, 128); }
    static void TearDownTestSuite()
    {
        delete rig;
        rig = nullptr;
    }

    void SetUp() override
    {
        for (const char* lane : { "a", "b" })
        {
            const juce::String p(lane);
            for (auto [id, v] : { std::pair { "On", 1.0f }, { "Lo", 0.0f }, { "Hi", 127.0f }, { "Oct", 0.0f },
                                  { "Semi", 0.0f }, { "Live", 1.0f } })
                rig->set(p + id, v);
        }
        rig->host().captured[0].store(false);
        rig->host().captured[1].store(false);
        std::memset(rig->host().noteMap, -1, sizeof(rig->host().noteMap));
        rig->host().feedMode = -1;
    }

    // Routes one block and returns lane A's, lane B's and the Sorvel instrument's MIDI.
    std::array<juce::String, 3> route(std::initializer_list<std::pair<int, juce::MidiMessage>> events)
    {
        juce::MidiBuffer in;
        for (const auto& [pos, m] : events)
            in.addEvent(m, pos);
        auto& h = rig->host();
        qzd::audio::routeMidi(h, in, 128, qzd::audio::readLaneFlags(h));
        EXPECT_TRUE(in.isEmpty());
        return { text(h.laneMidi[0]), text(h.laneMidi[1]), text(h.sorvelMidi) };
    }

    static juce::MidiMessage on(int key, int ch = 1) { return juce::MidiMessage::noteOn(ch, key, (juce::uint8) 100); }
    static juce::MidiMessage off(int key, int ch = 1) { return juce::MidiMessage::noteOff(ch, key, (juce::uint8) 64); }

    static qzhost::HostRig* rig;
};

qzhost::HostRig* MidiRouting::rig = nullptr;

TEST_F(MidiRouting, ZonesInEitherOrderAndTranspositionOutOfRange)
{
    rig->set("aLo", 72);
    rig->set("aHi", 60);
    rig->set("bOct", 1);
    auto r = route({ { 0, on(59) }, { 1, on(60) }, { 2, on(72) }, { 3, on(73) }, { 4, on(120) } });
    EXPECT_EQ(r[0], "on 60 100 @1, on 72 100 @2");
    // Key 120 an octave up is beyond 127: lane B plays the others, lane A is unaffected.
    EXPECT_EQ(r[1], "on 71 100 @0, on 72 100 @1, on 84 100 @2, on 85 100 @3");
}

TEST_F(MidiRouting, ARepeatedKeyEndsItsOldNoteFirst)
{
    rig->set("aSemi", 2);
    route({ { 0, on(60) } });
    rig->set("aSemi", 5);
    const auto r = route({ { 7, on(60) } });
    EXPECT_EQ(r[0], "off 62 0 @7, on 65 100 @7");
}

TEST_F(MidiRouting, NoteOffsAndAftertouchFollowTheKeyThatSounds)
{
    struct Case
    {
        const char* name;
        const char* id;
        float value;
    };
    const Case cases[] = { { "transposition moved", "aSemi", 7 },
                           { "zone moved away", "aLo", 100 },
                           { "lane switched off", "aOn", 0 },
                           { "octave moved", "aOct", -2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        rig->set("aSemi", 3);
        route({ { 0, on(60, 2) } });
        rig->set(c.id, c.value);
        const auto r = route({ { 5, juce::MidiMessage::aftertouchChange(2, 60, 33) }, { 9, off(60, 2) } });
        EXPECT_EQ(r[0], "at 63 33 ch2 @5, off 63 64 ch2 @9");
        // A key with nothing sounding sends nothing.
        EXPECT_EQ(route({ { 0, off(60, 2) }, { 1, juce::MidiMessage::aftertouchChange(2, 60, 1) } })[0], "");
    }
}

TEST_F(MidiRouting, AllNotesOffAndAllSoundOffForgetTheChannel)
{
    for (int controller : { 123, 120 })
    {
        SCOPED_TRACE(controller);
        SetUp();
        route({ { 0, on(60, 5) }, { 0, on(61, 1) } });
        const auto r = route({ { 3, juce::MidiMessage::controllerEvent(5, controller, 0) } });
        const juce::String passed = "cc " + juce::String(controller) + " 0 ch5 @3";
        EXPECT_EQ(r[0], passed);
        EXPECT_EQ(r[1], passed);
        // Channel 5 is forgotten on both lanes, without note-offs; channel 1 still sounds.
        EXPECT_EQ(route({ { 0, off(60, 5) }, { 1, off(61, 1) } })[0], "off 61 64 @1");
    }
}

TEST_F(MidiRouting, OtherMessagesReachEveryLaneThatIsOn)
{
    rig->set("bOn", 0);
    const auto r = route({ { 2, juce::MidiMessage::pitchWheel(1, 10000) }, { 4, juce::MidiMessage::controllerEvent(1, 1, 9) } });
    EXPECT_EQ(r[0], "bend 10000 @2, cc 1 9 @4");
    EXPECT_EQ(r[1], "");
}

TEST_F(MidiRouting, TheSorvelFeedFollowsTheLanesThatPlayTheirCapture)
{
    struct Case
    {
        const char* name;
        bool aFeeds, bFeeds;
        const char* sorvel;
    };
    // Lane A: zone 60..72, two semitones up. Lane B: an octave down.
    const Case cases[] = {
        { "none: everything but notes", false, false, "bend 9000 @3" },
        { "lane A: its routed notes", true, false, "on 62 100 @1, bend 9000 @3, off 62 64 @5" },
        { "lane B: its routed notes", false, true, "on 48 100 @1, on 38 100 @2, bend 9000 @3, off 48 64 @5" },
        { "both: the input as it came", true, true, "on 60 100 @1, on 50 100 @2, bend 9000 @3, off 60 64 @5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        rig->set("aLo", 60);
        rig->set("aHi", 72);
        rig->set("aSemi", 2);
        rig->set("bOct", -1);
        rig->set("aLive", c.aFeeds ? 0.0f : 1.0f);
        rig->set("bLive", c.bFeeds ? 0.0f : 1.0f);
        rig->host().captured[0].store(c.aFeeds);
        rig->host().captured[1].store(c.bFeeds);
        const auto r = route({ { 1, on(60) }, { 2, on(50) }, { 3, juce::MidiMessage::pitchWheel(1, 9000) }, { 5, off(60) } });
        EXPECT_EQ(r[2], c.sorvel); // the first block after a reset: no mode change is announced
    }
}

// Damaged messages from a host or a device: none reaches a lane or the instrument, whichever
// lanes feed it, and a good message in the same block still does.
TEST_F(MidiRouting, MalformedMessagesStopAtTheDoor)
{
    const std::vector<std::vector<juce::uint8>> crafted = {
        { 0xb0, 0x80, 0x01 },       // controller number over 127
        { 0xb0, 0x07, 0xff },       // controller value over 127
        { 0x90, 0x3c },             // note-on cut short
        { 0x80, 0xbc, 0x40 },       // note-off key over 127
        { 0xa0, 0x3c, 0x90 },       // aftertouch pressure over 127
        { 0xe0, 0x00 },             // pitch bend cut short
        { 0xc0 },                   // program change without its number
        { 0xf0 },                   // lone system-exclusive start
        { 0xf0, 0x01, 0x02 },       // system exclusive without its end
        { 0xf0, 0x81, 0xf7 },       // system exclusive with a status byte inside
        { 0xf7 },                   // lone end of exclusive
        { 0xf4 },                   // undefined status
        { 0xff, 0x2f, 0x00 },       // a file's meta event
    };
    for (const bool bothFeed : { false, true })
    {
        SCOPED_TRACE(bothFeed ? "both lanes feed the instrument" : "no lane feeds the instrument");
        SetUp();
        for (int lane = 0; lane < 2; ++lane)
        {
            rig->set(lane == 0 ? "aLive" : "bLive", bothFeed ? 0.0f : 1.0f);
            rig->host().captured[lane].store(bothFeed);
        }
        juce::MidiBuffer in;
        for (const auto& bytes : crafted)
            in.addEvent(bytes.data(), (int) bytes.size(), 1);
        in.addEvent(juce::MidiMessage::controllerEvent(1, 7, 90), 2);
        auto& h = rig->host();
        qzd::audio::routeMidi(h, in, 128, qzd::audio::readLaneFlags(h));
        EXPECT_EQ(text(h.laneMidi[0]), "cc 7 90 @2");
        EXPECT_EQ(text(h.laneMidi[1]), "cc 7 90 @2");
        EXPECT_EQ(text(h.sorvelMidi), "cc 7 90 @2");
        for (int lane = 0; lane < 2; ++lane)
            for (const auto& row : h.noteMap[lane])
                for (const auto entry : row)
                    EXPECT_EQ(entry, -1); // no half message started a note
    }
}

TEST_F(MidiRouting, AFeedChangeEndsTheSorvelNotesOnce)
{
    rig->set("aLive", 0);
    rig->host().captured[0].store(true);
    EXPECT_EQ(route({ { 0, on(60) } })[2], "on 60 100 @0");
    rig->host().captured[1].store(true);
    rig->set("bLive", 0);
    EXPECT_EQ(route({ { 0, on(64) } })[2], "on 64 100 @0, cc 123 0 @0");
    EXPECT_EQ(route({ { 0, on(65) } })[2], "on 65 100 @0");
}

TEST_F(MidiRouting, ReleasingALaneEndsWhatItHolds)
{
    rig->set("aSemi", 1);
    route({ { 0, on(60) }, { 0, on(62, 3) } });
    qzd::audio::releaseLane(rig->host(), 0);
    EXPECT_EQ(text(rig->host().laneMidi[0]),
              "off 61 0 @0, cc 64 0 @0, cc 123 0 @0, off 63 0 ch3 @0, cc 64 0 ch3 @0, cc 123 0 ch3 @0");
    EXPECT_EQ(route({ { 0, off(60) } })[0], "");
}
} // namespace
