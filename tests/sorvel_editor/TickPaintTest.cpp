// The timer's ticks repaint only what changed: a window that paints just the areas they asked
// for must show, tick after tick, the picture the editor paints whole, on every page while notes
// start, sound and fade.
#include "EditorFixture.h"

#include "support/PaintRecorder.h"

using namespace qzsetest;

namespace
{
// Builds four one-channel samples of half a second each (24000 frames at 48 kHz), one at each note
// the test plays. The index is built once, after the last sample is in.
std::shared_ptr<sg::KeyMap> toneMap()
{
    auto map = std::make_shared<sg::KeyMap>();
    for (int note : { 48, 60, 67, 72 })
    {
        auto s = std::make_shared<sg::Sample>();
        s->frames = 24000;
        s->channels = 1;
        s->sampleRate = 48000.0;
        s->note = note;
        s->name = "tono " + std::to_string(note) + ".wav";
        s->data.resize((size_t) s->frames);
        // The pitch rises with the note: for 60 the phase moves 0.2 radians a frame. The second
        // factor falls in a line from 1 to nearly 0, so each sample fades out by its end.
        for (int i = 0; i < s->frames; ++i)
            s->data[(size_t) i] = (int16_t) (12000.0 * std::sin(0.01 * (note - 40) * i) * (1.0 - i / 24000.0));
        s->scale = 1.0f / 32767.0f;
        s->peak = 12000.0f * s->scale;
        map->samples.push_back(s);
    }
    map->index();
    return map;
}

// Pixels whose channels differ by more than the tolerance, and the first of them.
struct Difference
{
    int count = 0;
    juce::Point<int> first;
};

// Walks the bounds of a, so b must be at least as large. Alpha is not compared. Rows go top to
// bottom, so the first difference is the topmost one, and the leftmost in its row.
Difference compare(const juce::Image& a, const juce::Image& b, int tolerance)
{
    Difference d;
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly), pb(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour(x, y), cb = pb.getPixelColour(x, y);
            if (std::abs(ca.getRed() - cb.getRed()) > tolerance || std::abs(ca.getGreen() - cb.getGreen()) > tolerance
                || std::abs(ca.getBlue() - cb.getBlue()) > tolerance)
            {
                if (d.count++ == 0)
                    d.first = { x, y };
            }
        }
    return d;
}
} // namespace

TEST_F(EditorTest, TicksRepaintEverythingThatChangedOnEveryPage)
{
    instrument.setExternalMap(0, toneMap());
    qzse::setInGesture(instrument.apvts.getParameter("cellOn"), 1.0f);
    editor->stopTimer(); // the ticks are the test's own
    qztest::RecordingWindow window(*editor, 1440, 900);
    static constexpr int notes[4] { 60, 67, 48, 72 };
    // Runs on across pages, so a page change does not restart the notes: page 1 begins at block
    // 30, two blocks before the next note at block 32.
    int block = 0;
    for (int page = 0; page < 6; ++page)
    {
        editor->showPage(page);
        for (int t = 0; t < 30; ++t, ++block)
        {
            juce::MidiBuffer midi;
            if (block % 8 == 0)
            {
                // Each note lasts eight blocks and ends where the next begins: block 8 releases 60
                // and starts 67, block 32 releases 72 and starts 60 again.
                if (block > 0)
                    midi.addEvent(juce::MidiMessage::noteOff(1, notes[(block / 8 - 1) % 4]), 0);
                midi.addEvent(juce::MidiMessage::noteOn(1, notes[(block / 8) % 4], (juce::uint8) 100), 0);
            }
            process(midi);
            tick();
            window.peer().paintPending();
            // Pending areas are painted on each tick, but the costly whole picture only on every
            // third: ticks 2, 5 and so on to 29.
            if (t % 3 != 2)
                continue;
            const auto whole = window.peer().paintWhole();
            const auto d = compare(window.peer().picture(), whole, 2);
            EXPECT_EQ(d.count, 0) << "page " << page << ", tick " << t << ": first stale pixel at " << d.first.x << ", "
                                  << d.first.y;
            if (d.count > 0)
            {
                qztest::saveScreenshot(window.peer().picture(), "sorvel-ticks-stale");
                qztest::saveScreenshot(whole, "sorvel-ticks-whole");
                // Stops at the first mismatch, so the two saved pictures show that tick.
                return;
            }
        }
    }
}
