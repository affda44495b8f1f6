#pragma once
// The knob dial as a picture: track dots, paint daubs along the value arc, speckles, face and
// pointer, worked out from the value and a seed, then painted. The same inputs always give the
// same picture; nothing is stored between paints.
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace qzui
{
struct DialDot
{
    juce::Point<float> centre;
    float diameter = 0.0f;
    juce::Colour colour;
};

struct DialPicture
{
    static constexpr int trackDots = 57;
    static constexpr int maxDaubs = 52;
    static constexpr int maxSpeckles = 4;

    std::array<DialDot, trackDots> track;
    std::array<DialDot, maxDaubs> daubs;
    int numDaubs = 0;
    std::array<DialDot, maxSpeckles> speckles;
    int numSpeckles = 0;
    juce::Point<float> centre;
    float faceRadius = 0.0f;
    float shadowDrop = 0.0f;
    juce::Line<float> pointer;
    float pointerThickness = 0.0f;
    juce::Colour pointerColour;
};

// The point at angle `angle` (clockwise from 12 o'clock) and radius `radius` around `centre`.
juce::Point<float> dialPoint(juce::Point<float> centre, float radius, float angle);

// The dial's hash noise in 0..1 for a seed and a key.
float dialNoise(uint32_t seed, uint32_t key);

// Works out the whole dial for an area, a value position (0..1), the arc's angles, the accent,
// the seed and whether the control is enabled (a disabled dial fades its daubs and pointer).
DialPicture layoutDial(juce::Rectangle<float> area, float position, float startAngle,
                       float endAngle, juce::Colour accent, uint32_t seed, bool enabled);

void paintDial(juce::Graphics& g, const DialPicture& dial);
} // namespace qzui
