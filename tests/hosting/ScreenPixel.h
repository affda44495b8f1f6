#pragma once
// One pixel of the X screen the tests run on, read from the server itself: a hosted plug-in
// paints into its own native window, which only the screen shows.
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace qzhosting
{
// The colour at a screen position, or nothing without a display.
std::optional<juce::Colour> screenPixel(int x, int y);
} // namespace qzhosting
