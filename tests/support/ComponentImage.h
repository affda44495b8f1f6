#pragma once
// Renders a component into an image for pixel probes at design coordinates, compares colours
// with a tolerance for anti-aliasing, and writes the image as a PNG when QZ_SCREENSHOT_DIR
// names a folder (scripts/screenshots.sh sets it).
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <ostream>

namespace qztest
{
// Paints `component` at `width` x `height` (its bounds are set to that size) over `backdrop`.
inline juce::Image renderComponent(juce::Component& component, int width, int height,
                                   juce::Colour backdrop = juce::Colours::transparentBlack)
{
    component.setSize(width, height);
    juce::Image image(juce::Image::ARGB, juce::jmax(1, width), juce::jmax(1, height), true);
    juce::Graphics g(image);
    g.fillAll(backdrop);
    component.paintEntireComponent(g, true);
    return image;
}

// Every channel, alpha included, within `tolerance` of the expected colour.
inline bool colourNear(juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    auto close = [tolerance](juce::uint8 a, juce::uint8 b) { return std::abs((int) a - (int) b) <= tolerance; };
    return close(actual.getAlpha(), expected.getAlpha()) && close(actual.getRed(), expected.getRed())
        && close(actual.getGreen(), expected.getGreen()) && close(actual.getBlue(), expected.getBlue());
}

inline juce::String argb(juce::Colour c) { return c.toDisplayString(true); }

// The colour at a design coordinate, for assertions that print what they saw.
inline juce::Colour pixel(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y); }

// True when two images have the same size and the same pixels.
inline bool sameImage(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Number of pixels that differ between two images of the same size.
inline int differingPixels(const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < juce::jmin(a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin(a.getWidth(), b.getWidth()); ++x)
            n += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return n;
}

// The folder screenshots go to, or an invalid file when none is asked for.
inline juce::File screenshotFolder()
{
    const char* dir = std::getenv("QZ_SCREENSHOT_DIR");
    return dir != nullptr && *dir != 0 ? juce::File(juce::String::fromUTF8(dir)) : juce::File();
}

// Writes `image` as <folder>/<name>.png when a screenshot folder is set; returns whether it did.
inline bool saveScreenshot(const juce::Image& image, const juce::String& name)
{
    const auto folder = screenshotFolder();
    if (folder == juce::File())
        return false;
    folder.createDirectory();
    const auto file = folder.getChildFile(juce::File::createLegalFileName(name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace qztest

namespace juce
{
// Lets GoogleTest print colours as #AARRGGBB.
inline void PrintTo(const Colour& c, std::ostream* os) { *os << c.toDisplayString(true); }
} // namespace juce
