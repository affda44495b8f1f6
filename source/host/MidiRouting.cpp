// MIDI of a block to the two lanes (key zone, transposition, the note memory) and to the Sorvel
// instrument by which lanes play their capture; releasing a lane that stops playing live.
#include "host/AudioPath.h"
#include "host/QZDornaProcessor.h"
#include "platform/WellFormedMidi.h"

namespace qzd::audio
{
namespace
{
void addShort(juce::MidiBuffer& b, int status, int d1, int d2, int pos) noexcept
{
    const juce::uint8 bytes[3] = { (juce::uint8) status, (juce::uint8) d1, (juce::uint8) d2 };
    b.addEvent(bytes, 3, pos);
}

// Sends a key to each lane that is on and whose zone holds it. The zone is tested on the key as
// played, the MIDI range on the transposed one: key 60 with +12 sounds as 72, while key 120 with
// +12 is dropped.
void routeNoteOn(QZDornaProcessor& p, int ch, int key, int velocity, int pos, const LaneFlags& f) noexcept
{
    for (int lane = 0; lane < 2; ++lane)
    {
        const int mapped = key + f.transpose[lane];
        if (!f.on[lane] || key < f.low[lane] || key > f.high[lane] || mapped < 0 || mapped > 127)
            continue;
        auto& entry = p.noteMap[lane][ch][key];
        // The key is already sounding in this lane, perhaps at another transposition, so the old
        // note is ended before its entry is overwritten.
        if (entry >= 0)
            addShort(p.laneMidi[lane], 0x80 | ch, entry, 0, pos);
        entry = (int8_t) mapped;
        addShort(p.laneMidi[lane], 0x90 | ch, mapped, std::min(velocity, 127), pos);
    }
}

// Ends the note that was actually started, as remembered in noteMap. The lane's switch, zone and
// transposition are not consulted, since they may have changed while the key was down.
void routeNoteOff(QZDornaProcessor& p, int ch, int key, int velocity, int pos) noexcept
{
    for (int lane = 0; lane < 2; ++lane)
    {
        auto& entry = p.noteMap[lane][ch][key];
        if (entry < 0)
            continue;
        addShort(p.laneMidi[lane], 0x80 | ch, entry, std::min(velocity, 127), pos);
        entry = -1;
    }
}

void routeAftertouch(QZDornaProcessor& p, int ch, int key, int pressure, int pos) noexcept
{
    for (int lane = 0; lane < 2; ++lane)
        if (const int entry = p.noteMap[lane][ch][key]; entry >= 0)
            addShort(p.laneMidi[lane], 0xa0 | ch, entry, pressure & 0x7f, pos);
}

void passOn(QZDornaProcessor& p, const juce::MidiMessageMetadata& m, const LaneFlags& f) noexcept
{
    for (int lane = 0; lane < 2; ++lane)
        if (f.on[lane])
            p.laneMidi[lane].addEvent(m.data, m.numBytes, m.samplePosition);
}

// The door for the block's MIDI: what is not one complete message reaches no lane and not the
// instrument.
bool isWellFormed(const juce::MidiMessageMetadata& m) noexcept
{
    return qzd::isWellFormedMidi(m.data, m.numBytes);
}

bool isNote(const juce::MidiMessageMetadata& m) noexcept
{
    const int kind = m.data[0] & 0xf0;
    return m.numBytes >= 1 && (kind == 0x80 || kind == 0x90);
}

void selectFeed(QZDornaProcessor& p, const juce::MidiBuffer& midi, int n, const LaneFlags& f) noexcept
{
    // Bit 0 stands for lane A and bit 1 for lane B, so with a single feeding lane mode - 1 is its
    // index. Both lanes give the block's own events, neither transposed nor split; one lane gives
    // that lane's routed MIDI; none gives everything except notes.
    const int mode = (f.feeds[0] ? 1 : 0) + (f.feeds[1] ? 2 : 0);
    if (mode == 3)
    {
        for (const auto m : midi)
            if (m.samplePosition >= 0 && m.samplePosition < n && isWellFormed(m))
                p.sorvelMidi.addEvent(m.data, m.numBytes, m.samplePosition);
    }
    else if (mode != 0)
        p.sorvelMidi.addEvents(p.laneMidi[mode - 1], 0, n, 0);
    else
        for (const auto m : midi)
            if (!isNote(m) && isWellFormed(m))
                p.sorvelMidi.addEvent(m.data, m.numBytes, m.samplePosition);

    // Notes started under the old feed must not hang when the feed changes.
    if (p.feedMode >= 0 && mode != p.feedMode)
        addShort(p.sorvelMidi, 0xb0, 123, 0, 0);
    // feedMode starts at -1, so the first block sends no all-notes-off.
    p.feedMode = mode;
}
} // namespace

void routeMidi(QZDornaProcessor& p, juce::MidiBuffer& midi, int n, const LaneFlags& f) noexcept
{
    for (auto& b : p.laneMidi)
        b.clear();
    p.sorvelMidi.clear();

    for (const auto m : midi)
    {
        if (!isWellFormed(m))
            continue;
        const int status = m.data[0];
        const int kind = status & 0xf0, ch = status & 0x0f;
        const int d1 = m.numBytes > 1 ? m.data[1] & 0x7f : 0;
        const int d2 = m.numBytes > 2 ? m.data[2] & 0x7f : 0;
        // System messages and two-byte channel messages, such as program changes, fail this test
        // and go unchanged to the lanes that are on.
        const bool channelMessage = status < 0xf0 && m.numBytes >= 3;
        if (channelMessage && kind == 0x90 && d2 > 0)
            routeNoteOn(p, ch, d1, d2, m.samplePosition, f);
        else if (channelMessage && (kind == 0x80 || kind == 0x90))
            routeNoteOff(p, ch, d1, d2, m.samplePosition);
        else if (channelMessage && kind == 0xa0)
            routeAftertouch(p, ch, d1, d2, m.samplePosition);
        else
        {
            // After all notes off or all sound off the remembered notes of this channel are over,
            // so a later key release sends nothing.
            if (channelMessage && kind == 0xb0 && (d1 == 123 || d1 == 120))
                for (auto& lane : p.noteMap)
                    std::fill(std::begin(lane[ch]), std::end(lane[ch]), (int8_t) -1);
            passOn(p, m, f);
        }
    }

    // Must come after the lanes are filled and before midi is cleared, because the feed is taken
    // from one or the other.
    selectFeed(p, midi, n, f);
    midi.clear();
}

// Replaces whatever was routed to the lane in this block with note-offs for all its remembered
// notes. The entries are emptied on the way, so a second call sends only the controllers of the
// first channel.
void releaseLane(QZDornaProcessor& p, int lane) noexcept
{
    auto& b = p.laneMidi[lane];
    b.clear();
    for (int c = 0; c < 16; ++c)
    {
        bool released = false;
        for (auto& entry : p.noteMap[lane][c])
            if (entry >= 0)
            {
                addShort(b, 0x80 | c, entry, 0, 0);
                entry = -1;
                released = true;
            }
        // The first channel always gets the controllers, the others only if a note was ended
        // there. The pedal is lifted as well, since a held one would keep the released notes
        // sounding.
        if (c == 0 || released)
        {
            addShort(b, 0xb0 | c, 64, 0, 0);
            addShort(b, 0xb0 | c, 123, 0, 0);
        }
    }
}
} // namespace qzd::audio
