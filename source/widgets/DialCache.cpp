#include "widgets/DialCache.h"

#include "widgets/Dial.h"
#include "widgets/KeptPicture.h"
#include "widgets/Palette.h"

#include <array>
#include <cmath>

namespace qzui
{
namespace
{
const juce::Identifier cacheProperty{"dialPicture"};

// Everything the picture depends on, compared as a whole.
struct DialKey
{
    juce::Rectangle<float> area;
    float position = 0.0f, startAngle = 0.0f, endAngle = 0.0f;
    juce::uint32 accent = 0;
    uint32_t seed = 0;
    bool enabled = true;
    std::array<juce::uint32, 5> theme{};
    float scale = 1.0f;
    juce::Point<float> phase;
    int width = 0, height = 0;

    bool operator==(const DialKey& o) const
    {
        return area == o.area && position == o.position && startAngle == o.startAngle && endAngle == o.endAngle
            && accent == o.accent && seed == o.seed && enabled == o.enabled && theme == o.theme && scale == o.scale
            && phase == o.phase && width == o.width && height == o.height;
    }
};

// Held in the slider's properties, so the picture lives and dies with the slider.
class DialCacheEntry : public juce::ReferenceCountedObject
{
public:
    DialKey key;
    juce::Image image;
    bool valid = false;
};

std::array<juce::uint32, 5> themeColours()
{
    return {col::track.getARGB(), col::corteccia.getARGB(), col::faceShade.getARGB(), col::face.getARGB(),
            col::border.getARGB()};
}

DialCacheEntry& entryFor(juce::Slider& slider)
{
    auto& props = slider.getProperties();
    if (auto* entry = dynamic_cast<DialCacheEntry*>(props[cacheProperty].getObject()))
        return *entry;
    auto* entry = new DialCacheEntry();
    props.set(cacheProperty, juce::var(entry));
    return *entry;
}

void rebuild(DialCacheEntry& entry, const DialKey& key)
{
    const int iw = (int) std::ceil(key.phase.x + (float) key.width * key.scale);
    const int ih = (int) std::ceil(key.phase.y + (float) key.height * key.scale);
    if (entry.image.isValid() && entry.image.getWidth() == iw && entry.image.getHeight() == ih)
        entry.image.clear(entry.image.getBounds());
    else
        entry.image = juce::Image(juce::Image::ARGB, juce::jmax(1, iw), juce::jmax(1, ih), true);

    juce::Graphics ig(entry.image);
    ig.addTransform(juce::AffineTransform::scale(key.scale).translated(key.phase));
    paintDial(ig, layoutDial(key.area, key.position, key.startAngle, key.endAngle, juce::Colour(key.accent), key.seed,
                             key.enabled));
    entry.key = key;
    entry.valid = true;
}
} // namespace

void paintCachedDial(juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> area, float position,
                     float startAngle, float endAngle, juce::Colour accent, uint32_t seed)
{
    auto& context = g.getInternalContext();
    const float scale = context.getPhysicalPixelScaleFactor();
    if (context.isVectorDevice() || !(scale > 0.0f) || slider.getWidth() <= 0 || slider.getHeight() <= 0)
    {
        paintDial(g, layoutDial(area, position, startAngle, endAngle, accent, seed, slider.isEnabled()));
        return;
    }

    DialKey key;
    key.area = area;
    // The picture shows a position it cannot read as its start; a stored NaN would never match again.
    key.position = std::isfinite(position) ? position : 0.0f;
    key.startAngle = startAngle;
    key.endAngle = endAngle;
    key.accent = accent.getARGB();
    key.seed = seed;
    key.enabled = slider.isEnabled();
    key.theme = themeColours();
    key.scale = scale;
    key.phase = pixelPhase(slider, scale);
    key.width = slider.getWidth();
    key.height = slider.getHeight();

    auto& entry = entryFor(slider);
    if (!entry.valid || !(entry.key == key))
        rebuild(entry, key);

    // A plain copy onto whole pixels: no resampling, whatever rounding the transforms carry.
    juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(1.0f);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed(entry.image,
                           juce::AffineTransform::translation(-key.phase.x, -key.phase.y).scaled(1.0f / scale));
}
} // namespace qzui
