#pragma once
// A row of equal segments that picks one value of a choice parameter.
#include <juce_audio_processors/juce_audio_processors.h>

#include "widgets/LearnLink.h"

namespace qzui
{
class Segmented : public juce::Component
{
public:
    Segmented(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID,
              juce::StringArray labels, float fontSize);
    ~Segmented() override;

    LearnLink link;
    bool blink = false;
    juce::Colour accent;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::StringArray labels;
    float fontSize;
    int index = 0; // mirror of the parameter, rounded to the nearest segment

    // The segment a press at x selects on a switch `width` pixels wide.
    int segmentAt(int x, int width) const;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE(Segmented)
};
} // namespace qzui
