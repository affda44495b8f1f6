/*
 * Draws a 128-note keyboard with the lane's own zone framed over the keys and the other lane's
 * zone as a thin bar below them. Each paint reads the parameters afresh, converts them to whole
 * numbers and maps notes to x positions through keyLeft and keyRight. Nothing is cached, so a
 * changed parameter shows only after a repaint.
 */
#include "host_editor/KeyZones.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/KeyZoneTexts.h"
#include "widgets/Palette.h"

#include <optional>

namespace qzd
{
namespace
{
// A black key shares the index of the white key to its left; keyLeft and keyRight then shift it.
constexpr int whiteIndex[12] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
constexpr bool blackKey[12] = { false, true, false, true, false, false, true, false, true, false, true, false };

// Parameters hold 0 to 1, so the value is converted to its real range before rounding. An unknown
// id gives nullopt.
std::optional<int> intValue(QZDornaProcessor& p, const juce::String& id)
{
    if (auto* param = p.apvts.getParameter(id))
        return juce::roundToInt(param->convertFrom0to1(param->getValue()));
    return std::nullopt;
}

// Counts white keys from note 0: note 60 gives 5 * 7 + 0 = 35, and note 127 gives 10 * 7 + 4 = 74,
// hence 75 columns in all.
int column(int n) { return (n / 12) * 7 + whiteIndex[n % 12]; }
} // namespace

KeyZones::KeyZones(QZDornaProcessor& p, int l) : processor(p), lane(l) {}

// A black key runs from 0.68 to 1.32 of a white key's width, centred on the line between its two
// neighbours. Notes outside 0 to 127 are clamped, which also keeps the table index valid.
float KeyZones::keyLeft(int n, float ww)
{
    n = juce::jlimit(0, 127, n);
    return (float) column(n) * ww + (blackKey[n % 12] ? 0.68f * ww : 0.0f);
}

float KeyZones::keyRight(int n, float ww)
{
    n = juce::jlimit(0, 127, n);
    return (float) column(n) * ww + (blackKey[n % 12] ? 1.32f * ww : ww);
}

void KeyZones::paint(juce::Graphics& g)
{
    const juce::String own = lane == 0 ? "a" : "b", other = lane == 0 ? "b" : "a";
    const auto lo = intValue(processor, own + "Lo"), hi = intValue(processor, own + "Hi");
    const auto otherLo = intValue(processor, other + "Lo"), otherHi = intValue(processor, other + "Hi");
    if (!lo || !hi || !otherLo || !otherHi)
        return;
    // Octaves and semitones add up: -1 octave and +5 semitones give -7. A missing parameter counts
    // as 0 here, whereas a missing zone end stops the painting.
    const int shift = intValue(processor, own + "Oct").value_or(0) * 12 + intValue(processor, own + "Semi").value_or(0);
    const auto ownColour = lane == 0 ? qzui::col::rosso : qzui::col::blu;
    const auto otherColour = lane == 0 ? qzui::col::blu : qzui::col::rosso;

    const float w = (float) getWidth(), h = (float) getHeight();
    // The 16 px on top hold the captions and the 8 px below hold the other lane's bar; a view too
    // low for both gets keys of height 0.
    const float kh = juce::jmax(juce::jmax(h - 16.0f, 0.0f) - 8.0f, 0.0f);
    const float ww = w / 75.0f;

    g.setColour(qzui::col::keyW1);
    g.fillRoundedRectangle(0.0f, 16.0f, w, kh, 3.0f);
    g.setColour(qzui::col::border);
    for (int i = 0; i <= 75; ++i)
        g.fillRect((float) i * ww, 16.0f, 0.6f, kh);
    g.setColour(qzui::col::darkTheme ? juce::Colour(0xFF0C0A08) : qzui::col::corteccia.withAlpha((juce::uint8) 0xBF));
    for (int n = 0; n < 128; ++n)
        if (blackKey[n % 12])
            g.fillRect(keyLeft(n, ww), 16.0f, 0.64f * ww, 0.6f * kh);
    g.setColour(qzui::col::dim);
    // The dot marks the middle of column 35, which is note 60.
    g.fillEllipse(35.5f * ww - 2.0f, 16.0f + kh - 6.0f, 4.0f, 4.0f);

    const int oLo = juce::jmin(*otherLo, *otherHi), oHi = juce::jmax(*otherLo, *otherHi);
    g.setColour(otherColour.withAlpha((juce::uint8) 0x8C));
    g.fillRoundedRectangle(keyLeft(oLo, ww), 16.0f + kh + 2.0f, keyRight(oHi, ww) - keyLeft(oLo, ww), 4.0f, 2.0f);

    const int zLo = juce::jmin(*lo, *hi), zHi = juce::jmax(*lo, *hi);
    const juce::Rectangle<float> zone(keyLeft(zLo, ww), 16.0f, keyRight(zHi, ww) - keyLeft(zLo, ww), kh);
    g.setColour(ownColour.withAlpha((juce::uint8) 0x2E));
    g.fillRect(zone);
    g.setColour(ownColour);
    g.drawRect(zone, 1.5f);

    const juce::Rectangle<float> line(0.0f, 0.0f, w, 14.0f);
    g.setFont(qzui::font(10.0f, true));
    g.drawText(keyzones::zoneText(*lo, *hi), line, juce::Justification::centredLeft, true);
    g.setColour(qzui::col::dim);
    g.setFont(qzui::font(10.0f, false));
    g.drawText(keyzones::transposeText(shift, *otherLo, *otherHi), line, juce::Justification::centredRight, true);
}
} // namespace qzd
