/*
 * Converts parameter values between their saved and normalised forms so that saving, restoring and
 * saving again gives the same value.
 */
#include "sorvel/SavedValues.h"

#include <cmath>

namespace qzsg
{
float normalisedFor(const juce::RangedAudioParameter& p, float plain)
{
    const float first = p.convertTo0to1(plain);
    if (p.convertFrom0to1(first) == plain)
        return first;
    float below = first, above = first;
    // Tries up to 16 neighbouring floats on each side, nearest first, kept within 0..1 by the
    // nextafter targets.
    for (int step = 0; step < 16; ++step)
    {
        below = std::nextafter(below, 0.0f);
        above = std::nextafter(above, 1.0f);
        if (p.convertFrom0to1(below) == plain)
            return below;
        if (p.convertFrom0to1(above) == plain)
            return above;
    }
    return first;
}

juce::Optional<float> switchValueBeyondPlain(const juce::RangedAudioParameter& p)
{
    if (dynamic_cast<const juce::AudioParameterBool*>(&p) == nullptr)
        return juce::nullopt;
    const float v = p.getValue();
    // 0.673 converts to plain 1 and back to 1.0, which differs, so it is returned; exactly 1.0 is
    // not.
    if (!std::isfinite(v) || v == p.convertTo0to1(p.convertFrom0to1(v)))
        return juce::nullopt;
    return v;
}

float normalisedToRestore(const juce::RangedAudioParameter& p, float plain, juce::Optional<float> savedSwitch)
{
    const float fromPlain = normalisedFor(p, plain);
    if (dynamic_cast<const juce::AudioParameterBool*>(&p) == nullptr || !savedSwitch)
        return fromPlain;
    const float v = *savedSwitch;
    // With plain 1, a saved 0.673 is restored; with plain 0 it is on the other side and 0 wins.
    const bool sameSide = p.convertTo0to1(p.convertFrom0to1(v)) == fromPlain;
    return std::isfinite(v) && v >= 0.0f && v <= 1.0f && sameSide ? v : fromPlain;
}
} // namespace qzsg
