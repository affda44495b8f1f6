// Samples whose tuning, root note, recording rate or loop make no sense must neither hang the
// audio thread (a loop wrap that never ends) nor let a read position leave the finite numbers.
#include "EngineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace enginetest;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The defaults describe an ordinary sample, so a row spells out fields only as far as the one that
// makes it absurd.
struct Crafted
{
    const char* what;
    float cents = 0.0f;
    int root = 60;
    double rate = kRate;
    int loopStart = 1000, loopEnd = 9000;
};

struct Reading
{
    const char* what;
    int mode, loop, dir;
    float grain = 0.0f;
};

sg::SamplePtr crafted(const Crafted& c)
{
    auto s = sineSample(330.0, 12000, 60, 2);
    s->cents = c.cents;
    s->note = c.root;
    s->sampleRate = c.rate;
    s->loopStart = c.loopStart;
    s->loopEnd = c.loopEnd;
    return s;
}
} // namespace

TEST(AbsurdSamples, EveryReadEndsAndStaysFinite)
{
    // 1200 cents are an octave, so -1e6 cents means 833 octaves, a speed a double can still hold,
    // while -1e30 overflows to infinity. The root notes stay within an int even after the key is
    // subtracted: 60 + 2000000000 is below 2147483647. In the last row, 23000 cents are about 19.2
    // octaves, so one output frame crosses the 65-frame loop some 9000 times.
    const Crafted samples[] = {
        { "cents far flat: a read speed of 2^833", -1e6f },
        { "cents flat enough to overflow", -1e30f },
        { "cents infinite", -std::numeric_limits<float>::infinity() },
        { "cents not a number", kNaN },
        { "cents far sharp: the position barely moves", 1e6f },
        { "a root note far below the key", 0.0f, -2000000000 },
        { "a root note far above the key", 0.0f, 2000000000 },
        { "an absurd recording rate", 0.0f, 60, 1e300 },
        { "an infinite recording rate", 0.0f, 60, kInf },
        { "a recording rate of zero", 0.0f, 60, 0.0 },
        { "a loop of 65 frames read 600000 frames a frame", -23000.0f, 60, kRate, 100, 165 },
    };
    const Reading readings[] = {
        { "own loop", sg::mode::classico, sg::loop::classico, sg::dir::forward },
        { "region loop", sg::mode::classico, sg::loop::loop, sg::dir::forward },
        { "auto loop backwards", sg::mode::classico, sg::loop::autoLoop, sg::dir::backward },
        { "ping-pong", sg::mode::classico, sg::loop::loop, sg::dir::pingPong },
        { "own loop under grains", sg::mode::classico, sg::loop::classico, sg::dir::forward, 0.5f },
        { "cloud", sg::mode::grani, sg::loop::classico, sg::dir::forward },
        { "stretch", sg::mode::stretch, sg::loop::loop, sg::dir::forward },
    };
    for (const auto& c : samples)
        for (const auto& r : readings)
        {
            // A new map and engine for each of the 77 pairs, so no state left by one absurd sample
            // can affect the next.
            auto map = mapOf({ crafted(c) });
            auto e = plainEngine(map.get());
            e->params.slotA.Mode = r.mode;
            e->params.slotA.Loop = r.loop;
            e->params.slotA.Dir = r.dir;
            e->params.grain = r.grain;
            e->params.gSpray = 0.0f;
            e->play(60, 1.0f, false, 60);
            // 40 blocks of 512 are 20480 frames, more than the 12000 in the sample, so at ordinary
            // speed the read also meets the loop or the end. A wrap that never ended would hang
            // here instead of failing an assertion.
            for (int block = 0; block < 40; ++block)
            {
                const Stereo out = renderFrames(*e, 512, 512);
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE(std::isfinite(out.left[(size_t) i]) && std::isfinite(out.right[(size_t) i]))
                        << c.what << ", " << r.what;
                // Positions are tested apart from the audio, because a voice with a broken
                // position could still output silence, which is finite.
                for (const auto& view : e->voiceViews)
                    ASSERT_TRUE(std::isfinite(view.posA.load()) && std::isfinite(view.posB.load()))
                        << c.what << ", " << r.what;
            }
        }
}

TEST(AbsurdSamples, AnUnplayableSpeedIsSilentAndASaneOneStillPlays)
{
    struct Case
    {
        const char* what;
        float cents;
        bool sounds;
    };
    // -4800 cents are four octaves, a speed of 16, which turns the 110 Hz sine into 1760 Hz. This
    // row keeps the limit on speeds from being set so low that it mutes strong but meaningful
    // tunings.
    const Case cases[] = {
        { "in tune", 0.0f, true },
        { "four octaves flat in its cents, read four octaves up", -4800.0f, true },
        { "a speed beyond any transposition", -1e6f, false },
        { "tuning not a number", kNaN, false },
    };
    for (const auto& c : cases)
    {
        auto s = sineSample(110.0, 48000, 60, 2);
        s->cents = c.cents;
        auto map = mapOf({ s });
        auto e = plainEngine(map.get());
        e->play(60, 1.0f, false, 60);
        const Stereo out = renderFrames(*e, 4800);
        // Works in both directions: sounding rows must rise above the threshold and the others
        // must not.
        EXPECT_EQ(rms(out.left, 0, 4800) > 1e-3, c.sounds) << c.what;
    }
}
