#include "sorvel_editor/ZoneStrip.h"

#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

namespace qzui
{
namespace
{
bool isBlack(int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
} // namespace

ZoneStrip::ZoneStrip(QZSorvelProcessor& processor) : colour(col::rosso), proc(processor)
{
    setInterceptsMouseClicks(false, false);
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
    const auto* map = proc.slotMaps[(size_t) slot].get();
    const bool single = map != nullptr
                     && qzse::plainValue(proc.apvts.getParameter(slot == 0 ? "aSingle" : "bSingle")) > 0.5f;
    const int spread = (int) qzse::plainValue(proc.apvts.getParameter(slot == 0 ? "aSpread" : "bSpread"));
    const sg::Sample* singleSample = nullptr;
    if (single && !map->samples.empty())
        singleSample = map->samples[(size_t) juce::jlimit(0, (int) map->samples.size() - 1, proc.selectedSample[slot].load())].get();

    const auto blackKey = col::darkTheme ? juce::Colour(0xFF0C0A08) : col::corteccia;
    for (int k = 0; k < keyCount; ++k)
    {
        const int n = firstNote + k;
        const float x = 6.0f + (float) k * kw;
        const sg::Sample* s = nullptr;
        if (map != nullptr && !map->samples.empty())
            s = single ? singleSample : map->pick(n, 100, 0, 0, spread);
        if (s == nullptr)
            g.setColour(col::track);
        else
            g.setColour(qzse::noteColour(s->note)
                            .withAlpha((juce::uint8) (s == sample.get() ? 0xF2 : (n == s->note ? 0xBF : 0x59))));
        g.fillRect(x, 5.0f, kw - 1.0f, 0.62f * ih);
        if (proc.keyboardState.isNoteOnForChannels(0xffff, n))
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
    for (int n = 24; n <= 108; n += 12)
        g.drawText("DO" + juce::String(n / 12 - 1), juce::Rectangle<float>(6.0f + (float) (n - firstNote) * kw, 6.0f, 30.0f, 10.0f),
                   juce::Justification::centredLeft, false);
}
} // namespace qzui
