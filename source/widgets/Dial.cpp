/*
 * Splits a knob dial into working out and drawing: layoutDial() turns area, value and seed into a
 * DialPicture of dots, sizes and a pointer line, and paintDial() draws that from back to front.
 * The uneven look comes from dialNoise(), which hashes the seed with an index, so a seed repeats
 * its pattern at every paint. Track and pointer colours are read from the palette during layout,
 * the face colours during painting.
 */
#include "widgets/Dial.h"

#include "widgets/Palette.h"

#include <cmath>

namespace qzui
{
namespace
{
// Spreads neighbouring indices apart before they are hashed; unsigned arithmetic wraps, so large
// indices are fine.
constexpr uint32_t key(uint32_t j) { return 40503u * j + 977u; }

constexpr juce::uint8 fadedDaubAlpha = 89; // 0.35 of full
constexpr juce::uint8 fadedPointerAlpha = 0x66;

DialDot dot(juce::Point<float> centre, float diameter, juce::Colour colour)
{
    return {centre, diameter, colour};
}

void fillDot(juce::Graphics& g, const DialDot& d)
{
    g.setColour(d.colour);
    g.fillEllipse(d.centre.x - d.diameter * 0.5f, d.centre.y - d.diameter * 0.5f, d.diameter,
                  d.diameter);
}
} // namespace

juce::Point<float> dialPoint(juce::Point<float> centre, float radius, float angle)
{
    // cos and sin count from 3 o'clock, so a quarter turn is taken off: angle 0 lands straight
    // above the centre, as y grows downwards.
    const float a = angle - juce::MathConstants<float>::halfPi;
    return centre + juce::Point<float>(radius * std::cos(a), radius * std::sin(a));
}

float dialNoise(uint32_t seed, uint32_t k)
{
    const uint32_t hs = seed * 2654435761u;
    uint32_t x = hs ^ k;
    x ^= x >> 13;
    x *= 1540483477u;
    x ^= x >> 15;
    // Keeps the low 16 bits, so both 0 and 1 can come out.
    return (float) (x & 0xffffu) / 65535.0f;
}

DialPicture layoutDial(juce::Rectangle<float> area, float position, float startAngle,
                       float endAngle, juce::Colour accent, uint32_t seed, bool enabled)
{
    DialPicture dial;
    // A slider over an empty range reports no number; the dial then shows its start.
    const float p = std::isfinite(position) ? juce::jlimit(0.0f, 1.0f, position) : 0.0f;
    const float d = juce::jmin(area.getWidth(), area.getHeight());
    // Lengths are given for a dial 44 units across: at 44 px s is 1 and the ring radius 17, at 88
    // px both double.
    const float s = d / 44.0f;
    const auto c = area.getCentre();
    const float ringRadius = d * 0.5f - 5.0f * s;
    const float valueAngle = startAngle + p * (endAngle - startAngle);
    const juce::uint8 daubAlpha = enabled ? 0xff : fadedDaubAlpha;
    auto u = [seed](uint32_t j) { return dialNoise(seed, key(j)); };

    for (int i = 0; i < DialPicture::trackDots; ++i)
    {
        // 56 is trackDots - 1, which puts the last dot exactly on endAngle; the two must change
        // together.
        const float angle = startAngle + (float) i * (endAngle - startAngle) / 56.0f;
        dial.track[(size_t) i] = dot(dialPoint(c, ringRadius, angle), 2.0f * s, col::track);
    }

    // At least three daubs keep the divisor numDaubs - 1 above zero, and p = 1 gives 52, the
    // array's full size. At p = 0 the three sit together at the start angle.
    dial.numDaubs = juce::jmax(3, (int) (52.0f * p));
    const float wobblePhase = (float) (seed % 7u);
    for (int i = 0; i < dial.numDaubs; ++i)
    {
        const auto j = (uint32_t) i;
        const float angle =
            startAngle + (valueAngle - startAngle) * (float) i / (float) (dial.numDaubs - 1);
        // Ranges from 2.2 to 8.6 times s: the sine makes a slow swell and the noise a jitter per
        // daub.
        const float diameter =
            s * (4.6f + 2.4f * std::sin(0.8f * (float) i + wobblePhase) + 1.6f * u(j));
        // The offsets 500, 1000, 2000 and up give each use its own noise indices, so size, radius
        // and tint vary independently.
        const float radius = ringRadius + 1.6f * s * (u(j + 500) - 0.5f);
        const auto colour = accent.interpolatedWith(juce::Colours::white, 0.25f * u(j + 1000))
                                .withAlpha(daubAlpha);
        dial.daubs[(size_t) i] = dot(dialPoint(c, radius, angle), diameter, colour);
    }

    // Near the start no speckles are laid out and numSpeckles stays 0.
    if (p > 0.02f)
    {
        const auto speckleColour =
            accent.interpolatedWith(juce::Colours::white, 0.1f).withAlpha(daubAlpha);
        const auto onRing = dialPoint(c, ringRadius, valueAngle);
        dial.numSpeckles = DialPicture::maxSpeckles;
        for (uint32_t k = 0; k < (uint32_t) DialPicture::maxSpeckles; ++k)
        {
            const auto at = onRing + juce::Point<float>(15.0f * s * (u(2000 + k) - 0.5f),
                                                        15.0f * s * (u(3000 + k) - 0.5f));
            dial.speckles[k] = dot(at, s * (1.4f + 2.0f * u(4000 + k)), speckleColour);
        }
    }

    dial.centre = c;
    dial.faceRadius = ringRadius - 8.5f * s;
    dial.shadowDrop = 1.5f * s;
    dial.pointer = {dialPoint(c, 0.25f * dial.faceRadius, valueAngle),
                    dialPoint(c, 0.85f * dial.faceRadius, valueAngle)};
    dial.pointerThickness = 2.2f * s;
    dial.pointerColour = col::corteccia.withAlpha(enabled ? (juce::uint8) 0xff : fadedPointerAlpha);
    return dial;
}

void paintDial(juce::Graphics& g, const DialPicture& dial)
{
    // Order matters: the face goes on last and covers the inner parts of daubs and speckles that
    // reach under it.
    for (const auto& t : dial.track)
        fillDot(g, t);
    for (int i = 0; i < dial.numDaubs; ++i)
        fillDot(g, dial.daubs[(size_t) i]);
    for (int i = 0; i < dial.numSpeckles; ++i)
        fillDot(g, dial.speckles[(size_t) i]);

    const float fr = dial.faceRadius;
    const auto c = dial.centre;
    g.setColour(col::faceShade);
    // The same circle, lowered, so only a crescent shows below the face.
    g.fillEllipse(c.x - fr, c.y + dial.shadowDrop - fr, 2.0f * fr, 2.0f * fr);
    g.setColour(col::face);
    g.fillEllipse(c.x - fr, c.y - fr, 2.0f * fr, 2.0f * fr);
    g.setColour(col::border);
    g.drawEllipse(c.x - fr + 0.5f, c.y - fr + 0.5f, 2.0f * fr - 1.0f, 2.0f * fr - 1.0f, 1.0f);

    g.setColour(dial.pointerColour);
    g.drawLine(dial.pointer, dial.pointerThickness);
}
} // namespace qzui
