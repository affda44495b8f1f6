#pragma once
// The voice filter's response (high-pass and main filter) over the spectrum of the instrument's
// output on a 20 Hz .. 20 kHz axis; the two nodes are dragged, the wheel picks the slope.
#include "sorvel/SorvelProcessor.h"
#include "sorvel_editor/ParamAccess.h"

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

    // Called on every tick: repaints only when the settings or the drawn spectrum have changed.
    void follow();

    // The drawn response (linear) of the filter settings at f Hz.
    double response(double f) const;
    float xOfFrequency(float f) const;

    juce::Colour accent;
    QZSorvelProcessor& processor;
    juce::dsp::FFT fft { fftOrder };
    std::array<float, fftSize> window {};
    std::vector<float> fftData;
    std::vector<float> spectrum;
    std::vector<float> inputDb; // the levels of the last 4096 samples taken, per bin
    juce::RangedAudioParameter *pCutoff = nullptr, *pReso = nullptr, *pHpCut = nullptr, *pHpReso = nullptr,
                               *pType = nullptr, *pSlope = nullptr, *pOn = nullptr;
    juce::Rectangle<float> plot;
    std::array<juce::Point<float>, 2> node;
    int active = -1;

private:
    // Everything the picture depends on, apart from the theme: the settings, the drawn spectrum.
    struct Shown
    {
        qzse::GraphStill<7> still;
        double rate = 0.0;
        std::vector<float> spectrumY;
        bool operator==(const Shown& o) const;
    };
    void collectShown(Shown& into) const;
    // The spectrum line's heights, one per two pixels across the plot.
    void spectrumHeights(std::vector<float>& into, juce::Rectangle<float> area) const;
    juce::Rectangle<float> plotArea() const;
    // The columns (two pixels apart from the plot's left) that painting within the clip needs.
    juce::Range<int> columnsInClip(const juce::Graphics& g, int count) const;
    bool haveInput = false;
    juce::uint32 inputWritePos = 0;
    Shown followed, now;
    bool followedOnce = false;
    std::vector<float> drawnHeights;

    int hit(juce::Point<float> p) const;
    void paintGrid(juce::Graphics& g);
    void paintSpectrum(juce::Graphics& g);
    void paintResponse(juce::Graphics& g);
    void paintNodes(juce::Graphics& g);
};
} // namespace qzui
