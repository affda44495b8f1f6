// Kept apart from every JUCE header: Xlib's macros (None, Bool, Status) clash with them.
#include "ScreenPixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qzhosting
{
namespace
{
// The 8-bit value of a channel given its mask in the pixel.
unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return (unsigned) (((pixel & mask) >> shift) * 255u / max);
}
} // namespace

std::optional<juce::Colour> screenPixel(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return std::nullopt;
    std::optional<juce::Colour> colour;
    XSync(display, False);
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap))
    {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        colour = juce::Colour((juce::uint8) channel(pixel, image->red_mask), (juce::uint8) channel(pixel, image->green_mask),
                              (juce::uint8) channel(pixel, image->blue_mask));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return colour;
}
} // namespace qzhosting
