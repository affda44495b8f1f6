#pragma once
// A host parameter that holds no value of its own and mirrors one parameter of the built-in
// instrument, so anything looking at the host's parameters also sees the instrument's.
// ForwardGuard marks a thread that is passing a change on, so the change never echoes back.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzd
{
class ForwardGuard
{
public:
    ForwardGuard() noexcept : saved(active()) { active() = true; }
    ~ForwardGuard() { active() = saved; }

    // The calling thread's flag: set while a guard lives on this thread.
    static bool& active() noexcept;

    ForwardGuard(const ForwardGuard&) = delete;
    ForwardGuard& operator=(const ForwardGuard&) = delete;

private:
    bool saved;
};

class ForwardParam : public juce::HostedAudioProcessorParameter
{
public:
    ForwardParam(juce::AudioProcessorParameter& target, const juce::String& id, const juce::String& prefix);
    ~ForwardParam() override;

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;
    Category getCategory() const override;
    juce::String getCurrentValueAsText() const override;
    juce::StringArray getAllValueStrings() const override;
    juce::String getParameterID() const override;

    // The instrument's parameter; the instrument is destroyed before the mirrors, so nothing
    // touches it while the host is being destroyed.
    juce::AudioProcessorParameter* const target;
    const juce::String id;
    const juce::String prefix;

private:
    JUCE_DECLARE_NON_COPYABLE(ForwardParam)
};

// The mirrors' identifiers for an instrument's parameters, in order: "sv_" + the identifier,
// "sv_#" + the index for a parameter without one, and "_" + the index on a repeated identifier.
juce::StringArray forwardIds(const juce::Array<juce::AudioProcessorParameter*>& params);
} // namespace qzd
