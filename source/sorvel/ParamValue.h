#pragma once
// A parameter's value cell, found by identifier once while the instrument is built and then
// read on the audio thread without any look-up. Also holds the instrument's two reading
// rules, so every reader rounds and switches alike.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <cstdint>

namespace qzsg
{
// Choice and integer values round to the nearest integer, halves away from zero.
inline int32_t roundedValue(float v) noexcept
{
    return (int32_t) std::lround(v);
}

// A switch is on strictly above one half.
inline bool switchedOn(float v) noexcept
{
    return v > 0.5f;
}

class ParamValue
{
public:
    ParamValue() = default;

    // Message thread, while building. An identifier the tree lacks is a fault of the layout;
    // the handle then reads 0 rather than crash the audio thread.
    static ParamValue resolve(juce::AudioProcessorValueTreeState& tree, const juce::String& id);

    bool isResolved() const noexcept { return cell != &unresolvedCell(); }

    float get() const noexcept { return cell->load(std::memory_order_relaxed); }
    int32_t rounded() const noexcept { return roundedValue(get()); }
    bool on() const noexcept { return switchedOn(get()); }

private:
    explicit ParamValue(const std::atomic<float>* c) : cell(c) {}
    static const std::atomic<float>& unresolvedCell() noexcept;

    const std::atomic<float>* cell = &unresolvedCell();
};
} // namespace qzsg
