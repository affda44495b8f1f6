// The engine's measured impulse response against the drawn response: the check that catches a wrong coefficient,
// a missing section or a band that the graph shows differently from how it sounds.
#include "EqTestUtil.h"
#include "eq/Response.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <complex>

namespace
{
using qeq::bandType::bell;
using qeq::bandType::highCut;
using qeq::bandType::highShelf;
using qeq::bandType::lowCut;
using qeq::bandType::lowShelf;

constexpr int fftOrder = 16;
constexpr int fftSize = 1 << fftOrder;
constexpr float impulseHeight = 1e-4f; // small enough that the AIRWINDOWS level dependence stays negligible

struct Case
{
    const char* name;
    double sampleRate;
    qeq::Band band;
    float drive = qeq::Settings {}.drive; // the AIRWINDOWS bell without drive runs a kernel of its own
};

qeq::Band cutWithDynamicsSet(int type, float freq, int slope)
{
    auto b = eqtest::band(type, 1, freq, 12.0f, 6.0f, slope);
    b.dyn = true; // cuts ignore gain, Q and the detector alike
    b.thr = -60.0f;
    b.range = -12.0f;
    return b;
}

std::vector<Case> cases()
{
    return {
        { "airwindows bell boost", 48000, eqtest::band(bell, 0, 1000, 9, 1) },
        { "airwindows bell narrow cut", 48000, eqtest::band(bell, 0, 120, -12, 4) },
        { "airwindows bell wide high", 44100, eqtest::band(bell, 0, 9000, 6, 0.5f) },
        { "airwindows bell boost without drive", 48000, eqtest::band(bell, 0, 1000, 9, 1), 0.0f },
        { "airwindows bell narrow cut without drive", 44100, eqtest::band(bell, 0, 120, -12, 4), 0.0f },
        { "precisa bell boost", 48000, eqtest::band(bell, 1, 1000, 9, 1) },
        { "precisa bell narrow cut", 48000, eqtest::band(bell, 1, 120, -12, 4) },
        { "precisa bell wide high", 44100, eqtest::band(bell, 1, 9000, 6, 0.5f) },
        { "low shelf airwindows", 48000, eqtest::band(lowShelf, 0, 200, 8, 0.71f) },
        { "low shelf precisa", 48000, eqtest::band(lowShelf, 1, 200, -8, 3) },
        { "high shelf airwindows", 48000, eqtest::band(highShelf, 0, 6000, -10, 2) },
        { "high shelf precisa", 44100, eqtest::band(highShelf, 1, 3000, 5, 0.3f) },
        { "low cut 12", 48000, cutWithDynamicsSet(lowCut, 80, 0) },
        { "low cut 24", 48000, cutWithDynamicsSet(lowCut, 80, 1) },
        { "low cut 48", 48000, cutWithDynamicsSet(lowCut, 300, 2) },
        { "high cut 12", 48000, cutWithDynamicsSet(highCut, 10000, 0) },
        { "high cut 24", 48000, cutWithDynamicsSet(highCut, 10000, 1) },
        { "high cut 48", 44100, cutWithDynamicsSet(highCut, 2000, 2) },
    };
}

// Lets the band fade in completely, then records the response to one small impulse on both channels.
void measureImpulse(const Case& c, std::vector<float>& left, std::vector<float>& right)
{
    qeq::Engine engine;
    engine.prepare(c.sampleRate);
    auto s = eqtest::withBand(c.band, 3);
    s.drive = c.drive;

    std::vector<float> settleL((size_t) c.sampleRate, 0.0f), settleR = settleL;
    eqtest::processInBlocks(engine, settleL, &settleR, s);

    left.assign(fftSize * 2, 0.0f);
    right.assign(fftSize * 2, 0.0f);
    left[0] = right[0] = impulseHeight;
    std::vector<float> l(left.begin(), left.begin() + fftSize), r(right.begin(), right.begin() + fftSize);
    eqtest::processInBlocks(engine, l, &r, s);
    std::copy(l.begin(), l.end(), left.begin());
    std::copy(r.begin(), r.end(), right.begin());
}

TEST(EngineConsistency, MeasuredResponseMatchesDrawnResponse)
{
    juce::dsp::FFT fft(fftOrder);
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.name);
        std::vector<float> left, right;
        measureImpulse(c, left, right);
        fft.performRealOnlyForwardTransform(left.data());
        fft.performRealOnlyForwardTransform(right.data());

        double worst = 0.0;
        for (int k = 1; k < fftSize / 2; ++k)
        {
            const double f = k * c.sampleRate / fftSize;
            if (f < 20.0 || f > 0.45 * c.sampleRate)
                continue;
            const auto expected = qeq::response(c.band, c.band.gain, f, c.sampleRate);
            const std::complex<double> measuredL(left[(size_t) 2 * k] / impulseHeight,
                                                 left[(size_t) 2 * k + 1] / impulseHeight);
            const std::complex<double> measuredR(right[(size_t) 2 * k] / impulseHeight,
                                                 right[(size_t) 2 * k + 1] / impulseHeight);
            // juce's forward transform uses e^(-j w n), the same sign as the response's z^-1.
            const double allowed = 2e-3 * std::abs(expected) + 1e-5;
            const double error = std::max(std::abs(measuredL - expected), std::abs(measuredR - expected));
            worst = std::max(worst, error / allowed);
            if (error > allowed)
            {
                ADD_FAILURE() << "at " << f << " Hz: measured " << measuredL << " drawn " << expected;
                break;
            }
        }
        EXPECT_LE(worst, 1.0);
    }
}

// The graph draws a band as designed even where the engine limits it; the engine keeps 10 Hz as its lowest centre.
TEST(EngineConsistency, EngineLimitsFrequencyTheGraphDoesNot)
{
    const auto low = eqtest::band(bell, 0, 5, 12, 1);
    auto limited = low;
    limited.freq = 10;
    EXPECT_GT(std::abs(std::abs(qeq::response(low, 12, 5, 48000)) - std::abs(qeq::response(limited, 12, 5, 48000))),
              0.1);

    qeq::Engine engine;
    engine.prepare(48000);
    std::vector<float> x(64, 0.0f);
    engine.process(x.data(), nullptr, 64, eqtest::withBand(low));
    EXPECT_DOUBLE_EQ(engine.bands[0].freq, 10.0);
}
} // namespace
