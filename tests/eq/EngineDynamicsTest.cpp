// Dynamic bands against the detector's own arithmetic: a tone in quadrature on the two channels gives the detector
// a ripple-free mean square, so its level is known in closed form at every moment.
#include "EqTestUtil.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sr = 48000;
constexpr double toneHz = 1000, amplitude = 0.1;
const double toneLevelDb = 10 * std::log10(amplitude * amplitude / 2); // mean square in the band, -23.01 dB

double expectedChange(double levelAboveThr, double range)
{
    double over = 0;
    if (levelAboveThr > 3)
        over = levelAboveThr;
    else if (levelAboveThr > -3)
        over = (levelAboveThr + 3) * (levelAboveThr + 3) / 12;
    return std::copysign(std::min(std::abs(range), 0.6 * over), range);
}

qeq::Band dynamicBell(int shape, float thr, float range)
{
    auto b = eqtest::band(qeq::bandType::bell, shape, (float) toneHz, 0, 1);
    b.dyn = true;
    b.thr = thr;
    b.range = range;
    b.att = 10;
    b.rel = 150;
    return b;
}

// Runs the engine one sub-block at a time and records the published change after each.
struct Run
{
    std::vector<float> left, right;
    std::vector<float> change; // per sub-block
};

Run run(const qeq::Band& b, double toneSeconds, double silenceSeconds)
{
    qeq::Engine engine;
    engine.prepare(sr);
    const auto s = eqtest::withBand(b, 5);
    // Let the band fade in on silence so the tone meets a fully wet band.
    std::vector<float> l((size_t) (0.5 * sr)), r(l.size());
    eqtest::processInBlocks(engine, l, &r, s);

    Run out;
    const size_t toneLength = (size_t) (toneSeconds * sr), length = toneLength + (size_t) (silenceSeconds * sr);
    out.left.assign(length, 0.0f);
    out.right.assign(length, 0.0f);
    for (size_t i = 0; i < toneLength; ++i)
    {
        const double phase = 2 * M_PI * toneHz * (double) i / sr;
        out.left[i] = (float) (amplitude * std::sin(phase));
        out.right[i] = (float) (amplitude * std::cos(phase));
    }
    for (size_t start = 0; start < length; start += 16)
    {
        engine.process(out.left.data() + start, out.right.data() + start, 16, s);
        out.change.push_back(engine.dynChange[5].load());
    }
    return out;
}

float changeAt(const Run& r, double seconds)
{
    return r.change[(size_t) (seconds * sr / 16)];
}

struct SteadyCase
{
    const char* name;
    float thr, range;
};

TEST(EngineDynamics, SteadyToneChangesTheGainByTheKneeRule)
{
    const SteadyCase cases[] = {
        { "well above, within range", -30, -12 },
        { "well above, range limits", -30, -3 },
        { "at the threshold, cutting", (float) toneLevelDb, -6 },
        { "at the threshold, boosting", (float) toneLevelDb, 6 },
        { "inside the knee", (float) toneLevelDb + 2, -6 },
        { "below the knee", (float) toneLevelDb + 4, -6 },
        { "zero range", -40, 0 },
        { "boost above", -40, 6 },
    };
    for (int shape : { 0, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", shape " << shape);
            const auto r = run(dynamicBell(shape, c.thr, c.range), 0.6, 0);
            const double expected = expectedChange(toneLevelDb - c.thr, c.range);
            EXPECT_NEAR(changeAt(r, 0.59), expected, 0.05);

            // The centre of the bell carries the whole change: the output's amplitude shows it.
            const double outDb = 20 * std::log10(eqtest::peakOf(r.left, (size_t) (0.5 * sr), (size_t) (0.6 * sr))
                                                 / amplitude);
            EXPECT_NEAR(outDb, expected, 0.1);
        }
}

TEST(EngineDynamics, AttackAndReleaseFollowTheirTimes)
{
    // 7 dB over the threshold in steady state; the envelope reaches 1 - 1/e of its power after the attack time and
    // falls by 1/e per release time once the tone stops.
    const float thr = -30, range = -12;
    const double steadyOver = toneLevelDb - thr;
    for (int shape : { 0, 1 })
    {
        SCOPED_TRACE(testing::Message() << "shape " << shape);
        const auto r = run(dynamicBell(shape, thr, range), 0.5, 1.0);
        EXPECT_NEAR(changeAt(r, 0.010), expectedChange(steadyOver + 10 * std::log10(1 - std::exp(-1.0)), range), 0.3);
        EXPECT_NEAR(changeAt(r, 0.030), expectedChange(steadyOver + 10 * std::log10(1 - std::exp(-3.0)), range), 0.2);
        for (double afterStop : { 0.075, 0.150, 0.3 })
        {
            const double level = steadyOver + 10 * std::log10(std::exp(-afterStop / 0.150));
            EXPECT_NEAR(changeAt(r, 0.5 + afterStop), expectedChange(level, range), 0.2) << afterStop << " s after";
        }
        EXPECT_EQ(changeAt(r, 1.45), 0.0f);
    }
}

TEST(EngineDynamics, StaticAndCutBandsPublishNoChange)
{
    auto loudTone = dynamicBell(1, -60, -12);
    loudTone.dyn = false;
    EXPECT_EQ(changeAt(run(loudTone, 0.2, 0), 0.19), 0.0f);

    auto cut = loudTone;
    cut.type = qeq::bandType::lowCut;
    cut.dyn = true;
    EXPECT_EQ(changeAt(run(cut, 0.2, 0), 0.19), 0.0f);
}
} // namespace
