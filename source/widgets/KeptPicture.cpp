/*
 * Offers two ways to reuse painted pixels: KeptPicture finds out by comparison whether its image
 * still fits, while WholePicture is told through stale. Both ask the graphics context for its
 * pixel scale, paint into an image of that resolution when needed, and draw it back at the inverse
 * scale so image pixels match device pixels. Vector devices and empty sizes skip the image and
 * paint directly.
 */
#include "widgets/KeptPicture.h"

#include <cmath>

namespace qzui
{
juce::Point<float> pixelPhase(const juce::Component& c, float scale)
{
    const auto* top = c.getTopLevelComponent();
    const auto origin = top->getLocalPoint(&c, juce::Point<float>());
    // The length of one of c's units in the top-level component. With scale 3 and chain 1.5, a
    // top-level unit is 2 pixels, so an origin at 10.25 falls on 20.5 and the phase is 0.5.
    const float chain = origin.getDistanceFrom(top->getLocalPoint(&c, juce::Point<float>(1.0f, 0.0f)));
    const auto device = origin * (chain > 0.0f ? scale / chain : scale);
    // floor, unlike truncation, keeps the phase non-negative for negative origins: -0.25 gives
    // 0.75.
    return {device.x - std::floor(device.x), device.y - std::floor(device.y)};
}

void KeptPicture::paint(juce::Graphics& g, const juce::Component& c, const juce::String& key,
                        const std::function<void(juce::Graphics&)>& paintContent)
{
    auto& context = g.getInternalContext();
    const float scale = context.getPhysicalPixelScaleFactor();
    const int w = c.getWidth(), h = c.getHeight();
    // Written as a negation so that a NaN scale is caught too.
    if (context.isVectorDevice() || !(scale > 0.0f) || w <= 0 || h <= 0)
    {
        paintContent(g);
        return;
    }

    const auto phase = pixelPhase(c, scale);
    if (!image.isValid() || key != paintedFor || scale != paintedScale || phase != paintedPhase || w != paintedWidth
        || h != paintedHeight)
    {
        // One pixel more on every side: between whole pixels the framework's clip takes in the pixels a
        // component's edge only partly covers, and what was painted there must be in the picture too.
        const auto offset = phase + juce::Point<float>(1.0f, 1.0f);
        // With w = 50, scale 1.5 and phase 0.25 this is ceil(76.25) + 1 = 78.
        const int iw = (int) std::ceil(offset.x + (float) w * scale) + 1;
        const int ih = (int) std::ceil(offset.y + (float) h * scale) + 1;
        // A reused image must be cleared, or translucent content would build up over the previous
        // picture.
        if (image.getWidth() == iw && image.getHeight() == ih)
            image.clear(image.getBounds());
        else
            image = juce::Image(juce::Image::ARGB, iw, ih, true);
        juce::Graphics ig(image);
        // Scaling comes first, so the offset is in device pixels and is not scaled itself.
        ig.addTransform(juce::AffineTransform::scale(scale).translated(offset));
        paintContent(ig);
        paintedFor = key;
        paintedScale = scale;
        paintedPhase = phase;
        paintedWidth = w;
        paintedHeight = h;
    }

    // A plain copy onto whole pixels: no resampling, whatever rounding the transforms carry.
    juce::Graphics::ScopedSaveState state(g);
    // Images are drawn with the current opacity, which may be left over from earlier drawing.
    g.setOpacity(1.0f);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed(image,
                           juce::AffineTransform::translation(-phase.x - 1.0f, -phase.y - 1.0f).scaled(1.0f / scale));
}

void WholePicture::paint(juce::Graphics& g, const juce::Component& c, bool stale, bool opaque,
                         const std::function<void(juce::Graphics&)>& paintContent)
{
    auto& context = g.getInternalContext();
    const float scale = context.getPhysicalPixelScaleFactor();
    // Only the size is rounded; no phase is kept, so the component's origin has to fall on a whole
    // pixel.
    const int pw = juce::roundToInt((float) c.getWidth() * scale), ph = juce::roundToInt((float) c.getHeight() * scale);
    if (context.isVectorDevice() || pw <= 0 || ph <= 0)
    {
        // The image is not refreshed here, so a change painted this way still needs stale at the
        // next screen paint.
        paintContent(g);
        return;
    }
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
    if (stale || image.getWidth() != pw || image.getHeight() != ph || image.getFormat() != format)
    {
        image = juce::Image(format, pw, ph, true);
        juce::Graphics pg(image);
        pg.addTransform(juce::AffineTransform::scale(scale));
        paintContent(pg);
    }
    // A plain copy onto whole pixels: no resampling, whatever rounding the transforms carry.
    juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(1.0f);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / scale));
}
} // namespace qzui
