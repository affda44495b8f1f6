#pragma once
// The voice filter's response (high-pass and main filter) over the spectrum of the instrument's
// output on a 20 Hz .. 20 kHz axis; the two nodes are dragged, the wheel picks the slope.
#include "sorvel/SorvelProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace qzui
{
class FilterGraph : public juce::Component
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int bins = fftSize / 2;
    static constexpr float floorDb = -120.0f;

    explicit FilterGraph(QZSorvelProcessor& processor);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

    // Takes the latest 4096 samples of a ring of ringSize samples whose next write goes to
    // writePos, and moves the spectrum towards their levels (up at once, down by a quarter).
    void updateSpectrum(const float* ring, int ringSize, juce::uint32 writePos);

    // The drawn response (linear) of the filter settings at f Hz.
    double response(double f) const;
    float xOfFrequency(float f) const;

    juce::Colour accent;
    QZSorvelProcessor& processor;
    juce::dsp::FFT fft { fftOrder };
    std::array<float, fftSize> window {};
    std::vector<float> fftData;
    std::vector<float> spectrum;
    juce::RangedAudioParameter *pCutoff = nullptr, *pReso = nullptr, *pHpCut = nullptr, *pHpReso = nullptr,
                               *pType = nullptr, *pSlope = nullptr, *pOn = nullptr;
    juce::Rectangle<float> plot;
    std::array<juce::Point<float>, 2> node;
    int active = -1;

private:
    int hit(juce::Point<float> p) const;
    void paintGrid(juce::Graphics& g);
    void paintSpectrum(juce::Graphics& g);
    void paintResponse(juce::Graphics& g);
    void paintNodes(juce::Graphics& g);
};
} // namespace qzui
