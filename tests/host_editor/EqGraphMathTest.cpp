/*
 * Checks the arithmetic behind the equaliser graph without opening a window: axis mappings and
 * their inverses, hit testing, the information text, the response curve and the held spectrum. The
 * tests pass plain settings and a fixed size of 1380 by 308 to the graph functions and compare the
 * results with values worked out here. The spectrum carries its levels from one update to the
 * next, so its test feeds one object a loud signal and then a quiet one.
 */
#include "host_editor/EqGraphMath.h"

#include "eq/Response.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace g = qzd::eqgraph;
constexpr float W = 1380.0f, H = 308.0f;

qeq::Band bell(float freq, float gain, float q)
{
    qeq::Band b;
    b.on = true;
    b.type = qeq::bandType::bell;
    b.freq = freq;
    b.gain = gain;
    b.q = q;
    return b;
}

// The frequency axis is logarithmic over three decades, so half the width is 20 * sqrt(1000),
// about 632 Hz. Gain takes 140 pixels on each side of the centre line: +24 dB lies at y = 14 and
// -24 dB at y = 294. Pointers outside the graph clamp to the end frequencies.
TEST(EqGraphMath, AxesSpanTwentyHertzToTwentyKilohertzAndPlusMinus24Db)
{
    EXPECT_NEAR(g::xOfFreq(20.0, W), 0.0, 1e-9);
    EXPECT_NEAR(g::xOfFreq(20000.0, W), W, 1e-9);
    EXPECT_EQ(g::freqAtPointer(-50.0, W), 20.0);
    EXPECT_NEAR(g::freqAtPointer(W + 300.0, W), 20000.0, 1e-9);
    EXPECT_NEAR(g::freqAtPointer(W / 2.0, W), 20.0 * std::sqrt(1000.0), 1e-9);
    EXPECT_NEAR(g::yOfGain(0.0, H), H / 2.0, 1e-9);
    EXPECT_NEAR(g::yOfGain(24.0, H), 14.0, 1e-9);
    EXPECT_NEAR(g::yOfGain(-24.0, H), H - 14.0, 1e-9);
    for (double gain : { -24.0, -3.5, 0.0, 12.0 })
        EXPECT_NEAR(g::gainOfY(g::yOfGain(gain, H), H), gain, 1e-9);
}

TEST(EqGraphMath, HitFindsTheHigherBandWhereVisiblePointsOverlap)
{
    qeq::Settings s;
    for (int b = 0; b < 8; ++b)
        s.bands[b] = bell(100.0f * (b + 1), 0.0f, 1.0f);
    s.bands[2] = bell(1200.0f, 3.5f, 0.71f);
    // Both bands now sit at about (817.9, 133.6). The hit reaches at least 11 pixels from the
    // point and less than 12.5.
    s.bands[5] = s.bands[2];
    const auto p = g::bandPoint(s.bands[2], W, H);
    EXPECT_EQ(g::hit(s, p, W, H), 5);
    EXPECT_EQ(g::hit(s, p + juce::Point<float>(11.0f, 0.0f), W, H), 5);
    EXPECT_EQ(g::hit(s, p + juce::Point<float>(0.0f, 12.5f), W, H), -1);

    // A cut sits on the -3 dB row whatever its gain.
    s.bands[7].type = qeq::bandType::lowCut;
    s.bands[7].gain = 20.0f;
    EXPECT_NEAR(g::bandPoint(s.bands[7], W, H).y, (float) g::yOfGain(-3.0, H), 1e-4f);
}

TEST(EqGraphMath, InformationTextFollowsTheBand)
{
    // 9999.99 Hz is the edge case: it must read 10.0 kHz, with the single decimal of the values
    // from 10 kHz up, not 10.00 kHz.
    const struct
    {
        qeq::Band band;
        const char* name;
        const char* text;
    } cases[] = {
        { bell(1200.0f, 3.5f, 0.71f), "CAMPANA", "3  CAMPANA  1.20 kHz  +3.5 dB  Q 0.71" },
        { bell(12345.0f, -6.0f, 2.0f), "CAMPANA", "3  CAMPANA  12.3 kHz  -6.0 dB  Q 2.00" },
        { bell(9999.99f, 0.0f, 1.0f), "CAMPANA", "3  CAMPANA  10.0 kHz  0.0 dB  Q 1.00" },
        { bell(440.4f, 0.0f, 1.0f), "CAMPANA", "3  CAMPANA  440 Hz  0.0 dB  Q 1.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(g::infoText(2, c.band, c.name), c.text);
    auto cut = bell(80.0f, 5.0f, 1.0f);
    cut.type = qeq::bandType::lowCut;
    EXPECT_EQ(g::infoText(0, cut, "TAGLIO BASSI"), "1  TAGLIO BASSI  80 Hz");
}

TEST(EqGraphMath, CurveIsTheProductOfTheActiveBandsResponses)
{
    qeq::Settings s;
    s.bands[0] = bell(200.0f, -6.0f, 1.4f);
    s.bands[3] = bell(3000.0f, 9.0f, 0.7f);
    s.bands[4] = bell(8000.0f, 12.0f, 2.0f);
    s.bands[4].on = false;
    s.bands[6].on = true;
    s.bands[6].type = qeq::bandType::highCut;
    s.bands[6].freq = 12000.0f;
    s.out = 1.5f;
    std::vector<float> curve;
    g::computeCurve(s, 1380, 48000.0, curve);
    ASSERT_EQ(curve.size(), 691u);
    // The curve has a point every two pixels, 1380 / 2 + 1 = 691. Steps of 23 also reach the last
    // one, because 690 is 30 * 23.
    for (size_t j = 0; j < curve.size(); j += 23)
    {
        const double f = std::min(0.49 * 48000.0, 20.0 * std::pow(1000.0, std::min(1.0, 2.0 * (double) j / 1380.0)));
        const auto h = qeq::response(s.bands[0], s.bands[0].gain, f, 48000.0)
                       * qeq::response(s.bands[3], s.bands[3].gain, f, 48000.0)
                       * qeq::response(s.bands[6], s.bands[6].gain, f, 48000.0);
        EXPECT_NEAR(curve[j], 20.0 * std::log10(std::abs(h) + 1e-12) + 1.5, 1e-3) << f;
    }

    qeq::Settings none;
    none.out = -2.0f;
    g::computeCurve(none, 1380, 0.0, curve); // a rate of 0 draws as the priming rate
    for (float v : curve)
        ASSERT_NEAR(v, -2.0f, 1e-5f);
}

TEST(EqGraphMath, HeldSpectrumReadsASineNearZeroDbAndFallsSlowly)
{
    std::vector<float> ring(8192), spectrum;
    const int bin = 100;
    // Exactly 100 cycles fit in 4096 samples, so the tone falls on the centre of bin 100 (1171.875
    // Hz at 48 kHz) and runs on without a jump where the ring wraps.
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = (float) std::sin(2.0 * juce::MathConstants<double>::pi * bin * (double) i / 4096.0);
    g::HeldSpectrum held;
    held.update(ring.data(), 0, spectrum);
    ASSERT_EQ(spectrum.size(), 2048u);
    EXPECT_NEAR(spectrum[bin], 0.0f, 0.2f) << "a full-scale sine reads about 0 dB";
    EXPECT_NEAR(g::spectrumDbAt(spectrum, g::xOfFreq(bin * 48000.0 / 4096.0, W), W, 48000.0), spectrum[bin], 0.5f);

    std::vector<float> quiet(8192, 0.0f);
    quiet[100] = std::nanf(""); // a broken sample neither blanks nor freezes the display
    const float before = spectrum[bin];
    for (int i = 0; i < 10; ++i)
        held.update(quiet.data(), 4000, spectrum);
    // Ten updates lose 12 dB, which is 1.2 dB for each update.
    EXPECT_NEAR(spectrum[bin], before - 12.0f, 1e-3f);
    for (float v : spectrum)
        ASSERT_TRUE(std::isfinite(v));
}
} // namespace
