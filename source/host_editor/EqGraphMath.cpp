/*
 * Maps frequencies and gains to pixels and back, samples the equaliser's response for drawing, and
 * keeps a slowly falling spectrum. Points, pointer, curve and spectrum share one logarithmic axis,
 * 20 Hz at x = 0 and 20 kHz at x = w, so they line up. The held levels live in the caller's
 * vector, which must come back on each update for the fall to work.
 */
#include "host_editor/EqGraphMath.h"

#include "eq/Response.h"
#include "host/HostParameters.h"
#include "host_editor/ProposalWriting.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qzd::eqgraph
{
double xOfFreq(double f, double w) { return w * std::log(f / 20.0) / ln1000; }

double freqAtPointer(double x, double w)
{
    if (x < 0.0)
        return 20.0;
    return 20.0 * std::pow(1000.0, std::min(1.0, x / std::max(w, 1.0)));
}

// 0 dB sits at mid-height and +24 and -24 dB lie 14 pixels from the edges: with h = 300, +12 dB
// gives 150 - 136 * 0.5 = 82.
double yOfGain(double g, double h) { return h / 2.0 - (h / 2.0 - 14.0) * g / 24.0; }

// The inverse of yOfGain, without a clamp: with h = 300, y = 0 gives about 26.5 dB, beyond the +24
// dB mark.
double gainOfY(double y, double h) { return 24.0 * (h / 2.0 - y) / (h / 2.0 - 14.0); }

bool isCut(int type) { return type == qeq::bandType::lowCut || type == qeq::bandType::highCut; }

juce::Point<float> bandPoint(const qeq::Band& b, float w, float h)
{
    // A cut's point ignores b.gain and stays at -3 dB, so hit() finds it there too.
    const double y = isCut(b.type) ? yOfGain(-3.0, h) : yOfGain(b.gain, h);
    return { (float) xOfFreq(b.freq, w), (float) y };
}

int hit(const qeq::Settings& s, juce::Point<float> pos, float w, float h)
{
    // Counting down lets the higher band win an overlap. Bands that are off can be hit as well.
    for (int b = 7; b >= 0; --b)
    {
        const auto p = bandPoint(s.bands[b], w, h);
        if (std::hypotf(pos.x - p.x, pos.y - p.y) < 12.0f)
            return b;
    }
    return -1;
}

juce::String infoText(int band, const qeq::Band& b, const juce::String& typeName)
{
    const auto freq = hostValueText(HostText::frequency, b.freq);
    auto text = juce::String(band + 1) + "  " + typeName + "  " + freq;
    if (b.type >= 0 && b.type <= 2)
        text << "  " << (b.gain > 0.0f ? "+" : "") << juce::String(b.gain, 1) << " dB  Q " << juce::String(b.q, 2);
    return text;
}

void computeCurve(const qeq::Settings& s, int w, double sampleRate, std::vector<float>& curve)
{
    const double sr = usableSampleRate(sampleRate);
    const int n = std::max(1, w / 2) + 1;
    curve.resize((size_t) n);
    for (int j = 0; j < n; ++j)
    {
        // Point j stands at pixel 2j: with w = 600, j = 150 gives 20 * 1000^0.5, about 632 Hz.
        const double f = std::min(0.49 * sr, 20.0 * std::pow(1000.0, std::min(1.0, 2.0 * j / std::max(w, 1))));
        std::complex<double> H(1.0, 0.0);
        for (const auto& b : s.bands)
            if (b.on)
                H *= qeq::response(b, b.gain, f, sr);
        // The 1e-12 keeps the logarithm finite when the response is zero; such a point lands near
        // -240 dB plus the output gain.
        const double db = 20.0 * std::log10(std::abs(H) + 1e-12) + s.out;
        curve[(size_t) j] = std::isfinite(db) ? (float) db : -240.0f;
    }
}

HeldSpectrum::HeldSpectrum() : window((size_t) size), data((size_t) (2 * size), 0.0f)
{
    // A Hann window, zero at both ends, so the cut edges of the block don't smear across the bins.
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / (size - 1)));
}

void HeldSpectrum::reset(std::vector<float>& spectrum) { spectrum.assign((size_t) held, -120.0f); }

void HeldSpectrum::update(const float* ring, int writePos, std::vector<float>& spectrum)
{
    if (ring == nullptr)
        return;
    if (spectrum.size() != (size_t) held)
        reset(spectrum);
    // The double modulo brings a negative position into the ring as well.
    const int p = ((writePos % ringSize) + ringSize) % ringSize;
    // The newest block starts 4096 behind the write position, which is the same slot as 4096
    // ahead: p = 1000 reads 5096 to 8191, then 0 to 999.
    const int start = (p + size) % ringSize;
    for (int i = 0; i < size; ++i)
    {
        const float x = ring[(start + i) % ringSize];
        // The audio thread's output may hold a sample that is not a number; one of them would blank the display.
        data[(size_t) i] = std::isfinite(x) ? x * window[(size_t) i] : 0.0f;
    }
    std::fill(data.begin() + size, data.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform(data.data(), false);
    for (int k = 0; k < held; ++k)
    {
        // A full-scale sine peaks at 4096 / 2 * 0.5 = 1024 through this window, so it reads about
        // 0 dB. The 1e-7 puts silence at -140 dB.
        const float value = 20.0f * std::log10(data[(size_t) k] / 1024.0f + 1e-7f);
        auto& s = spectrum[(size_t) k];
        // Rises show at once and falls are limited: a held -20 dB with a new -60 dB becomes -21.2
        // dB.
        s = std::isfinite(value) ? std::max(s - 1.2f, value) : s - 1.2f;
        s = std::max(s, -240.0f);
    }
}

float spectrumDbAt(const std::vector<float>& spectrum, double x, double w, double sampleRate)
{
    if (spectrum.size() < (size_t) HeldSpectrum::held)
        return -120.0f;
    const double f = 20.0 * std::pow(1000.0, std::min(1.0, x / std::max(w, 1.0)));
    const double q = f * HeldSpectrum::size / usableSampleRate(sampleRate);
    // Stopping at held - 2 keeps bin k + 1 inside the vector. At 48 kHz, 1000 Hz gives q = 85.33:
    // two thirds of bin 85 and one third of bin 86.
    const int k = juce::jlimit(0, HeldSpectrum::held - 2, (int) q);
    const double u = juce::jlimit(0.0, 1.0, q - k);
    return (float) ((1.0 - u) * spectrum[(size_t) k] + u * spectrum[(size_t) k + 1]);
}
} // namespace qzd::eqgraph
