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
    // Called on every tick of its page: repaints when the beat or the events moved on.
    void follow();

private:
    void paintAxes(juce::Graphics& g, float beat, float pw, float ph);
    void paintEvents(juce::Graphics& g, float beat, float pw, float ph);
    void paintLegend(juce::Graphics& g);
    QZSorvelProcessor& processor;
    float followedBeat = 0.0f;
    juce::uint32 followedEvents = 0;
    int followedWidth = -1, followedHeight = -1;
};
