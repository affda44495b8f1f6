#pragma once
// The host's own 274 parameters as one declarative table (lanes, master level, the three
// equalisers, macros), the layout built from it, and the helpers that address the equaliser
// block by identifier.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace qzd
{
constexpr int numHostParameters = 274;
constexpr int laneParameterCount = 17;
constexpr int eqParameterCount = 77;

// How a float or int parameter shows its value.
enum class HostText
{
    framework, // bool and choice parameters keep the framework's texts
    level,
    pan,
    seconds,
    percent,
    signedInt,
    note,
    attack,
    release,
    frequency,
    signedDb,
    q,
    threshold,
};

enum class HostKind
{
    toggle,
    floating,
    integer,
    choice,
    logFloating, // a float over qzd::logRange
};

struct HostParamRow
{
    juce::String id;
    juce::String name;
    HostKind kind = HostKind::floating;
    float start = 0.0f; // float: range start; int: minimum; log: lo
    float end = 1.0f;   // float: range end; int: maximum; log: hi
    float skew = 1.0f;
    float defaultValue = 0.0f; // plain value; a choice's index; a switch's 0 or 1
    HostText text = HostText::framework;
    juce::StringArray choices;
};

// All 274 rows in registration order.
const std::vector<HostParamRow>& hostParameterTable();

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The text a rule gives a plain value.
juce::String hostValueText(HostText rule, float value);

juce::StringArray capVelNames();
juce::StringArray eqTypeNames();

// Semitones between captured notes, by the CapStep choice index.
constexpr std::array<int, 6> capStepSemis { 1, 2, 3, 4, 6, 12 };

// Equaliser band identifier: "a", "b" or (any other eq) "m", "eq", band + 1, suffix.
juce::String bandId(int eq, int band, const char* suffix);

// lo * (hi / lo)^v, snapped into lo..hi.
juce::NormalisableRange<float> logRange(float lo, float hi);

struct BandDefault
{
    int type;
    float freq;
    float q;
};

// Valid for band 0..7.
BandDefault bandDefault(int band);
} // namespace qzd
