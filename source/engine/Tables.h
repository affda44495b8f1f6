#pragma once
// Tempo divisions and sequence patterns shared by the engine, the parameter layout,
// the tempo-synchronised effects and the dice.
#include <juce_core/juce_core.h>

#include <vector>

namespace sg
{
constexpr int numDivisions = 17;

// Length in beats (quarter notes) of a division; the index is clamped to 0..16.
double divisionBeats(int index) noexcept;

constexpr int patternRest = -1000;

struct PatternDef
{
    const char* name;
    std::vector<int> steps; // scale degrees from the seed's note; patternRest is a rest
};

// The 18 sequence patterns, built once.
const std::vector<PatternDef>& patterns();
} // namespace sg

namespace qzsg
{
// Names of the 17 divisions in index order: the choice list of every division parameter.
juce::StringArray divNames();
} // namespace qzsg
