#pragma once
// The mix page's equaliser display: the shown equaliser's response with its eight band points to drag,
// double-click, scroll and right-click, the other two equalisers faintly, the lanes' live spectra underneath,
// and the analysis message. It polls the processor in update(); it never listens to parameters.
#include "eq/Band.h"
#include "host_editor/EqGraphMath.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class QZDornaProcessor;

namespace qzd
{
class EQGraph : public juce::Component
{
public:
    explicit EQGraph(QZDornaProcessor& p);
    ~EQGraph() override = default;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Refreshes the copies and, when a compared setting changed, the curves; recomputes the spectra; repaints.
    void update();
    int hit(juce::Point<float> pos) const;

    static juce::Colour bandColour(int band);
    static juce::Colour eqColour(int eq);

    int eqIndex = 0;
    juce::String message;

    std::array<qeq::Settings, 3> settings {};
    std::array<bool, 3> eqOn { false, false, false };
    std::array<std::vector<float>, 3> curve;
    std::vector<float> spectrumA, spectrumB;
    bool curvesDirty = true; // every curve, as after a resize
    int dragBand = -1;
    int hoverBand = -1;
    float dragStartFreq = 0.0f, dragStartGain = 0.0f;
    juce::Point<float> dragStartPos;

private:
    juce::RangedAudioParameter* bandParam(int eq, int band, const char* suffix) const;
    void setBand(int band, const char* suffix, float value);
    bool copiesChanged(int e, const qeq::Settings& s, bool on) const;
    void showBandMenu(int band, const juce::MouseEvent& e);
    void menuResult(int eq, int band, int result);
    void paintGrid(juce::Graphics& g, float w, float h);
    void paintSpectrum(juce::Graphics& g, const std::vector<float>& s, juce::Colour c, float w, float h);
    void paintCurve(juce::Graphics& g, int e, float alpha, float thickness, float h);
    void paintPoints(juce::Graphics& g, float w, float h);
    void paintInfo(juce::Graphics& g, float w, float h);
    void paintTexts(juce::Graphics& g, float w, float h);

    QZDornaProcessor& processor;
    eqgraph::HeldSpectrum spectra;
    std::vector<float> ringCopy = std::vector<float>(eqgraph::HeldSpectrum::ringSize); // a lane's ring as read
    // The shown band's on switch as it was at the first press of a click, so a double-click toggles from there.
    int pressedBand = -1;
    bool pressedWasOn = false;
    bool switchOnWhenDragged = false;
    // Only the equaliser whose settings moved is recomputed: a drag edits one equaliser at a time.
    std::array<bool, 3> curveDirty { true, true, true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EQGraph)
};
} // namespace qzd
