#pragma once
// The program's one palette: named colours with a light and a dark set, the theme values
// painters read, and the one font function every text of the kit and the editors goes through.
#include <juce_graphics/juce_graphics.h>

namespace qzui::col
{
// Each name is its own variable even where two hold the same value: the editors use them
// for different roles, and the dark set tells several of them apart.
extern juce::Colour bg, panel, panelHi, border, module, text, dim, amber, amberLt, amberDim,
    track, screen, grid, pill, pillLine, pillText, ledOff, onAccent, rosso, arancio, ocra,
    muschio, turchese, blu, prugna, corteccia, grain, face, faceShade, card, veil, keyW1,
    keyW2, keyDiv;

extern bool darkTheme;  // the dark set is active
extern float veilAlpha; // opacity of `veil` over the background picture

// Writes every colour of the chosen set and both theme values. The result depends only on
// the choice, never on what the palette held before. Message thread only.
void applyTheme(bool dark);

// The section colours as a scale: t in 0..1 (clamped) runs from rosso through arancio, ocra,
// muschio, turchese and blu to prugna, blending between neighbours.
juce::Colour scale(float t);
} // namespace qzui::col

namespace qzui
{
// The typeface every text is drawn in, pinned so pictures match on every machine; the
// framework's default sans-serif where it is not installed.
const juce::String& typefaceName();

// A font of the given height in the pinned typeface, bold or plain.
juce::Font font(float size, bool bold);
} // namespace qzui
