#pragma once
// A parameter's value, found by identifier once while the instrument is built and then read on
// the audio thread without any look-up. It reads the parameter's own atomic value, not the
// tree's copy of it, which changes only when the parameter's listeners are told: a change made
// on the audio thread (a macro, a learnt controller) is heard in the same block, while its
// listeners hear of it later from the message thread. A host may write a value that is not a
// number (the framework stores it as given): the handle then reads the last finite value it saw,
// or the parameter's default, so no such value reaches the engine or a stage. Also holds the
// instrument's two reading rules, so every reader rounds and switches alike.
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
    ParamValue(const ParamValue& other) noexcept
        : param(other.param), lastFinite(other.lastFinite.load(std::memory_order_relaxed))
    {
    }
    ParamValue& operator=(const ParamValue& other) noexcept
    {
        param = other.param;
        lastFinite.store(other.lastFinite.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    // Message thread, while building. An identifier the tree lacks is a fault of the layout;
    // the handle then reads 0 rather than crash the audio thread.
    static ParamValue resolve(juce::AudioProcessorValueTreeState& tree, const juce::String& id);

    bool isResolved() const noexcept { return param != nullptr; }

    // The plain value, exactly as the tree's own copy reads once the listeners are told.
    float get() const noexcept
    {
        if (param == nullptr)
            return 0.0f;
        const float v = param->convertFrom0to1(param->getValue());
        if (!std::isfinite(v))
            return lastFinite.load(std::memory_order_relaxed);
        lastFinite.store(v, std::memory_order_relaxed);
        return v;
    }
    int32_t rounded() const noexcept { return roundedValue(get()); }
    bool on() const noexcept { return switchedOn(get()); }

private:
    ParamValue(const juce::RangedAudioParameter& p, float fallback) : param(&p), lastFinite(fallback) {}

    const juce::RangedAudioParameter* param = nullptr;
    mutable std::atomic<float> lastFinite { 0.0f }; // an atomic: a handle may be read from two threads
};
} // namespace qzsg
