#pragma once
// Text forms of the per-sample gain/tuning tables and of the cell grid, as the saved state
// carries them.
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace qzsg
{
constexpr int overrideEntries = 1024;
// The ranges the editor lets the user reach; restored values are held to them.
constexpr float overrideGainMin = -24.0f, overrideGainMax = 12.0f;
constexpr float overrideCentsMin = -100.0f, overrideCentsMax = 100.0f;

// "i:gain:cents" for every index whose gain or cents is not exactly 0, joined by ";".
juce::String overridesToText(const std::atomic<float>* gain, const std::atomic<float>* cents);

// Sets the entries the text names; malformed pieces, indices outside the tables and
// non-finite numbers are skipped, values beyond the editor's ranges are clamped.
void overridesFromText(const juce::String& text, std::atomic<float>* gain, std::atomic<float>* cents);

// Every piece between separators, empty ones included.
juce::StringArray splitAll(const juce::String& text, juce::juce_wchar separator);

// The leading decimal integer of a text (optional sign, then digits), as C's atoi reads it,
// saturated instead of overflowing; 0 when there is none.
int leadingInteger(const juce::String& text);

// The leading decimal number of a text, as C's strtod reads it (huge exponents saturate instead
// of overflowing); false when there is none.
bool readDecimal(const juce::String& text, double& value);

// v with exactly `decimals` digits, rounded half up in magnitude, "-" for any negative v.
juce::String fixedText(float v, int decimals);

// Eight rows of four lowercase hexadecimal digits.
juce::String cellsToText(const std::atomic<uint16_t>* rows);

// False (rows untouched) unless the text has exactly 32 characters.
bool cellsFromText(const juce::String& text, uint16_t* rows);
} // namespace qzsg
