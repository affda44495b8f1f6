/*
 * Gathers everything the picture depends on into one snapshot, then draws from it. follow()
 * compares a fresh snapshot with the last one it kept and asks for a repaint when they differ.
 * paint() takes a snapshot of its own, so it draws the state at paint time rather than the state
 * follow() last saw.
 */
#include "sorvel_editor/ZoneStrip.h"

#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

namespace qzui
{
namespace
{
// Takes the note's place in its octave counted from C: 61 gives 1 and is black, 60 gives 0 and is
// white.
bool isBlack(int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
} // namespace

ZoneStrip::ZoneStrip(QZSorvelProcessor& processor) : colour(col::rosso), proc(processor)
{
    setInterceptsMouseClicks(false, false);
    singleParam[0] = proc.apvts.getParameter("aSingle");
    singleParam[1] = proc.apvts.getParameter("bSingle");
    spreadParam[0] = proc.apvts.getParameter("aSpread");
    spreadParam[1] = proc.apvts.getParameter("bSpread");
}

ZoneStrip::Shown ZoneStrip::current()
{
    // single stays null unless the slot is in single mode with a non-empty map; paint() takes null
    // to mean that keys are looked up one by one.
    Shown now;
    // Anything above 0 reads index 1 and the rest index 0, so the two-element arrays are never
    // overrun.
    const int s = slot > 0 ? 1 : 0;
    now.map = proc.slotMaps[(size_t) s].get();
    now.changes = proc.libraryChanges.load();
    now.spread = (int) qzse::plainValue(spreadParam[s]);
    // In SINGOLO every key plays the selected sample.
    if (now.map != nullptr && !now.map->samples.empty() && qzse::plainValue(singleParam[s]) > 0.5f)
        now.single = now.map->samples[(size_t) juce::jlimit(0, (int) now.map->samples.size() - 1,
                                                            proc.selectedSample[s].load())].get();
    now.sample = sample.get();
    // The mask 0xffff covers all 16 MIDI channels.
    for (int k = 0; k < keyCount; ++k)
        now.held[(size_t) k] = proc.keyboardState.isNoteOnForChannels(0xffff, firstNote + k);
    return now;
}

void ZoneStrip::follow()
{
    const auto now = current();
    // Without followedOnce, a first snapshot equal to a default Shown would never ask for a
    // repaint.
    if (followedOnce && now == followed)
        return;
    followed = now;
    followedOnce = true;
    repaint();
}

void ZoneStrip::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour(col::screen);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 6.0f);
    g.setColour(col::border);
    g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 6.0f, 1.0f);

    const float kw = w > 12.0f ? (w - 12.0f) / (float) keyCount : 0.0f;
    const float ih = h > 10.0f ? h - 10.0f : 0.0f;
    const auto shown = current();
    static const ZonePicks::Picks none {};
    const auto& picked = shown.single != nullptr ? none : picks.lookup(shown.map, shown.changes, shown.spread);

    const auto blackKey = col::darkTheme ? juce::Colour(0xFF0C0A08) : col::corteccia;
    for (int k = 0; k < keyCount; ++k)
    {
        const int n = firstNote + k;
        const float x = 6.0f + (float) k * kw;
        // The sample in the wave view is strongest, then a sample's root key, then the other keys
        // it covers.
        const sg::Sample* s = shown.single != nullptr ? shown.single : picked[(size_t) k];
        if (s == nullptr)
            g.setColour(col::track);
        else
            g.setColour(qzse::noteColour(s->note)
                            .withAlpha((juce::uint8) (s == sample.get() ? 0xF2 : (n == s->note ? 0xBF : 0x59))));
        g.fillRect(x, 5.0f, kw - 1.0f, 0.62f * ih);
        if (shown.held[(size_t) k])
        {
            g.setColour(col::corteccia);
            g.fillRect(x, 0.62f * ih + 2.0f, kw - 1.0f, 3.0f);
        }
        g.setColour(isBlack(n) ? blackKey : col::keyW1);
        g.fillRect(x, 0.68f * ih + 5.0f, kw - 1.0f, 0.32f * ih);
    }
    // The labels reach over the next keys' bands, so they go on after every band is drawn.
    g.setColour(col::dim);
    g.setFont(font(7.5f, false));
    // Labels each C: note 24 gives DO1, 60 gives DO4 and 108 gives DO8.
    for (int n = 24; n <= 108; n += 12)
        g.drawText("DO" + juce::String(n / 12 - 1), juce::Rectangle<float>(6.0f + (float) (n - firstNote) * kw, 6.0f, 30.0f, 10.0f),
                   juce::Justification::centredLeft, false);
}
} // namespace qzui
