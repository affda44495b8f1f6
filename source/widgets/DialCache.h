#pragma once
// A slider's dial kept as pixels between paints: worked out and painted again only when something
// it shows (value, size, colours, seed, enabled state) or the pixel grid it lands on changes.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace qzui
{
// Paints the dial of `slider` in `area` (the slider's own coordinates) through the picture the
// slider keeps, rebuilding it first when it no longer matches.
void paintCachedDial(juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> area, float position,
                     float startAngle, float endAngle, juce::Colour accent, uint32_t seed);
} // namespace qzui
