#pragma once
// The amplitude envelope drawn on a time axis that grows logarithmically with each stage's time;
// the nodes A, D, S and R are dragged to set the times and the sustain level.
#include "sorvel/SorvelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qzui
{
class EnvGraph : public juce::Component
{
public:
    explicit EnvGraph(QZSorvelProcessor& processor);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    static juce::String txt(float seconds);
    // Width of a stage of t seconds on a plot of width W.
    static float segmentWidth(float t, float plotWidth);
    // Seconds for a horizontal distance (the inverse of segmentWidth without its minimum).
    static float timeForWidth(float dx, float plotWidth);

    juce::Colour accent;
    QZSorvelProcessor& processor;
    juce::RangedAudioParameter *pA = nullptr, *pD = nullptr, *pS = nullptr, *pR = nullptr;
    juce::Rectangle<float> plot;
    juce::Point<float> origin;
    std::array<juce::Point<float>, 4> node;
    int active = -1;

private:
    void layout();
    int hit(juce::Point<float> p) const;
    void gestures(bool begin);
};
} // namespace qzui
