/*
 * Drives the whole equaliser engine with sine tones and checks what must hold from block to block:
 * smooth parameter jumps, bands fading in and out, recovery from non-finite samples, processing
 * without allocation, and mono agreeing with stereo. A test prepares an engine at 48 kHz and hands
 * the settings to each process call, so a jump is just a different Settings object in the next
 * call, met by the state the engine kept. Processing overwrites its buffers, so tests that compare
 * input with output copy the tone first.
 */
#include "EqTestUtil.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace qeq::bandType;
constexpr double sr = 48000;

// Looks at indices in [from, to), cut off at the end of v. Index from is compared with from - 1,
// so the start is raised to at least 1; an empty range gives 0.
double largestStep(const std::vector<float>& v, size_t from, size_t to)
{
    double step = 0;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < v.size(); ++i)
        step = std::max(step, (double) std::abs(v[i] - v[i - 1]));
    return step;
}

struct Jump
{
    const char* name;
    qeq::Settings from, to;
};

qeq::Settings outGain(float db)
{
    qeq::Settings s;
    s.out = db;
    return s;
}

// The test tone is at 200.5 Hz, so bells centred on 200 Hz act on it with nearly their full gain.
// The switched-off band keeps its partner's other parameters, leaving the on flag as the sole
// difference.
std::vector<Jump> jumps()
{
    auto off = eqtest::band(bell, 1, 200, 12, 1);
    off.on = false;
    return {
        { "airwindows gain", eqtest::withBand(eqtest::band(bell, 0, 200, 0, 1)), eqtest::withBand(eqtest::band(bell, 0, 200, 12, 1)) },
        { "precisa gain", eqtest::withBand(eqtest::band(bell, 1, 200, 0, 1)), eqtest::withBand(eqtest::band(bell, 1, 200, 12, 1)) },
        { "precisa frequency", eqtest::withBand(eqtest::band(bell, 1, 200, 12, 1)), eqtest::withBand(eqtest::band(bell, 1, 3000, 12, 1)) },
        { "airwindows q", eqtest::withBand(eqtest::band(bell, 0, 200, 12, 0.5f)), eqtest::withBand(eqtest::band(bell, 0, 200, 12, 8)) },
        { "shelf gain", eqtest::withBand(eqtest::band(lowShelf, 0, 400, -12, 1)), eqtest::withBand(eqtest::band(lowShelf, 0, 400, 12, 1)) },
        { "cut frequency", eqtest::withBand(eqtest::band(lowCut, 0, 20, 0, 1, 2)), eqtest::withBand(eqtest::band(lowCut, 0, 400, 0, 1, 2)) },
        { "band switched on", eqtest::withBand(off), eqtest::withBand(eqtest::band(bell, 1, 200, 12, 1)) },
        { "band switched off", eqtest::withBand(eqtest::band(bell, 1, 200, 12, 1)), eqtest::withBand(off) },
        { "output gain", outGain(0), outGain(12) },
    };
}

// A click is a step far beyond what the tone itself moves between two samples at either setting.
TEST(Engine, ParameterJumpsAreSmoothed)
{
    const size_t half = (size_t) (0.5 * sr);
    for (const auto& j : jumps())
    {
        SCOPED_TRACE(j.name);
        // A quarter cycle past a zero crossing at the jump, where a step would be largest.
        auto x = eqtest::sine(200.5, 0.25, sr, 2 * half);
        qeq::Engine engine;
        engine.prepare(sr);
        std::vector<float> first(x.begin(), x.begin() + (long) half), second(x.begin() + (long) half, x.end());
        eqtest::processInBlocks(engine, first, nullptr, j.from);
        eqtest::processInBlocks(engine, second, nullptr, j.to);

        // Both references come from the last 250 ms of their half, after the fade or glide has
        // settled, so a click cannot raise its own limit.
        const double before = largestStep(first, half / 2, half);
        const double after = largestStep(second, half / 2, half);
        std::vector<float> joined = first;
        joined.insert(joined.end(), second.begin(), second.end());
        // The window opens 10 samples before the joint and runs through the first 250 ms of the
        // new settings, so it also catches steps during the smoothing.
        const double transition = largestStep(joined, half - 10, half + half / 2);
        // In the output gain case the tone moves at most 0.25 * 2 pi * 200.5 / 48000 = 0.0066 per
        // sample before and 0.026 after, so about 0.029 is allowed. Applying 12 dB at once near
        // the peak would step by 0.25 * (3.98 - 1) = 0.75.
        EXPECT_LE(transition, 1.1 * std::max(before, after) + 1e-4) << "before " << before << " after " << after;
    }
}

TEST(Engine, SwitchedOnBandStaysDryForItsFirstSubBlockThenFadesIn)
{
    qeq::Engine engine;
    engine.prepare(sr);
    const auto s = eqtest::withBand(eqtest::band(bell, 0, 1000, 12, 1));
    auto x = eqtest::sine(1000, 0.1, sr, 4800);
    auto y = x;
    eqtest::processInBlocks(engine, y, nullptr, s);
    for (size_t i = 0; i < 16; ++i)
        ASSERT_EQ(y[i], x[i]) << i;
    EXPECT_NE(y[20], x[20]);
    // 20 ms time constant: after 100 ms the band is within 1 % of its full 12 dB.
    EXPECT_NEAR(eqtest::peakOf(y, 4700, 4800) / 0.1, std::pow(10.0, 12.0 / 20), 0.04);
}

TEST(Engine, SwitchedOffBandFadesOutAndStops)
{
    qeq::Engine engine;
    engine.prepare(sr);
    auto b = eqtest::band(bell, 1, 1000, 6, 1);
    b.dyn = true;
    b.thr = -60;
    auto x = eqtest::sine(1000, 0.1, sr, 24000);
    eqtest::processInBlocks(engine, x, nullptr, eqtest::withBand(b));
    EXPECT_LT(engine.dynChange[0].load(), -1.0f);

    b.on = false;
    x = eqtest::sine(1000, 0.1, sr, 24000);
    auto y = x;
    eqtest::processInBlocks(engine, y, nullptr, eqtest::withBand(b));
    // Fading out is not enough: the band must also go inactive and clear its published change, or
    // the last reduction would stay visible to readers of dynChange.
    EXPECT_FALSE(engine.bands[0].active);
    EXPECT_EQ(engine.dynChange[0].load(), 0.0f);
    for (size_t i = 23900; i < 24000; ++i)
        ASSERT_EQ(y[i], x[i]) << i;
}

// At 0 dB the bell must be an exact identity, so the drive may not leave even a rounding
// difference; 480 Hz at 0.9 puts a loud tone close to the 500 Hz centre.
TEST(Engine, ZeroGainAirwindowsBellPassesTheSignalWhateverTheDrive)
{
    for (float drive : { 0.0f, 0.25f, 1.0f })
    {
        qeq::Engine engine;
        engine.prepare(sr);
        auto s = eqtest::withBand(eqtest::band(bell, 0, 500, 0, 2));
        s.drive = drive;
        auto x = eqtest::sine(480, 0.9, sr, 4800);
        auto y = x;
        eqtest::processInBlocks(engine, y, nullptr, s);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(y[i], x[i]) << "drive " << drive << " sample " << i;
    }
}

// Mixes cuts, shelves and bells, three of them dynamic and one with harmonics, so that state left
// over in filters or detectors shows up in the comparisons.
qeq::Settings busySettings()
{
    qeq::Settings s;
    s.bands[0] = eqtest::band(lowCut, 1, 40, 0, 0.71f, 2);
    s.bands[1] = eqtest::band(lowShelf, 1, 120, 4, 1);
    s.bands[2] = eqtest::band(bell, 0, 400, -5, 2);
    s.bands[3] = eqtest::band(bell, 1, 1200, 6, 3);
    s.bands[4] = eqtest::band(bell, 1, 3000, -3, 4);
    s.bands[5] = eqtest::band(highShelf, 0, 6000, 3, 0.7f);
    s.bands[6] = eqtest::band(highCut, 1, 16000, 0, 0.71f, 1);
    s.bands[7] = eqtest::band(bell, 0, 8000, 2, 1);
    for (int b : { 3, 4, 7 })
    {
        s.bands[b].dyn = true;
        s.bands[b].thr = -40;
    }
    s.bands[7].harmonics = true;
    return s;
}

struct NonFiniteCase
{
    const char* name;
    float value;
    bool inRight;
    float outDb = 0;
};

// After a non-finite sample the engine must be exactly a fresh engine from the next sub-block on.
TEST(Engine, NonFiniteInputResetsAndLaterBlocksAreClean)
{
    const NonFiniteCase cases[] = {
        { "NaN left", std::numeric_limits<float>::quiet_NaN(), false },
        { "NaN right", std::numeric_limits<float>::quiet_NaN(), true },
        { "+inf left", std::numeric_limits<float>::infinity(), false },
        { "-inf right", -std::numeric_limits<float>::infinity(), true },
        // Finite in double precision, but beyond what a float output can hold.
        { "largest float, raised", std::numeric_limits<float>::max(), false, 24 },
    };
    for (const auto& c : cases)
    {
        auto s = busySettings();
        s.out = c.outDb;
        SCOPED_TRACE(c.name);
        qeq::Engine engine, fresh;
        engine.prepare(sr);
        fresh.prepare(sr);
        auto l = eqtest::sine(1200, 0.3, sr, 9600), r = eqtest::sine(400, 0.3, sr, 9600);
        eqtest::processInBlocks(engine, l, &r, s);

        // One block holding the bad sample, then more signal.
        auto left = eqtest::sine(1200, 0.3, sr, 64), right = eqtest::sine(300, 0.3, sr, 64);
        auto laterLeft = eqtest::sine(700, 0.3, sr, 4096), laterRight = eqtest::sine(90, 0.3, sr, 4096);
        // Copied now because process overwrites its buffers. The copy starts at 16 because the bad
        // sample, index 5, lies in sub-block 0 to 15. The lengths 9600, 64 and 48 are multiples of
        // 16, which keeps the sub-blocks of both engines aligned.
        std::vector<float> freshLeft(left.begin() + 16, left.end()), freshRight(right.begin() + 16, right.end());
        auto freshLaterLeft = laterLeft, freshLaterRight = laterRight;
        (c.inRight ? right : left)[5] = c.value;

        engine.process(left.data(), right.data(), 64, s);
        for (size_t i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
        EXPECT_EQ((c.inRight ? right : left)[5], 0.0f);
        for (const auto& d : engine.dynChange)
            EXPECT_TRUE(std::isfinite(d.load()));
        eqtest::processInBlocks(engine, laterLeft, &laterRight, s);

        // The reset came at the end of the bad sample's sub-block: from sample 16 on it plays as a new engine.
        fresh.process(freshLeft.data(), freshRight.data(), 48, s);
        eqtest::processInBlocks(fresh, freshLaterLeft, &freshLaterRight, s);
        for (size_t i = 0; i < 48; ++i)
        {
            ASSERT_EQ(left[i + 16], freshLeft[i]) << i + 16;
            ASSERT_EQ(right[i + 16], freshRight[i]) << i + 16;
        }
        EXPECT_EQ(laterLeft, freshLaterLeft);
        EXPECT_EQ(laterRight, freshLaterRight);
    }
}

TEST(Engine, ProcessingAllocatesNothing)
{
    qeq::Engine engine;
    engine.prepare(sr);
    auto s = busySettings();
    auto l = eqtest::sine(1000, 0.3, sr, 512), r = eqtest::sine(3000, 0.3, sr, 512);
    // Buffers and prepare come before the counter, so their allocations stay out of the count.
    qztest::AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        // Moving gains, frequencies and a character change keep every design path busy.
        s.bands[3].gain = (float) (6 * std::sin(block * 0.3));
        s.bands[4].freq = (float) (3000 + 1000 * std::sin(block * 0.1));
        s.bands[2].shape = (block / 50) % 2;
        s.bands[5].on = block % 40 < 30;
        engine.process(l.data(), r.data(), 512, s);
        // 37 samples make two sub-blocks of 16 and a rest of 5, and the null right channel makes
        // the engine alternate between stereo and mono on the same state.
        engine.process(l.data(), nullptr, 37, s);
    }
    EXPECT_EQ(counter.count(), 0);
}

// With dynamic bands on, this also holds the detector to a level independent of the channel count:
// summing the power of both channels instead of averaging it would read 3 dB higher in stereo and
// change the gain.
TEST(Engine, MonoMatchesEitherChannelOfIdenticalStereo)
{
    const auto s = busySettings();
    qeq::Engine mono, stereo;
    mono.prepare(sr);
    stereo.prepare(sr);
    auto x = eqtest::sine(900, 0.4, sr, 9600);
    auto monoOut = x, left = x, right = x;
    eqtest::processInBlocks(mono, monoOut, nullptr, s);
    eqtest::processInBlocks(stereo, left, &right, s);
    EXPECT_EQ(monoOut, left);
    EXPECT_EQ(monoOut, right);
}
} // namespace
