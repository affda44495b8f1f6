#pragma once
// The generator screen: the notes the engine started recently and those scheduled just ahead,
// against beats and bars and octaves; paints only.
#include "sorvel/SorvelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GeneratorView : public juce::Component
{
public:
    explicit GeneratorView(QZSorvelProcessor& processor);
    void paint(juce::Graphics& g) override;

private:
    void paintAxes(juce::Graphics& g, float beat, float pw, float ph);
    void paintEvents(juce::Graphics& g, float beat, float pw, float ph);
    void paintLegend(juce::Graphics& g);
    QZSorvelProcessor& processor;
};
