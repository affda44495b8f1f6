#pragma once
// The waveform of one sample of the edited slot, with the slot's IN/OUT points, fades, loop
// region, slices and the voices' play positions; drags set the points, the wheel zooms.
#include "sorvel/SorvelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace qzui
{
class WaveView : public juce::Component
{
public:
    explicit WaveView(QZSorvelProcessor& processor);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // Looks up the slot's six parameters by prefix ("a" or "b").
    void bindSlot(int newSlot);
    void setView(float start, float end);
    void invalidatePeaks() { peaksSample = nullptr; }
    // Called on every tick: repaints the whole view when what it draws has changed, and only the
    // play positions' columns when they alone have moved.
    void follow();

    float xOf(float fraction) const;
    float fractionAt(float x) const;
    // The fade lengths as fractions of the shown sample.
    float fadeFraction(float seconds) const;

    int slot = 0;
    // Held by shared pointer: the slot's map may be replaced while the view still shows it.
    sg::SamplePtr sample;
    juce::Colour colour;
    float viewStart = 0.0f, viewEnd = 1.0f;
    QZSorvelProcessor& proc;
    juce::RangedAudioParameter *pStart = nullptr, *pEnd = nullptr, *pFin = nullptr, *pFout = nullptr,
                               *pLoop = nullptr, *pMode = nullptr;
    juce::RangedAudioParameter* pSlices = nullptr;
    juce::RangedAudioParameter* dragParam = nullptr;
    int dragMode = 0;
    juce::Rectangle<float> area;
    float dragX = 0.0f, dragViewStart = 0.0f;
    std::vector<std::pair<float, float>> peaks;
    const sg::Sample* peaksSample = nullptr; // compared only
    float peaksView[2] { -1.0f, -1.0f };

private:
    // A voice's play position as drawn: its x and its opacity.
    struct Mark
    {
        float x = 0.0f, opacity = 0.0f;
        bool operator==(const Mark& o) const { return x == o.x && opacity == o.opacity; }
    };
    using Marks = std::vector<Mark>;
    // Everything but the play positions that the picture depends on, apart from the theme.
    struct Still
    {
        const sg::Sample* sample = nullptr;
        float view[2] {}, values[7] {};
        juce::uint32 colour = 0;
        int width = 0, height = 0;
        bool operator==(const Still& o) const;
    };
    Still still() const;
    juce::Rectangle<float> plotArea() const;
    void collectMarks(Marks& into) const;
    juce::Rectangle<int> markBounds(const Mark& m) const;

    Still followedStill;
    Marks followedMarks, nowMarks;
    bool followedOnce = false;

    void rebuildPeaks(int columns);
    void paintMarkers(juce::Graphics& g, float start, float end);
    void paintVoices(juce::Graphics& g);
};
} // namespace qzui
