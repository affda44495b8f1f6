/*
 * Draws the engine's event log as a scrolling picture, time running left to right and pitch bottom
 * to top. follow() asks for a repaint only when the beat, the event count or the size differs from
 * the last one it saw; paint() then reads the beat and the log afresh. The axes and the events get
 * the same beat and plot size, and their formulas must agree: beat - 8 to beat + 3 across, notes
 * 24 to 108 upwards.
 */
#include "sorvel_editor/GeneratorView.h"

#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

#include <cmath>
#include <cstring>

using namespace qzui;

GeneratorView::GeneratorView(QZSorvelProcessor& p) : processor(p)
{
    setInterceptsMouseClicks(false, false);
}

// The stored width starts at -1, which a component never has, so the first call repaints even at
// beat 0 with no events.
void GeneratorView::follow()
{
    const float beat = processor.beatPos.load(std::memory_order_relaxed);
    const auto events = (juce::uint32) processor.engine.eventCount.load(std::memory_order_acquire);
    // Compared bit for bit, so that a NaN beat (drawn as 0) does not repaint on every tick.
    if (std::memcmp(&beat, &followedBeat, sizeof beat) == 0 && events == followedEvents && getWidth() == followedWidth
        && getHeight() == followedHeight)
        return;
    followedBeat = beat;
    followedEvents = events;
    followedWidth = getWidth();
    followedHeight = getHeight();
    repaint();
}

void GeneratorView::paint(juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.setColour(col::screen);
    g.fillRoundedRectangle(0.0f, 0.0f, W, H, 8.0f);
    g.setColour(col::border);
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(W - 1.0f, 0.0f), std::max(H - 1.0f, 0.0f), 8.0f, 1.0f);
    const float pw = std::max(W - 24.0f, 0.0f), ph = std::max(H - 38.0f, 0.0f);
    float beat = processor.beatPos.load(std::memory_order_relaxed);
    if (!std::isfinite(beat))
        beat = 0.0f;
    paintAxes(g, beat, pw, ph);
    paintEvents(g, beat, pw, ph);
    if (ph + 12.0f > 8.0f)
    {
        g.setColour(col::rosso.withAlpha((juce::uint8) 0xcc));
        // The present sits 8 beats into the 11 shown: with pw = 550 the line is at 12 + 400 = 412.
        // The int cast keeps it on a whole pixel.
        g.fillRect((float) (int) (12.0f + 8.0f / 11.0f * pw), 8.0f, 1.0f, ph + 4.0f);
    }
    paintLegend(g);
}

void GeneratorView::paintAxes(juce::Graphics& g, float beat, float pw, float ph)
{
    const float H = (float) getHeight(), yb = 10.0f + ph;
    // With ph = 210, note 60 lies 36 / 84 * 210 = 90 pixels above the bottom line. paintEvents
    // repeats this formula and the next, so change the ranges in both places.
    const auto yOf = [&](float n) { return yb - (n - 24.0f) / 84.0f * ph; };
    const auto xOf = [&](float t) { return 12.0f + (t - (beat - 8.0f)) / 11.0f * pw; };
    for (int n = 24; n <= 108; n += 12)
    {
        if (pw > 0.0f)
        {
            g.setColour(col::grid);
            g.fillRect(12.0f, (float) (int) yOf((float) n), pw, 1.0f);
        }
        g.setColour(col::dim.withAlpha((juce::uint8) 0xb2));
        g.setFont(font(8.5f, false));
        g.drawText("DO" + juce::String(n / 12 - 1), juce::Rectangle<float>(14.0f, yOf((float) n) - 11.0f, 30.0f, 10.0f),
                   juce::Justification::centredLeft, false);
    }
    const auto border = col::border;
    const auto barColour = juce::Colour((juce::uint8) (border.getRed() / 1.15f), (juce::uint8) (border.getGreen() / 1.15f),
                                        (juce::uint8) (border.getBlue() / 1.15f), border.getAlpha());
    // At beat 10.5 the lines run from 3 to 13. Early on b is negative; fmod(-4, 4) gives -0.0,
    // which still equals 0, so bars before the start are marked too.
    for (double b = std::ceil((double) beat - 8.0); b < (double) beat + 3.0; b += 1.0)
    {
        const float x = xOf((float) b);
        const bool bar = std::fmod(b, 4.0) == 0.0;
        if (ph > 0.0f)
        {
            g.setColour(bar ? barColour : col::grid);
            g.fillRect((float) (int) x, 10.0f, 1.0f, ph);
        }
        if (bar)
        {
            g.setColour(col::dim);
            g.setFont(font(9.0f, false));
            g.drawText(juce::String((long long) (b / 4.0) + 1), juce::Rectangle<float>(x + 3.0f, H - 22.0f, 40.0f, 14.0f),
                       juce::Justification::centredLeft, false);
        }
    }
}

void GeneratorView::paintEvents(juce::Graphics& g, float beat, float pw, float ph)
{
    const float yb = 10.0f + ph;
    const auto& engine = processor.engine;
    // The count is unsigned: the window of the latest 256 entries is taken in signed 64 bits.
    const int64_t c = (int64_t) engine.eventCount.load(std::memory_order_acquire);
    // With c = 300 and 256 slots, k runs from 44 to 299, oldest first, so newer marks cover older
    // ones. With no events the loop does not run.
    for (int64_t k = std::max<int64_t>(c - sg::Engine::kLogSize, 0); k < c; ++k)
    {
        const auto& entry = engine.eventLog[k % sg::Engine::kLogSize];
        const float t = entry.beat.load(std::memory_order_relaxed);
        // The left limit is two beats wider than the axis, so marks slide out past the plot's edge
        // instead of vanishing at it.
        if (!std::isfinite(t) || t < beat - 10.0f || t > beat + 3.0f)
            continue;
        const int note = juce::jlimit(24, 108, entry.note.load(std::memory_order_relaxed));
        const int kind = entry.kind.load(std::memory_order_relaxed);
        const float velocity = entry.velocity.load(std::memory_order_relaxed);
        const float x = 12.0f + (t - (beat - 8.0f)) / 11.0f * pw;
        const float y = yb - (float) (note - 24) / 84.0f * ph;
        // Velocity 0 gives 3.5, 0.25 gives 6.5, and 1 or more gives 9.5. A negative or NaN
        // velocity fails the test and gets 3.5, so the root never sees it.
        const float r = velocity >= 0.0f ? 3.5f + 6.0f * std::sqrt(std::min(velocity, 1.0f)) : 3.5f;
        const float a = t > beat ? 0.35f : 1.0f;
        if (kind == sg::logKind::grains)
        {
            g.setColour(qzse::withAlphaFraction(col::grain, a));
            const float dots[5][2] { { -8, 0 }, { -4, -3 }, { 0, 0 }, { 4, 3 }, { 8, 0 } };
            for (const auto& d : dots)
                g.fillEllipse(x + d[0] - 1.5f, y + d[1] - 1.5f, 3.0f, 3.0f);
        }
        else if (kind == sg::logKind::reverse)
        {
            juce::Path triangle;
            triangle.addTriangle(x - 34.0f, y, x, y - 0.6f * r, x, y + 0.6f * r);
            g.setColour(qzse::withAlphaFraction(col::arancio, 0.6f * a));
            g.fillPath(triangle);
        }
        else
        {
            // A kind that none of the tests names ends up here in the effect colour.
            const auto colour = kind == sg::logKind::note ? col::rosso : (kind == sg::logKind::echo ? col::blu : col::ocra);
            if (kind == sg::logKind::note)
            {
                g.setColour(qzse::withAlphaFraction(colour, 0.18f * a));
                g.fillEllipse(x - r, y - r, 2.0f * r, 2.0f * r);
            }
            g.setColour(qzse::withAlphaFraction(colour, a));
            g.fillEllipse(x - r / 2.0f, y - r / 2.0f, r, r);
        }
    }
}

void GeneratorView::paintLegend(juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // Alpha 0x99 is 153 / 255 = 0.6, the strength paintEvents gives a reverse that is not in the
    // future.
    const struct { juce::Colour colour; const char* word; } items[5] {
        { col::rosso, "nota" }, { col::blu, "eco" }, { col::arancio.withAlpha((juce::uint8) 0x99), "reverse" },
        { col::prugna, "grani" }, { col::ocra, "effetto" }
    };
    g.setFont(font(9.0f, false));
    for (int i = 0; i < 5; ++i)
    {
        // Placed from the right edge: the fifth dot is at W - 68 and its text box ends at W - 7.
        const float x = W - 300.0f + 58.0f * (float) i;
        g.setColour(items[i].colour);
        g.fillEllipse(x, H - 16.0f, 6.0f, 6.0f);
        g.setColour(col::dim);
        g.drawText(items[i].word, juce::Rectangle<float>(x + 9.0f, H - 20.0f, 52.0f, 14.0f), juce::Justification::centredLeft);
    }
}
