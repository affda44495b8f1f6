/*
 * Turns the gain/cents tables and the cell grid into text and back. Writing collects the non-zero
 * entries with fixed decimals; reading splits on ';' and then ':', and stores a pair only after
 * its index and both numbers have passed. The atomics are loaded and stored one by one, so a
 * concurrent reader can see a new gain beside an old cents.
 */
#include "sorvel/OverrideText.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace qzsg
{
juce::StringArray splitAll(const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray pieces;
    int start = 0;
    // An empty text yields one empty piece and "a;;b" yields three, so the result is never empty.
    for (;;)
    {
        const int at = text.indexOfChar(start, separator);
        if (at < 0)
            break;
        pieces.add(text.substring(start, at));
        start = at + 1;
    }
    pieces.add(text.substring(start));
    return pieces;
}

int leadingInteger(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    long long value = 0;
    while (juce::CharacterFunctions::isDigit(*p))
    {
        value = value * 10 + (p.getAndAdvance() - '0');
        // Capping after each digit keeps the sum from overflowing; one above the int maximum, once
        // negated, is exactly the int minimum.
        if (value > (long long) std::numeric_limits<int>::max() + 1)
            value = (long long) std::numeric_limits<int>::max() + 1;
    }
    value = negative ? -value : value;
    return (int) juce::jlimit((long long) std::numeric_limits<int>::min(),
                              (long long) std::numeric_limits<int>::max(), value);
}

bool readDecimal(const juce::String& text, double& value)
{
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    value = std::strtod(utf8.c_str(), &end);
    return end != utf8.c_str();
}

juce::String fixedText(float v, int decimals)
{
    const double scaleUp = std::pow(10.0, decimals);
    // -1.25 with one decimal gives floor(12.5 + 0.5) = 13 units: whole 1, fraction 3, "-1.3".
    const auto units = (long long) std::floor(std::abs((double) v) * scaleUp + 0.5);
    const auto whole = units / (long long) scaleUp;
    const auto fraction = units % (long long) scaleUp;
    juce::String text(v < 0.0f ? "-" : "");
    text << juce::String(whole);
    if (decimals > 0)
        text << "." << juce::String(fraction).paddedLeft('0', decimals);
    return text;
}

juce::String overridesToText(const std::atomic<float>* gain, const std::atomic<float>* cents)
{
    juce::StringArray entries;
    for (int i = 0; i < overrideEntries; ++i)
    {
        const float g = gain[i].load(), c = cents[i].load();
        if (g != 0.0f || c != 0.0f)
            entries.add(juce::String(i) + ":" + fixedText(g, 2) + ":" + fixedText(c, 1));
    }
    return entries.joinIntoString(";");
}

namespace
{
bool readNumber(const juce::String& text, float lo, float hi, float& out)
{
    double v = 0.0;
    // Infinity is refused before the clamp, which would otherwise turn it into a range end.
    if (!readDecimal(text, v) || !std::isfinite(v))
        return false;
    out = (float) juce::jlimit((double) lo, (double) hi, v);
    return true;
}
} // namespace

void overridesFromText(const juce::String& text, std::atomic<float>* gain, std::atomic<float>* cents)
{
    for (const auto& piece : splitAll(text, ';'))
    {
        const auto parts = splitAll(piece, ':');
        // An entry such as "60:-3.50:12.0" has three parts; an empty text has one and is skipped.
        if (parts.size() != 3)
            continue;
        const int i = leadingInteger(parts[0]);
        float g = 0.0f, c = 0.0f;
        if (i < 0 || i >= overrideEntries)
            continue;
        if (!readNumber(parts[1], overrideGainMin, overrideGainMax, g)
            || !readNumber(parts[2], overrideCentsMin, overrideCentsMax, c))
            continue;
        // A later duplicate wins, and indices the text does not name keep their values.
        gain[i] = g;
        cents[i] = c;
    }
}

juce::String cellsToText(const std::atomic<uint16_t>* rows)
{
    // The padding keeps each row at a fixed offset, where cellsFromText reads it: 0x00f0 becomes
    // "00f0".
    juce::String text;
    for (int r = 0; r < 8; ++r)
        text << juce::String::toHexString((int) rows[r].load()).paddedLeft('0', 4);
    return text;
}

bool cellsFromText(const juce::String& text, uint16_t* rows)
{
    if (text.length() != 32)
        return false;
    for (int r = 0; r < 8; ++r)
        rows[r] = (uint16_t) (text.substring(r * 4, r * 4 + 4).getHexValue32() & 0xffff);
    return true;
}
} // namespace qzsg
