#pragma once
// The instrument's parameter tree as one declarative table: every row is one parameter in
// registration order. A parameter's index in that order is what the MIDI-controller map
// stores, so rows are only ever appended, never moved.
#include "sorvel/ValueTexts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace qzsg
{
constexpr int numParameters = 235;
constexpr int numIntervals = 9;

// Slot B's key-track switch; "bKey" belongs to the synth filter's key track, which saved
// states and presets already use.
inline constexpr const char* slotBKeytrackId = "bKeytrack";

enum class ParamKind
{
    floating,
    integer,
    toggle,
    choice,
};

struct ParamRow
{
    juce::String id;
    juce::String name;
    ParamKind kind = ParamKind::floating;
    float start = 0.0f; // float: range start; int: minimum
    float end = 1.0f;   // float: range end; int: maximum
    float skew = 1.0f;
    float defaultValue = 0.0f; // plain value; a choice's entry index; a switch's 0 or 1
    TextRule text = TextRule::percent; // float only
    juce::StringArray choices;         // choice only
};

// All parameters, registration order, per-slot and interval rows expanded.
const std::vector<ParamRow>& parameterTable();

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Identifier and label of generator interval switch i (0..8), unison up to two octaves.
const char* intervalIds(int i);
const char* intervalLabel(int i);
} // namespace qzsg
