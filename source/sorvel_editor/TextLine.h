#pragma once
// One line (at most two) of text on the instrument's editor; takes no clicks.
#include <juce_gui_basics/juce_gui_basics.h>

class TextLine : public juce::Component
{
public:
    TextLine(juce::String textToShow, juce::Colour textColour, float textSize, bool isBold);
    void paint(juce::Graphics& g) override;

    juce::String text;
    juce::Colour colour;
    float size = 10.0f;
    bool bold = false;
};
