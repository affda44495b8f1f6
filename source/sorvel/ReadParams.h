#pragma once
// Reading the instrument's parameter tree into the engine's settings block, every audio
// block. The cells are found once, when the instrument is built; a block's reading is then
// plain atomic loads, with no string work and no allocation.
#include "engine/Params.h"
#include "sorvel/ParamValue.h"

#include <array>
#include <vector>

namespace qzsg
{
// Identifier of a slot setting: slot prefix "a" or "b" plus the field's name (slot B's
// key-track switch has its own identifier).
juce::String slotParamId(int slot, const char* field);

class ParamReader
{
public:
    // Message thread; the tree must outlive the reader.
    explicit ParamReader(juce::AudioProcessorValueTreeState& tree);

    // Audio thread: the fields that are not parameters keep their defaults.
    sg::Params read() const noexcept;

    template <typename T>
    struct Field
    {
        ParamValue value;
        T sg::Params::*field = nullptr;
    };

    template <typename T>
    struct SlotField
    {
        ParamValue value;
        T sg::SlotP::*field = nullptr;
    };

private:
    struct Slot
    {
        std::vector<SlotField<float>> floats;
        std::vector<SlotField<int32_t>> rounded;
        std::vector<SlotField<bool>> switches;
    };

    void readSlot(const Slot& from, sg::SlotP& into) const noexcept;
    int32_t sourceB() const noexcept;

    // Filled while building and never resized, so reading them allocates nothing.
    std::vector<Field<float>> floats;
    std::vector<Field<int32_t>> rounded;
    std::vector<Field<bool>> switches;
    std::array<Slot, 2> slots;
    ParamValue srcB, bSlope, cellOct;
    int32_t ownMapChoice = 0;
};

// The settings block of the current parameter values; audio thread, every block.
sg::Params readParams(const ParamReader& reader) noexcept;

// Reading straight from the tree would look every identifier up on the audio thread: keep a
// ParamReader built with the instrument and read through it instead.
sg::Params readParams(const juce::AudioProcessorValueTreeState&) = delete;
} // namespace qzsg
