/*
 * Turns a parameter's plain value into its display text. valueText picks one formatter by rule,
 * and the formatters share the rounding and sign helpers above them. Units are chosen from the
 * value before it is rounded. Nothing is kept between calls.
 */
#include "sorvel/ValueTexts.h"

#include <cmath>

namespace qzsg
{
namespace
{
// Halves go to the even neighbour (the default floating-point rounding mode), so 12.5
// reads 12, not 13.
juce::String nearestInteger(float v)
{
    return juce::String((juce::int64) std::llrint(v));
}

// Fixed-point with a "." decimal point whatever the process locale, and a "-" on every
// negative value, even one that prints as zero.
juce::String withDecimals(double v, int decimals)
{
    return juce::String(v, decimals, false);
}

juce::String plusWhenPositive(float v, float threshold = 0.0f)
{
    // A negative number brings its own minus sign, so only the plus has to be added.
    return v > threshold ? "+" : "";
}

juce::String percent(float v)
{
    return nearestInteger(v * 100.0f) + "%";
}

juce::String signedPercent(float v)
{
    return plusWhenPositive(v) + percent(v);
}

juce::String time(float v)
{
    // The input is in seconds: 0.25 reads "250 ms" and 1.5 reads "1.50 s". The unit is settled
    // before rounding, so 0.9996 reads "1000 ms".
    if (v < 1.0f)
        return nearestInteger(v * 1000.0f) + " ms";
    return withDecimals(v, 2) + " s";
}

juce::String milliseconds(float v)
{
    return nearestInteger(v) + " ms";
}

juce::String frequency(float v)
{
    if (v < 1000.0f)
        return nearestInteger(v) + " Hz";
    return withDecimals(v / 1000.0f, 2) + " kHz";
}

juce::String decibels(float v)
{
    return plusWhenPositive(v) + withDecimals(v, 1) + " dB";
}

juce::String waveShape(float v)
{
    // The limits rise and the first match wins, so each one belongs to the next name: exactly 0.3
    // is "Dente di sega".
    if (v < 0.07f)
        return "Triangolo";
    if (v < 0.3f)
        return "Tri > Sega";
    if (v < 0.45f)
        return "Dente di sega";
    if (v < 0.57f)
        return "Quadra";
    return "Impulso";
}

juce::String morphBalance(float v)
{
    if (v < 0.02f)
        return "Pianoforte";
    if (v > 0.98f)
        return "Sorgente B";
    // Halves rounding to even keeps the sum at 100: 0.125 gives 87.5 and 12.5, shown as "88 / 12".
    return nearestInteger((1.0f - v) * 100.0f) + " / " + nearestInteger(v * 100.0f);
}

juce::String varispeed(float v)
{
    const double ratio = std::pow(2.0, (double) v / 12.0);
    // The higher threshold keeps the plus off values very near zero; 12 reads "+12.0st 2.00x".
    return plusWhenPositive(v, 0.005f) + withDecimals(v, 1) + "st " + withDecimals(ratio, 2) + "x";
}
} // namespace

juce::String valueText(TextRule rule, float v)
{
    switch (rule)
    {
        case TextRule::percent:       return percent(v);
        case TextRule::signedPercent: return signedPercent(v);
        case TextRule::time:          return time(v);
        case TextRule::milliseconds:  return milliseconds(v);
        case TextRule::frequency:     return frequency(v);
        case TextRule::decibels:      return decibels(v);
        case TextRule::semitones:     return withDecimals(v, 1) + " st";
        case TextRule::steps:         return withDecimals(v, 2) + " passi";
        case TextRule::perSecond:     return withDecimals(v, 1) + " /s";
        case TextRule::waveShape:     return waveShape(v);
        case TextRule::morphBalance:  return morphBalance(v);
        case TextRule::varispeed:     return varispeed(v);
    }
    // Reached only by a value outside the enumerators. Having no default case lets compilers warn
    // when a new rule is not handled.
    return {};
}

std::function<juce::String(float, int)> valueTextFunction(TextRule rule)
{
    // The rule is captured by value, so the function stays valid after this call returns.
    return [rule](float v, int) { return valueText(rule, v); };
}
} // namespace qzsg
