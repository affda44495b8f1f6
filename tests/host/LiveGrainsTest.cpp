// The live grain cloud checked against a generator of our own: the first grains' start, pitch,
// direction and pan follow the fixed draw order, and a lone grain plays the recorded past exactly.
#include "host/LiveGrains.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
constexpr double sr = 48000.0;

// The 48-bit linear congruential generator behind juce::Random, written out independently.
struct Lcg
{
    uint64_t state;
    explicit Lcg(uint64_t seed) : state(seed) {}
    uint32_t next()
    {
        // The product may wrap at 64 bits without harm: the mask keeps the low 48 bits, which the
        // wrap leaves intact.
        state = (state * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
        return (uint32_t) (state >> 16);
    }
    // The draw is rounded to float first, so values close to 2^32 round up to it and would give
    // exactly 1. The cap keeps the result below 1, which the comparisons in expectedSpawn rely on.
    double nextFloat() { return std::min((double) (float) next() * std::ldexp(1.0, -32), 1.0 - std::ldexp(1.0, -23)); }
    // Scales the 32-bit draw to 0..k-1 by its high bits: with k = 4, a draw of 0xC0000000 gives 3.
    int nextInt(int k) { return (int) (((uint64_t) next() * (uint64_t) k) >> 32); }
};

struct Expected
{
    // False when the grain does not fit in the ring. The draws made up to that point are spent all
    // the same.
    bool started;
    // back counts samples behind the write position; step is the read speed, negative for a
    // reversed grain.
    double back, step, gainL, gainR;
};

// What the next spawn must be, from the description of the cloud alone.
Expected expectedSpawn(Lcg& rng, const qzd::LiveGrains::Inputs& in, int length, int ringLength)
{
    // The order counts, since a drawn index picks the entry. Ranges up to 12 semitones draw from
    // the first four, so 24 needs a wider range.
    static const int steps[5] = { 12, -12, 7, -5, 24 };
    const double range = in.gPitch;
    double semis = 0.0;
    // Without a pitch range nothing is drawn here, and the first draw decides the direction
    // instead.
    if (range > 0.01)
    {
        const double r1 = rng.nextFloat();
        if (in.gQuant > 0.5f)
        {
            // The range acts as a probability: 12 semitones give 0.5, so a draw of 0.3 transposes
            // and one of 0.7 does not. The table index is drawn just in the first case, so the
            // number of draws per grain varies.
            const double amount = std::min(1.0, std::max(0.0, range / 24.0));
            if (amount > r1)
                semis = steps[rng.nextInt(range > 12.0 ? 5 : 4)];
        }
        else
            semis = (2.0 * r1 - 1.0) * range;
    }
    const double ratio = std::pow(2.0, semis / 12.0);
    // Draws lie in 0 up to but not including 1, so gRev 1 reverses every grain and gRev 0 none.
    const bool reversed = in.gRev > rng.nextFloat();
    const double r3 = rng.nextFloat();
    double back = r3 * std::min(1.5, std::max(0.0, (double) in.gSpray)) * sr + 64.0;
    // A forward grain pitched up gains on the writer and must start further back: an octave up
    // over 480 samples needs 480 more. A reversed grain moves away from the writer and needs no
    // such room.
    if (!reversed)
        back += std::max(0.0, (ratio - 1.0) * length);
    // Leaves room at the old end of the ring for everything the grain reads, ratio * length
    // samples, plus a margin of 64.
    back = std::min(back, ringLength - 64.0 - ratio * length);
    // This comes before the pan draw, so a refused spawn uses one draw fewer than a started one.
    if (back < 64.0)
        return { false, 0, 0, 0, 0 };
    const double spread = std::min(1.0, std::max(0.0, (double) in.gSpread));
    // Spread 0 gives pi/4, the centre, with a gain of about 1 on each side; spread 1 reaches from
    // 0 to pi/2, hard left to hard right.
    const double angle = (1.0 + (2.0 * rng.nextFloat() - 1.0) * spread) * M_PI / 4.0;
    // The factor has to be 1.4142 as written: the full square root of 2 would shift the centre
    // gain by about 1e-5, ten times the test's tolerance.
    return { true, back, reversed ? -ratio : ratio, 1.4142 * std::cos(angle), 1.4142 * std::sin(angle) };
}

// At the default 10 ms a grain lasts 480 samples and a new one is due every 240, so two overlap.
qzd::LiveGrains::Inputs cloud(float pitch, float quant, float rev, float spray, float spread, float sizeMs = 10.0f)
{
    qzd::LiveGrains::Inputs in;
    in.grain = 1.0f;
    in.gSize = sizeMs;
    in.gDens = 200.0f;
    in.gPitch = pitch;
    in.gQuant = quant;
    in.gRev = rev;
    in.gSpray = spray;
    in.gSpread = spread;
    return in;
}

struct DrawCase
{
    // Becomes part of the test's name, so it may hold no spaces or punctuation.
    const char* name;
    qzd::LiveGrains::Inputs in;
};

// GoogleTest finds this by its name and signature and prints the case by name instead of as raw
// bytes.
void PrintTo(const DrawCase& c, std::ostream* os)
{
    *os << c.name;
}

class LiveGrainsDraws : public ::testing::TestWithParam<DrawCase>
{
};

TEST_P(LiveGrainsDraws, FirstGrainsFollowTheFixedDrawOrder)
{
    const auto& in = GetParam().in;
    qzd::LiveGrains grains;
    grains.prepare(sr);
    const int length = grains.settings(in).length;
    // The seed must equal the one the cloud starts from after prepare. One draw too many or too
    // few on either side shifts all later grains.
    Lcg rng(12345);

    // One sample per call, so every new grain is seen in the sample that started it (age 1).
    float l = 0.25f, r = -0.25f;
    int seen = 0, maxActive = 0;
    // Two seconds are ample even for AllBusy: 32 grains start within about 0.16 s, and the rest
    // follow once the first ones end at 0.5 s.
    for (int j = 0; j < 2 * (int) sr && seen < 60; ++j)
    {
        // Read before process, which moves the writer on; the expected start is measured from
        // here.
        const int w = grains.writePosition();
        grains.process(&l, &r, 1, in);
        int active = 0;
        const qzd::LiveGrains::Grain* fresh = nullptr;
        for (const auto& g : grains.grains())
        {
            active += g.active ? 1 : 0;
            if (g.active && g.age == 1)
                fresh = &g;
        }
        maxActive = std::max(maxActive, active);
        if (fresh == nullptr)
            continue;
        Expected e = expectedSpawn(rng, in, length, grains.ringLength());
        while (!e.started)
            e = expectedSpawn(rng, in, length, grains.ringLength());
        SCOPED_TRACE("grain " + std::to_string(seen));
        EXPECT_NEAR(fresh->step, e.step, 1e-12);
        // The grain has already moved one step, so that is taken off to get its start. Four whole
        // ring lengths are part of the stored position and name the same ring sample.
        EXPECT_NEAR(fresh->pos - fresh->step, w - e.back + 4.0 * grains.ringLength(), 1e-6);
        EXPECT_NEAR(fresh->gainL, e.gainL, 1e-6);
        EXPECT_NEAR(fresh->gainR, e.gainR, 1e-6);
        EXPECT_EQ(fresh->length, length);
        ++seen;
    }
    // Without this a cloud that never starts a grain would pass.
    EXPECT_EQ(seen, 60);
    EXPECT_LE(maxActive, qzd::LiveGrains::maxGrains);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveGrainsDraws,
    ::testing::Values(DrawCase { "RandomPitch", cloud(7.0f, 0.0f, 0.5f, 0.3f, 0.6f) },
                      DrawCase { "QuantisedTwelve", cloud(12.0f, 1.0f, 0.2f, 0.1f, 1.0f) },
                      DrawCase { "QuantisedWide", cloud(24.0f, 1.0f, 0.0f, 1.5f, 0.3f) },
                      DrawCase { "NoPitchNoDraw", cloud(0.0f, 1.0f, 0.5f, 0.5f, 0.0f) },
                      DrawCase { "AllReversed", cloud(5.0f, 0.0f, 1.0f, 0.2f, 0.5f) },
                      // 500 ms grains at 200 a second: all 32 busy, skipped spawns draw nothing.
                      DrawCase { "AllBusy", cloud(3.0f, 0.0f, 0.3f, 0.2f, 0.5f, 500.0f) }),
    [](const auto& c) { return std::string(c.param.name); });

TEST(LiveGrains, QuantisedPitchesComeFromTheTable)
{
    struct Case
    {
        float pitch;
        std::set<int> allowed;
        bool wantsOctaveUp2;
    };
    const Case cases[] = { { 12.0f, { 0, 12, -12, 7, -5 }, false }, { 24.0f, { 0, 12, -12, 7, -5, 24 }, true } };
    for (const auto& c : cases)
    {
        qzd::LiveGrains grains;
        grains.prepare(sr);
        const auto in = cloud(c.pitch, 1.0f, 0.0f, 0.0f, 0.0f);
        std::set<int> used;
        int total = 0, transposed = 0;
        float l = 0.0f, r = 0.0f;
        // Twenty seconds at 200 grains a second give about 4000 grains, enough for the share of
        // transposed ones to settle within 0.04.
        for (int j = 0; j < 20 * (int) sr; ++j)
        {
            grains.process(&l, &r, 1, in);
            for (const auto& g : grains.grains())
                if (g.active && g.age == 1)
                {
                    // Undoes the pitch ratio: a step of 1.498 gives 7. The sign tells direction
                    // alone, so it is dropped.
                    const int semis = (int) std::lround(12.0 * std::log2(std::abs(g.step)));
                    used.insert(semis);
                    ++total;
                    transposed += semis != 0 ? 1 : 0;
                }
        }
        for (int s : used)
            EXPECT_TRUE(c.allowed.count(s)) << s;
        EXPECT_EQ(used.count(24) == 1, c.wantsOctaveUp2);
        ASSERT_GT(total, 3000);
        // Pitch amount is range / 24: half the grains at 12 semitones, all of them at 24.
        EXPECT_NEAR((double) transposed / total, std::min(1.0, c.pitch / 24.0), 0.04);
    }
}

// A known signal x(t), so what a grain reads back can be said in advance.
float signalAt(int t)
{
    return (float) std::sin(0.013 * t) * 0.5f + 0.1f;
}

TEST(LiveGrains, DryWhenOffThenALoneGrainPlaysThePastWindowed)
{
    qzd::LiveGrains grains;
    grains.prepare(sr);
    constexpr int n = 64;
    float left[n], right[n];
    int t = 0;
    auto fill = [&] {
        for (int j = 0; j < n; ++j)
        {
            left[j] = signalAt(t + j);
            right[j] = -signalAt(t + j);
        }
    };

    qzd::LiveGrains::Inputs off = cloud(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    off.grain = 0.0f;
    // t runs on through both loops, so the signal has no break where the cloud is turned on.
    for (int b = 0; b < 100; ++b, t += n)
    {
        fill();
        grains.process(left, right, n, off);
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(left[j], signalAt(t + j));
    }
    for (const auto& g : grains.grains())
        EXPECT_FALSE(g.active);

    // No spray, no pitch, no reverse, no spread: each grain reads 64 samples behind the writer.
    const auto on = cloud(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const int length = grains.settings(on).length;
    // Two grains overlap on average (200 * 0.01 s), and the level is divided by the square root of
    // that.
    const double norm = 1.0 / std::sqrt(2.0); // 200 grains a second of 10 ms
    const double gain = 1.4142 * std::cos(M_PI / 4.0);
    int start = -1;
    for (int b = 0; b < 20; ++b, t += n)
    {
        fill();
        grains.process(left, right, n, on);
        for (int j = 0; j < n; ++j)
        {
            const int now = t + j;
            // With grain at 1 no dry signal is left, so the output stays 0 until a grain sounds.
            if (start < 0 && left[j] != 0.0f)
                start = now - 1; // the first grain's window is 0 at its first sample
            if (start < 0 || now - start >= 240)
                continue; // the next grain starts 240 samples after the first
            const int age = now - start;
            // A Hann window: 0 at age 0, 0.5 at age 120, and 1 at age 240, where the checks stop.
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * age / length);
            // Reader and writer both move one sample at a time, so the distance stays 64
            // throughout.
            EXPECT_NEAR(left[j], window * signalAt(now - 64) * gain * norm, 1e-5) << age;
            EXPECT_NEAR(right[j], -window * signalAt(now - 64) * gain * norm, 1e-5) << age;
        }
    }
    EXPECT_GT(start, 0);
}

TEST(LiveGrains, GrainsFinishWhenTurnedDownAndNoNewOnesStart)
{
    qzd::LiveGrains grains;
    grains.prepare(sr);
    // 200 ms are 9600 samples, fewer than the 10240 played next, so many grains overlap by then.
    auto in = cloud(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 200.0f);
    std::vector<float> l(512, 0.2f), r(512, 0.2f);
    for (int b = 0; b < 20; ++b)
        grains.process(l.data(), r.data(), 512, in);
    int active = 0;
    for (const auto& g : grains.grains())
        active += g.active ? 1 : 0;
    ASSERT_GT(active, 1);

    in.grain = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        grains.process(l.data(), r.data(), 512, in);
        // After b + 1 blocks a grain from before the switch is at least this old; a younger one
        // must have started since.
        for (const auto& g : grains.grains())
            EXPECT_TRUE(!g.active || g.age >= 512 * (b + 1)) << "a grain started after the cloud was off";
    }
    // The 20480 samples played since are more than twice a grain's length, so the last one has
    // ended.
    for (const auto& g : grains.grains())
        EXPECT_FALSE(g.active);
}

TEST(LiveGrains, SettingsAreBounded)
{
    struct Case
    {
        float size, density;
        int length;
        double grainsPerSecond;
    };
    // At 48 kHz 1 ms would be 48 samples and is raised to 256; 5000 ms would be 240000 and is cut
    // to 96000.
    const Case cases[] = {
        { 1.0f, 0.1f, 256, 0.5 },               // too short, too sparse
        { 5000.0f, 500.0f, 96000, 200.0 },      // longer than two seconds, too dense
        { 90.0f, 24.0f, 4320, 24.0 },
    };
    qzd::LiveGrains grains;
    grains.prepare(sr);
    EXPECT_EQ(grains.ringLength(), 524288);
    for (const auto& c : cases)
    {
        auto in = cloud(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, c.size);
        in.gDens = c.density;
        const auto p = grains.settings(in);
        EXPECT_EQ(p.length, c.length);
        // phaseStep is the share of a grain that falls due per sample: 24 a second give 0.0005.
        EXPECT_NEAR(p.phaseStep * sr, c.grainsPerSecond, 1e-9);
    }
}

TEST(LiveGrains, ProcessingAllocatesNothingAndDoesNothingUnprepared)
{
    qzd::LiveGrains unprepared;
    float l = 1.0f, r = 1.0f;
    unprepared.process(&l, &r, 1, cloud(0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(l, 1.0f);

    qzd::LiveGrains grains;
    grains.prepare(sr);
    std::vector<float> bl(512, 0.3f), br(512, -0.3f);
    // 300 ms at 200 a second ask for 60 grains at once, more than maxGrains, so the run also
    // covers skipped spawns.
    const auto in = cloud(12.0f, 1.0f, 0.5f, 0.5f, 1.0f, 300.0f);
    // Created after prepare and the buffers, so that their allocations stay out of the count.
    qztest::AllocationCounter counter;
    for (int b = 0; b < 200; ++b)
        grains.process(bl.data(), br.data(), 512, in);
    EXPECT_EQ(counter.count(), 0);
}
} // namespace
