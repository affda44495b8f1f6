#pragma once
// The equaliser graph's arithmetic, apart from its component: the log-frequency and gain axes, band points and
// hit testing, the band's information text, the drawn response curve and the held lane spectra.
#include "eq/Band.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qzd::eqgraph
{
constexpr double ln1000 = 6.907755278982137;

double xOfFreq(double f, double w);
// Where the pointer sets a frequency directly: the exponent is capped at 1 and any x < 0 gives 20 Hz.
double freqAtPointer(double x, double w);
double yOfGain(double g, double h);
double gainOfY(double y, double h);

bool isCut(int type);
juce::Point<float> bandPoint(const qeq::Band& b, float w, float h);
// The band whose point lies within 12 pixels, the higher-numbered one where points overlap; -1 for none.
int hit(const qeq::Settings& s, juce::Point<float> pos, float w, float h);

// "3  CAMPANA  1.20 kHz  +3.5 dB  Q 0.71"; typeName is empty for a type outside 0..4.
juce::String infoText(int band, const qeq::Band& b, const juce::String& typeName);

// One value per 2 pixels of width (w / 2 + 1 points): the product of the active bands' responses in dB plus
// the output gain, evaluated no higher than 0.49 of the rate.
void computeCurve(const qeq::Settings& s, int w, double sampleRate, std::vector<float>& curve);

// A lane's held spectrum from the newest 4096 samples of an 8192-sample ring: 2048 dB values, each falling by
// at most 1.2 dB per update. Buffers and window are made once.
class HeldSpectrum
{
public:
    static constexpr int ringSize = 8192;
    static constexpr int size = 4096;
    static constexpr int held = size / 2;

    HeldSpectrum();
    void update(const float* ring, int writePos, std::vector<float>& spectrum);
    static void reset(std::vector<float>& spectrum);

private:
    juce::dsp::FFT fft { 12 };
    std::vector<float> window;
    std::vector<float> data;
};

// The spectrum's level in dB under pixel x of a graph w pixels wide.
float spectrumDbAt(const std::vector<float>& spectrum, double x, double w, double sampleRate);
} // namespace qzd::eqgraph
