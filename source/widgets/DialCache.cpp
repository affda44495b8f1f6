#include "widgets/DialCache.h"

#include "widgets/Dial.h"
#include "widgets/KeptPicture.h"
#include "widgets/Palette.h"

#include <cmath>
#include <cstring>

namespace qzui
{
namespace
{
const juce::Identifier cacheProperty{"dialPicture"};

// Held in the slider's properties, so the picture lives and dies with the slider.
class DialCacheEntry : public juce::ReferenceCountedObject
{
public:
    KeptPicture picture;
};

DialCacheEntry& entryFor(juce::Slider& slider)
{
    auto& props = slider.getProperties();
    if (auto* entry = dynamic_cast<DialCacheEntry*>(props[cacheProperty].getObject()))
        return *entry;
    auto* entry = new DialCacheEntry();
    props.set(cacheProperty, juce::var(entry));
    return *entry;
}

// A float's exact bits: a key must tell apart values that print alike.
juce::String bits(float v)
{
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return juce::String::toHexString((juce::int64) b);
}

juce::String hex(juce::Colour c) { return juce::String::toHexString((juce::int64) c.getARGB()); }
} // namespace

void paintCachedDial(juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> area, float position,
                     float startAngle, float endAngle, juce::Colour accent, uint32_t seed)
{
    const bool enabled = slider.isEnabled();
    // A position the dial cannot read is drawn as its start; kept as such, since a NaN never matches.
    const float p = std::isfinite(position) ? position : 0.0f;
    const juce::String key = bits(area.getX()) + bits(area.getY()) + bits(area.getWidth()) + bits(area.getHeight()) + " "
                           + bits(p) + bits(startAngle) + bits(endAngle) + " " + hex(accent) + " " + juce::String(seed)
                           + (enabled ? " on " : " off ") + hex(col::track) + hex(col::corteccia) + hex(col::faceShade)
                           + hex(col::face) + hex(col::border);
    entryFor(slider).picture.paint(g, slider, key, [&](juce::Graphics& pg) {
        paintDial(pg, layoutDial(area, p, startAngle, endAngle, accent, seed, enabled));
    });
}
} // namespace qzui
