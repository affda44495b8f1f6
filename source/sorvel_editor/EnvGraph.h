#pragma once
// The amplitude envelope drawn on a time axis that grows logarithmically with each stage's time;
// the nodes A, D, S and R are dragged to set the times and the sustain level.
#include "sorvel/SorvelProcessor.h"
#include "sorvel_editor/ParamAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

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
    // Called on every tick: repaints the whole graph when its settings changed, else only where
    // the voices' dots moved and, when their number changed, the voice count.
    void follow();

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
    // The voices as drawn: their dots, and how many voices sound (dots that cannot be placed count).
    struct Dot
    {
        int voice = 0;
        juce::Point<float> at;
        bool operator==(const Dot& o) const { return voice == o.voice && at == o.at; }
    };
    struct Voices
    {
        std::vector<Dot> dots; // in voice order
        int count = 0;
        bool operator==(const Voices& o) const { return dots == o.dots && count == o.count; }
    };
    // Everything but the voices that the picture depends on, apart from the theme.
    using Still = qzse::GraphStill<4>;
    Still still() const;
    void collectVoices(Voices& into) const;
    juce::Rectangle<int> voiceCountArea() const;
    static juce::Rectangle<int> dotBounds(juce::Point<float> dot);

    Still followedStill;
    Voices followedVoices, nowVoices;
    bool followedOnce = false;

    void layout();
    int hit(juce::Point<float> p) const;
    void gestures(bool begin);
};
} // namespace qzui
