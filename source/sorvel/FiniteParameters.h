#pragma once
// The parameter types of both processors. A host, a preset or a tree may hand a parameter a
// value that is not finite; the framework's parameters store it as given, and from there it
// would reach the sound, the saved state (whose number writer cannot take it) and the editor's
// controls (a slider and its value re-post a NaN to each other for ever). These keep their last
// finite value instead: a value that is not finite is undone before anyone reads it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <utility>

namespace qzsg
{
// `Notified` is the type the framework's parameter passes to its valueChanged hook, which runs
// inside every setValue, before the caller tells any listener.
template <typename Base, typename Notified>
class KeepsFinite final : public Base
{
public:
    template <typename... Args>
    explicit KeepsFinite(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        lastFinite.store(parameter().getValue(), std::memory_order_relaxed);
    }

protected:
    void valueChanged(Notified) override
    {
        const float v = parameter().getValue();
        if (std::isfinite(v))
            lastFinite.store(v, std::memory_order_relaxed);
        else
            parameter().setValue(lastFinite.load(std::memory_order_relaxed)); // the base's own setValue
    }

private:
    juce::AudioProcessorParameter& parameter() noexcept { return *this; }

    std::atomic<float> lastFinite { 0.0f }; // a host may set values from more than one thread
};

using FiniteFloat = KeepsFinite<juce::AudioParameterFloat, float>;
using FiniteInt = KeepsFinite<juce::AudioParameterInt, int>;
using FiniteBool = KeepsFinite<juce::AudioParameterBool, bool>;
using FiniteChoice = KeepsFinite<juce::AudioParameterChoice, int>;
} // namespace qzsg
