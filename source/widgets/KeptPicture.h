#pragma once
// What a component paints, kept as pixels between paints: painted again only when the key that says
// what it shows, the screen's pixel scale, the size or where the component falls inside a device
// pixel changes, and otherwise copied onto whole pixels.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qzui
{
// Where `c`'s origin falls inside a device pixel (each coordinate in 0..1) for a context whose
// pixel scale is `scale`: a picture painted with this offset copies onto the very pixels that
// painting directly would have covered.
juce::Point<float> pixelPhase(const juce::Component& c, float scale);

class KeptPicture
{
public:
    // Paints through the kept picture of `c`'s whole area; `paintContent` paints it in `c`'s own
    // coordinates, into the picture when that no longer matches, or straight into `g` for printing.
    void paint(juce::Graphics& g, const juce::Component& c, const juce::String& key,
               const std::function<void(juce::Graphics&)>& paintContent);

private:
    juce::Image image;
    juce::String paintedFor;
    float paintedScale = 0.0f;
    juce::Point<float> paintedPhase;
    int paintedWidth = -1, paintedHeight = -1;
};

// A whole component kept as one picture at the screen's pixel scale and copied back pixel for
// pixel: for the large, still layers that sit on whole design units (the host canvas, the
// instrument's backdrop, its keyboard at rest), where the owner knows when what they show changed.
class WholePicture
{
public:
    // Paints through the picture, painting it again first when `stale` or when the size or the
    // pixel scale changed; straight into `g` for printing. An opaque picture (RGB) is for content
    // that covers the whole area, and is copied rather than blended.
    void paint(juce::Graphics& g, const juce::Component& c, bool stale, bool opaque,
               const std::function<void(juce::Graphics&)>& paintContent);

private:
    juce::Image image;
};
} // namespace qzui
