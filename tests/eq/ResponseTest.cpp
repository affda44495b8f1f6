/*
 * Checks the computed response at 48 kHz without running audio, using the magnitude of the complex
 * value that response returns: first against values known in closed form, then for the steepness
 * of the low cuts.
 */
#include "EqTestUtil.h"
#include "eq/Response.h"

#include <gtest/gtest.h>

namespace
{
using namespace qeq::bandType;

struct Point
{
    const char* name;
    qeq::Band band;
    double gainDb, freqHz;
    double expected; // |H|
};

TEST(Response, KnownValues)
{
    const double g6 = std::pow(10.0, 6.0 / 20.0);
    // Only the last row makes the band's gain and the gain argument differ: -12 dB against 6 dB,
    // and 10^(6/20) = 1.995 must come out. The cut rows pass 6 dB too, which must not move their 0
    // or 1.
    const Point points[] = {
        { "airwindows bell at 0 dB", eqtest::band(bell, 0, 1000, 0, 2), 0, 1000, 1 },
        { "airwindows bell at 0 dB off centre", eqtest::band(bell, 0, 1000, 0, 2), 0, 137, 1 },
        { "precisa bell at 0 dB", eqtest::band(bell, 1, 1000, 0, 2), 0, 1000, 1 },
        { "precisa bell at 0 dB off centre", eqtest::band(bell, 1, 1000, 0, 2), 0, 7000, 1 },
        { "airwindows bell centre", eqtest::band(bell, 0, 1000, 6, 2), 6, 1000, g6 },
        { "precisa bell centre", eqtest::band(bell, 1, 1000, 6, 2), 6, 1000, g6 },
        { "low shelf at DC", eqtest::band(lowShelf, 1, 300, 6, 1), 6, 0, g6 },
        { "high shelf at DC", eqtest::band(highShelf, 1, 300, 6, 1), 6, 0, 1 },
        { "low cut at DC", eqtest::band(lowCut, 1, 300, 6, 1, 2), 6, 0, 0 },
        { "high cut at DC", eqtest::band(highCut, 1, 300, 6, 1, 0), 6, 0, 1 },
        { "the gain argument rules, not the band's", eqtest::band(bell, 0, 1000, -12, 2), 6, 1000, g6 },
    };
    for (const auto& p : points)
        EXPECT_NEAR(std::abs(qeq::response(p.band, p.gainDb, p.freqHz, 48000)), p.expected, 1e-9) << p.name;
}

TEST(Response, CutSlopesFallAtTheirRate)
{
    // Three octaves below a low cut's corner the Butterworth cuts sit near 12, 24 and 48 dB per octave.
    const double perOctave[] = { 12, 24, 48 };
    for (int slope = 0; slope < 3; ++slope)
    {
        const auto b = eqtest::band(lowCut, 1, 1600, 0, 1, slope);
        // 100 and 200 Hz are one octave apart, so the difference in dB is the slope itself; 200 *
        // 8 = 1600 puts the upper one three octaves below the corner.
        const double a = 20 * std::log10(std::abs(qeq::response(b, 0, 100, 48000)));
        const double c = 20 * std::log10(std::abs(qeq::response(b, 0, 200, 48000)));
        EXPECT_NEAR(c - a, perOctave[slope], 0.5) << "slope " << slope;
    }
}
} // namespace
