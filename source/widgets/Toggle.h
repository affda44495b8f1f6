#pragma once
// A switch for a two-state parameter (bool, or a choice between its first two values), drawn
// as a captioned pill or, without caption, as a round LED.
#include <juce_audio_processors/juce_audio_processors.h>

#include "widgets/LearnLink.h"

namespace qzui
{
class Toggle : public juce::Component
{
public:
    // An empty off caption reads "SPENTO"; an empty on caption draws the LED form.
    Toggle(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID,
           const juce::String& labelOn, const juce::String& labelOff);
    ~Toggle() override;

    LearnLink link;
    bool blink = false;
    juce::Colour accent;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::String labelOn, labelOff;
    bool state = false; // mirror of the parameter: its value is above 0.5

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;

private:
    void paintPill(juce::Graphics&);
    void paintLed(juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE(Toggle)
};

// Writes one value to an attached parameter as one complete gesture (begin, set, end), even
// when the value does not change.
void setAsOneGesture(juce::ParameterAttachment& attachment, float plainValue);
} // namespace qzui
