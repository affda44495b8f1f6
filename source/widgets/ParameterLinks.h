#pragma once
// Controls bound to parameters as the framework's attachments bind them, with one difference:
// a value that is not finite never reaches a control. A host may announce a NaN for a
// parameter (the parameters themselves keep their last finite value); a slider handed one
// re-posts it to its own value for ever and the message thread never rests. Such an
// announcement shows the parameter's own value instead.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace qzui
{
// An attachment whose callback only ever sees finite plain values.
std::unique_ptr<juce::ParameterAttachment> finiteAttachment(juce::RangedAudioParameter& parameter,
                                                            std::function<void(float)> onPlainValue);

// A slider that shows and sets the parameter, in the parameter's own range, texts and default.
class SliderLink final : private juce::Slider::Listener
{
public:
    SliderLink(juce::RangedAudioParameter& parameter, juce::Slider& slider);
    SliderLink(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, juce::Slider& slider);
    ~SliderLink() override;

private:
    void show(float plain);
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;

    juce::Slider& slider;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool showing = false;
};

// A combo box whose items are the parameter's values in order.
class ComboLink final : private juce::ComboBox::Listener
{
public:
    ComboLink(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, juce::ComboBox& box);
    ~ComboLink() override;

private:
    void show(float plain);
    void comboBoxChanged(juce::ComboBox*) override;

    juce::ComboBox& box;
    juce::RangedAudioParameter& parameter;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool showing = false;
};
} // namespace qzui
