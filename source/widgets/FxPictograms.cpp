// The effect tiles' pictograms, each drawn into the tile's pictogram box.
#include "widgets/FxTile.h"

#include <cmath>

namespace qzui
{
namespace
{
using juce::uint8;
constexpr float pi = juce::MathConstants<float>::pi;

// Origin, size and centre worked out once, so the pictograms can place their shapes as fractions
// of the box.
struct Box
{
    float ox, oy, iw, ih, cx, cy;
    explicit Box(juce::Rectangle<float> r)
        : ox(r.getX()), oy(r.getY()), iw(r.getWidth()), ih(r.getHeight()), cx(r.getCentreX()), cy(r.getCentreY())
    {
    }
};

// Takes the left edge, not the centre, so circles of different sizes are spaced by their left
// edges.
void fillCircle(juce::Graphics& g, float left, float centreY, float d, juce::Colour c)
{
    g.setColour(c);
    g.fillEllipse(left, centreY - d / 2.0f, d, d);
}

// A polyline from `first` through the points f(t) for t = k/40, k = 0..40.
template <typename F>
juce::Path sampled(juce::Point<float> first, F&& f)
{
    // Callers pass f(0) itself as the first point; any other point would add a straight line from
    // there to the curve.
    juce::Path p;
    p.startNewSubPath(first);
    for (int k = 0; k <= 40; ++k)
        p.lineTo(f((float) k / 40.0f));
    return p;
}

void glide(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    const juce::Point<float> from(b.ox, b.oy + b.ih), to(b.ox + b.iw, b.oy);
    juce::Path p;
    p.startNewSubPath(from);
    // Both control points sit at the middle x, one at each end's height, so the curve leaves and
    // arrives level and forms an S.
    p.cubicTo(b.cx, b.oy + b.ih, b.cx, b.oy, to.x, to.y);
    FxTile::brush(g, p, ic, 5.0f);
    g.setColour(ic);
    for (auto end : {from, to})
        g.fillEllipse(end.x - 4.0f, end.y - 4.0f, 8.0f, 8.0f);
}

void glitch(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    // Heights are fractions of the box but offsets are pixels: the full-height third bar, moved by
    // 4, reaches 4 px below the box.
    const float heights[] = {0.3f, 0.65f, 1.0f, 0.475f, 0.825f, 0.3f};
    const float offsets[] = {-4.0f, 0.0f, 4.0f, -4.0f, 0.0f, 4.0f};
    for (int k = 0; k < 6; ++k)
    {
        const float h = heights[k] * b.ih;
        g.setColour(ic.withAlpha(k % 2 == 0 ? (uint8) 0xff : (uint8) 0x99));
        g.fillRoundedRectangle(b.ox + (float) k * b.iw / 6.0f, b.cy - h / 2.0f + offsets[k], b.iw / 6.0f - 3.0f, h, 2.0f);
    }
}

void distortion(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    FxTile::brush(g, sampled({b.ox, b.cy}, [&](float t) {
        // The sine peaks at 1.3 but is cut at 0.42, which gives the flat tops of a clipped wave.
        // Over t = 0..1 it runs one and a half cycles, and v is subtracted so that positive values
        // go up.
        const float v = juce::jlimit(-0.42f, 0.42f, 1.3f * std::sin(3.0f * pi * t));
        return juce::Point<float>(b.ox + t * b.iw, b.cy - v * b.ih);
    }), ic, 5.0f);
}

void tremolo(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    g.setColour(ic);
    for (int k = 0; k < 7; ++k)
    {
        // The height stays between 0.35 and 1 of the box: bar 0 gets 0.35, bar 1 about 0.77.
        const float h = (0.35f + 0.65f * std::abs(std::sin(0.7f * (float) k))) * b.ih;
        g.fillRoundedRectangle(b.ox + (float) k * b.iw / 7.0f, b.cy - h / 2.0f, b.iw / 7.0f - 4.0f, h, 3.0f);
    }
}

void chorus(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    auto wave = [&](float phase) {
        // phase is captured by value because the returned function outlives the call that received
        // it; b lasts until chorus() returns.
        return [&b, phase](float t) {
            return juce::Point<float>(b.ox + t * b.iw, b.cy + 0.38f * b.ih * std::sin(3.0f * pi * t + phase));
        };
    };
    FxTile::brush(g, sampled({b.ox, b.cy}, wave(0.0f)), ic, 4.5f);
    FxTile::brush(g, sampled(wave(0.9f)(0.0f), wave(0.9f)), ic.withAlpha((uint8) 0x8c), 4.5f);
}

void echo(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    // In a box of 64 by 40 the last circle starts at 51.8 and is 10.8 wide, so the row ends at
    // 62.6, inside the box.
    const float sizes[] = {0.75f, 0.59f, 0.43f, 0.27f};
    const uint8 alphas[] = {0xff, 0xc7, 0x8f, 0x57};
    for (int j = 0; j < 4; ++j)
        fillCircle(g, b.ox + 0.27f * (float) j * b.iw, b.cy, sizes[j] * b.ih, ic.withAlpha(alphas[j]));
}

void delay(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    const uint8 alphas[] = {0xff, 0xd1, 0xa3, 0x75, 0x47};
    // Even dots sit below the centre line and odd ones above it, making a zigzag that fades to the
    // right.
    for (int j = 0; j < 5; ++j)
        fillCircle(g, b.ox + 0.21f * (float) j * b.iw, b.cy + (j % 2 == 0 ? 0.22f : -0.22f) * b.ih, 0.3f * b.ih,
                   ic.withAlpha(alphas[j]));
}

void reverb(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    // The radii are pixels and do not shrink with the box; only the shared centre follows its
    // size.
    const float radii[] = {8.0f, 17.0f, 26.0f, 35.0f};
    const uint8 alphas[] = {0xff, 0xcc, 0x99, 0x66};
    for (int i = 0; i < 4; ++i)
    {
        juce::Path arc;
        // Arc angles count in radians clockwise from 12 o'clock, so 0.1 to 1.5 sweeps nearly the
        // whole upper right quarter.
        arc.addCentredArc(b.ox + 0.2f * b.iw, b.cy + 0.35f * b.ih, radii[i], radii[i], 0.0f, 0.1f, 1.5f, true);
        FxTile::brush(g, arc, ic.withAlpha(alphas[i]), 4.0f);
    }
}

void abyss(juce::Graphics& g, const Box& b, juce::Colour ic)
{
    juce::Path p;
    p.startNewSubPath(b.cx + 2.0f, b.cy);
    for (int k = 1; k <= 80; ++k)
    {
        // By k = 80 the spiral has turned 17.6 radians, about 2.8 turns, and r is 22.8 px. The
        // vertical factor 0.8 flattens it to 18.2 px above and below the centre, within a 40 px
        // high box.
        const float a = 0.22f * (float) k, r = 2.0f + 0.26f * (float) k;
        p.lineTo(b.cx + r * std::cos(a), b.cy + 0.8f * r * std::sin(a));
    }
    FxTile::brush(g, p, ic, 4.0f);
}
} // namespace

void FxTile::drawPictogram(juce::Graphics& g, Icon which, juce::Rectangle<float> box, juce::Colour ic)
{
    const Box b(box);
    // There is no default, so an Icon added to the enum draws nothing until it gets a case here.
    switch (which)
    {
        case Icon::glide: glide(g, b, ic); break;
        case Icon::glitch: glitch(g, b, ic); break;
        case Icon::distortion: distortion(g, b, ic); break;
        case Icon::tremolo: tremolo(g, b, ic); break;
        case Icon::chorus: chorus(g, b, ic); break;
        case Icon::echo: echo(g, b, ic); break;
        case Icon::delay: delay(g, b, ic); break;
        case Icon::reverb: reverb(g, b, ic); break;
        case Icon::abyss: abyss(g, b, ic); break;
    }
}
} // namespace qzui
