#pragma once
// The kit's rotary control for one parameter: the painted dial, a caption and the value text,
// an accent colour and an optional MIDI-learn link.
#include <juce_audio_processors/juce_audio_processors.h>

#include "widgets/KeptPicture.h"
#include "widgets/LearnLink.h"
#include "widgets/ParameterLinks.h"

namespace qzui
{
// A slider that hands a Ctrl or right-button press to the learn menu instead of moving.
class LearnSlider : public juce::Slider
{
public:
    ~LearnSlider() override;

    std::function<void()> onLearnMenu;
    bool menuClick = false; // the held press opened the menu: its drag and release are not ours

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    // A second quick menu press must not reach the slider's double-click reset either.
    void mouseDoubleClick(const juce::MouseEvent&) override;
};

class Knob : public juce::Component
{
public:
    enum class Style : int { standard = 0, compact = 1 };

    Knob(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID,
         const juce::String& label, Style style, int size);
    ~Knob() override;

    // The caption colour, and the dial's daub colour and pattern seed.
    void setAccent(juce::Colour colour, int seed);

    LearnLink link;
    bool blink = false;
    juce::Colour accent;
    LearnSlider slider;
    std::unique_ptr<SliderLink> attachment;
    juce::String label;
    Style style;
    int size;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

private:
    void paintStandard(juce::Graphics&, float alpha, const juce::String& value);
    void paintCompact(juce::Graphics&, float alpha, const juce::String& value);

    KeptPicture texts; // the caption and value text as last painted

    JUCE_DECLARE_NON_COPYABLE(Knob)
};
} // namespace qzui
