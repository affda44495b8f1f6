// The chain as a whole: settings read from the instrument's tree, no allocation while
// processing, recovery from non-finite input, and the stability of every stage at the
// corners of its ranges and of the whole chain under every factory sound.
#include "../ParamTreeFixture.h"
#include "FxTestUtil.h"
#include "sorvel/FactoryPresets.h"
#include "sorvel/fx/EffectChain.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <type_traits>

using namespace fxtest;

namespace
{
// At 48 kHz and 512 samples a block, the 60 s runs below are exactly 5625 blocks and a 12 s window
// is 1125, so the casts to whole blocks in Soak::run drop nothing. A new rate or block size can
// break that.
constexpr double sr = 48000.0;
constexpr int blockSize = 512;

// Tone and tape stop have no on switch in these settings; they are brought into play by non-zero
// gains and by the stop flag.
qzsg::EffectSettings everyStageOn()
{
    qzsg::EffectSettings s;
    s.glitch.on = s.distortion.on = s.tremolo.on = s.chorus.on = s.echo.on = s.delay.on = true;
    s.reverb.on = s.abyss.on = s.lofi.on = s.antiHiss.on = true;
    s.tone = { 4.0f, -3.0f };
    s.abyss.shimmer = 0.5f;
    s.lofi.hiss = 0.3f;
    s.lofi.degrade = 0.3f;
    s.tapeStop.stop = true;
    return s;
}

qzsg::EffectSettings everyStageOff()
{
    qzsg::EffectSettings s;
    // Only these three are cleared; the other stages are taken to be off by default. A stage whose
    // default changes to on must be added here, or the recovery test no longer runs its stages one
    // at a time.
    s.delay.on = s.reverb.on = s.antiHiss.on = false;
    return s;
}

// Goes through a fresh parameter tree instead of filling the settings by hand, so the result is
// what the instrument itself would read. Parameters the preset doesn't mention stay at the tree's
// defaults, and identifiers the tree doesn't have are skipped.
qzsg::EffectSettings applyPreset(const qzsg::Preset& preset)
{
    qztest::ParamTree tree;
    for (const auto& [id, value] : preset.values)
        if (tree.tree.getParameter(id) != nullptr)
            tree.set(id, value);
    qzsg::EffectSettings s;
    qzsg::EffectParams(tree.tree).readAll(s);
    return s;
}

// One stage (or the chain) fed a minute of bursts of noise and tones, a block at a time.
struct Soak
{
    bool finite = true;
    float loudest = 0.0f;
    double firstRms = 0.0, lastRms = 0.0; // over the first and the last 12 s

    // Assumes a run of at least 24 s: in a shorter one the two windows overlap, and below 12 s the
    // sums are divided by more samples than were played.
    static Soak run(double seconds, const std::function<void(float*, float*, int, sg::FxTime)>& process)
    {
        Soak result;
        TestLoad load(sr);
        Stereo block(blockSize);
        const auto blocks = (int64_t) (seconds * sr / blockSize);
        const auto window = (int64_t) (12.0 * sr / blockSize);
        double first = 0.0, last = 0.0;
        for (int64_t b = 0; b < blocks; ++b)
        {
            load.fill(block.l.data(), block.r.data(), blockSize);
            // The position advances 512 * 2 / 48000 = 0.0213 beat a block, in step with the 120
            // BPM passed beside it, so synchronised stages see a steady transport.
            const double beat = (double) (b * blockSize) * 2.0 / sr; // 120 BPM
            process(block.l.data(), block.r.data(), blockSize, { 120.0, beat });
            for (int i = 0; i < blockSize; ++i)
            {
                const float l = block.l[(size_t) i], r = block.r[(size_t) i];
                if (! std::isfinite(l) || ! std::isfinite(r))
                    result.finite = false;
                // A NaN compares false and leaves the running maximum alone, so it shows up only
                // in the finite flag; an infinity shows up in both.
                result.loudest = std::max({ result.loudest, std::abs(l), std::abs(r) });
                const double e = (double) l * l + (double) r * r;
                if (b < window)
                    first += e;
                if (b >= blocks - window)
                    last += e;
            }
            // After an early stop the sums are incomplete and may hold NaN, so the two levels mean
            // something only while finite is true.
            if (! result.finite)
                break;
        }
        // Squares of both channels are summed but divided by the sample count of one, so the
        // figure is the square root of 2 above a per-channel level. Both windows carry the same
        // factor, which leaves their ratio right.
        result.firstRms = std::sqrt(first / (double) (window * blockSize));
        result.lastRms = std::sqrt(last / (double) (window * blockSize));
        return result;
    }
};

// Holds a recipe and not a stage: each call of make builds a new one, so a run starts from clean
// state and can do so on its own thread.
struct StageCorner
{
    std::string name;
    std::function<std::function<void(float*, float*, int, sg::FxTime)>()> make;
};

// Tells whether a stage has a prepare that takes a rate. The general case says no; the
// specialisation below is chosen only when the call in its decltype would compile, and that call
// is never executed.
template <typename Stage, typename = void>
struct Preparable : std::false_type
{
};
template <typename Stage>
struct Preparable<Stage, std::void_t<decltype(std::declval<Stage&>().prepare(1.0))>> : std::true_type
{
};

// Builds a stage, prepares it and returns its block function; the stage lives in the closure.
template <typename Stage, typename Settings, typename Call>
StageCorner corner(std::string name, Settings s, Call call, double rate = sr)
{
    // The stage is held by shared_ptr because std::function needs a copyable closure; copies of
    // the returned function therefore drive the same stage. The rate reaches only prepare:
    // Soak::run still makes its load and beats for 48 kHz.
    return { std::move(name), [s, call, rate] {
                auto stage = std::make_shared<Stage>();
                // Must be if constexpr: with a plain if, a stage without prepare would not
                // compile.
                if constexpr (Preparable<Stage>::value)
                    stage->prepare(rate);
                return std::function<void(float*, float*, int, sg::FxTime)>(
                    [stage, s, call](float* l, float* r, int n, sg::FxTime t) { call(*stage, l, r, n, s, t); });
            } };
}

std::vector<StageCorner> stageCorners()
{
    std::vector<StageCorner> c;
    // Two adapters for the common signatures: plain drops the time for stages that don't follow
    // the tempo, timed passes it on. Stages that need more, such as tremolo with its rate, bring
    // their own.
    const auto plain = [](auto& st, float* l, float* r, int n, const auto& s, sg::FxTime) { st.process(l, r, n, s); };
    const auto timed = [](auto& st, float* l, float* r, int n, const auto& s, sg::FxTime t) { st.process(l, r, n, s, t); };

    for (int grid : { 0, 16 })
        for (double bpm : { 20.0, 400.0 })
        {
            // The two divisions sit at opposite ends, 0 with 16 and 16 with 0, so the shortest
            // meets the longest both ways round.
            sg::Glitch::Settings s { true, grid, 1.0f, 16 - grid, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
            c.push_back(corner<sg::Glitch>("glitch grid " + std::to_string(grid) + " at " + std::to_string((int) bpm),
                                           s, [bpm](auto& st, float* l, float* r, int n, const auto& set, sg::FxTime t) {
                                               // Soak counts beats at 120 BPM, so the position is
                                               // rescaled to the tempo given here: one second is 2
                                               // beats there, 0.33 at 20 BPM and 6.67 at 400.
                                               // Without this the position and the tempo would
                                               // contradict each other.
                                               st.process(l, r, n, set, { bpm, t.beat * bpm / 120.0 });
                                           }));
        }
    for (int mode = 0; mode <= 4; ++mode)
        for (float tone : { 0.0f, 1.0f })
            c.push_back(corner<sg::Distortion>("distortion mode " + std::to_string(mode), sg::Distortion::Settings { true, mode, 1.0f, tone, 1.0f }, plain));
    for (int shape = 0; shape <= 2; ++shape)
        c.push_back(corner<sg::Tremolo>("tremolo shape " + std::to_string(shape), sg::Tremolo::Settings { true, 0, 1.0f, shape, 1.0f },
                                        [](auto& st, float* l, float* r, int n, const auto& s, sg::FxTime t) { st.process(l, r, n, s, t, sr); }));
    for (float speed : { 0.0f, 1.0f })
        for (float depth : { 0.0f, 1.0f })
            c.push_back(corner<aw::StereoChorus>("chorus", aw::StereoChorus::Settings { true, speed, depth, 1.0f }, plain));
    c.push_back(corner<aw::StereoChorus>("chorus at 176.4 kHz", aw::StereoChorus::Settings { true, 1.0f, 1.0f, 1.0f }, plain, 176400.0));
    for (float ms : { 20.0f, 2000.0f })
        for (float sat : { 0.0f, 1.0f })
            c.push_back(corner<sg::Echo>("echo", sg::Echo::Settings { true, false, 0, ms, 1.05f, 1.0f, sat, sat, 1.0f }, timed));
    // Division 16 is 16 beats, 8 s at 120 BPM, which is more than the echo's tape holds, so this
    // corner runs with the time at its limit.
    c.push_back(corner<sg::Echo>("echo 4 bar", sg::Echo::Settings { true, true, 16, 0.0f, 1.05f, 1.0f, 1.0f, 0.0f, 1.0f }, timed));
    for (int division : { 0, 16 })
        for (float ping : { 0.0f, 1.0f })
            c.push_back(corner<sg::Delay>("delay", sg::Delay::Settings { true, division, 0.95f, ping, ping, 1.0f, 1.0f }, timed));
    for (float size : { 0.0f, 1.0f })
        for (float sustain : { 0.0f, 1.0f })
            c.push_back(corner<aw::Verbity2>("reverb", aw::Verbity2::Settings { true, size, sustain, 1.0f }, plain));
    c.push_back(corner<aw::Verbity2>("reverb at 192 kHz", aw::Verbity2::Settings { true, 1.0f, 1.0f, 1.0f }, plain, 192000.0));
    c.push_back(corner<aw::Verbity2>("reverb at 132.3 kHz", aw::Verbity2::Settings { true, 1.0f, 1.0f, 1.0f }, plain, 132300.0));
    for (float size : { 0.0f, 1.0f })
        for (float damping : { 0.0f, 1.0f })
            c.push_back(corner<sg::Abyss>("abyss", sg::Abyss::Settings { true, size, 1.0f, damping, 1.0f, 1.0f, size, false }, plain));
    // Freeze switched on and off every 8 s, with and without shimmer.
    for (float shimmer : { 0.0f, 1.0f })
        c.push_back(corner<sg::Abyss>("abyss freezing", sg::Abyss::Settings { true, 1.0f, 1.0f, 0.0f, shimmer, 1.0f, 1.0f, false },
                                      [](auto& st, float* l, float* r, int n, auto s, sg::FxTime t) {
                                          // 16 beats are 8 s at 120 BPM, starting unfrozen. The
                                          // first window (0 to 12 s) and the last (48 to 60 s)
                                          // both hold 8 s unfrozen and then 4 s frozen, so their
                                          // levels can be compared; another period may upset that.
                                          // The settings come by value, so the captured ones stay
                                          // as they were.
                                          s.freeze = ((int64_t) (t.beat / 16.0)) % 2 == 1;
                                          st.process(l, r, n, s);
                                      }));
    for (float bass : { -12.0f, 12.0f })
        for (float treble : { -12.0f, 12.0f })
            c.push_back(corner<sg::Tone>("tone", sg::Tone::Settings { bass, treble }, plain));
    c.push_back(corner<sg::LoFi>("lo-fi at most", sg::LoFi::Settings { true, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.5f }, plain));
    c.push_back(corner<sg::LoFi>("lo-fi mono", sg::LoFi::Settings { true, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f }, plain));
    for (float seconds : { 0.1f, 4.0f })
        c.push_back(corner<sg::TapeStop>("tape stop toggling", sg::TapeStop::Settings { false, seconds },
                                         [](auto& st, float* l, float* r, int n, auto s, sg::FxTime t) {
                                             // 13 beats are 6.5 s, starting stopped. The first
                                             // window has 6.5 s stopped and 5.5 s running; the
                                             // last has the same amounts, running from 48 to 52 s
                                             // and again from 58.5 s. Both levels thus cover equal
                                             // shares of each state.
                                             s.stop = ((int64_t) (t.beat / 13.0)) % 2 == 0;
                                             st.process(l, r, n, s);
                                         }));
    for (float thr : { -90.0f, -40.0f })
        c.push_back(corner<sg::AntiHiss>("anti-hiss", sg::AntiHiss::Settings { true, thr }, plain));
    return c;
}
} // namespace

TEST(EffectParams, EveryIdentifierIsInTheInstrumentsTree)
{
    qztest::ParamTree tree;
    for (const char* id : qzsg::EffectParams::identifiers())
        EXPECT_NE(tree.tree.getRawParameterValue(id), nullptr) << id;
}

TEST(EffectParams, ReadsPlainValuesSwitchesAndChoiceIndices)
{
    qztest::ParamTree tree;
    // Values go in as plain units and not as positions from 0 to 1: 12 here must come back as
    // choice index 12, and -12 for the master as -12 dB.
    tree.set("dlyDiv", 12.0f);
    tree.set("revMix", 0.7f);
    tree.set("abFreeze", 1.0f);
    tree.set("master", -12.0f);
    tree.set("distMode", 3.0f);
    tree.set("echoSync", 1.0f);
    tree.set("echoDiv", 5.0f);
    tree.set("tapeStopT", 2.5f);
    qzsg::EffectSettings s;
    qzsg::EffectParams(tree.tree).readAll(s);
    EXPECT_EQ(s.delay.division, 12);
    EXPECT_NEAR(s.reverb.mix, 0.7f, 1e-6f);
    EXPECT_TRUE(s.abyss.freeze);
    EXPECT_NEAR(s.output.masterDb, -12.0f, 1e-4f);
    EXPECT_EQ(s.distortion.mode, 3);
    EXPECT_TRUE(s.echo.sync);
    EXPECT_EQ(s.echo.division, 5);
    EXPECT_NEAR(s.tapeStop.seconds, 2.5f, 1e-4f);
    // Untouched parameters come through at their defaults.
    EXPECT_TRUE(s.delay.on);
    EXPECT_FALSE(s.lofi.on);
    EXPECT_NEAR(s.output.limitDb, -0.3f, 1e-6f);
}

TEST(EffectChain, ReadingTheBoundTreeMatchesTheSameSettingsGivenDirectly)
{
    qztest::ParamTree tree;
    const auto preset = std::find_if(qzsg::factoryPresets().begin(), qzsg::factoryPresets().end(),
                                     [](const qzsg::Preset& p) { return std::string(p.name) == "Abisso con shimmer"; });
    ASSERT_NE(preset, qzsg::factoryPresets().end());
    for (const auto& [id, value] : preset->values)
        if (tree.tree.getParameter(id) != nullptr)
            tree.set(id, value);
    qzsg::EffectSettings settings;
    // Read after the tree holds the whole preset, because the settings are a snapshot: later
    // changes to the tree would reach the bound chain but not these.
    qzsg::EffectParams(tree.tree).readAll(settings);

    qzsg::EffectChain bound, given;
    bound.bind(tree.tree);
    bound.prepare(sr);
    given.prepare(sr, settings);
    TestLoad load(sr);
    for (int b = 0; b < 200; ++b)
    {
        Stereo x(blockSize);
        load.fill(x.l.data(), x.r.data(), blockSize);
        // Copied before either chain runs, since process overwrites its input; both chains must
        // start from the same samples.
        auto y = x;
        const sg::FxTime t { 120.0, b * blockSize * 2.0 / sr };
        bound.process(x.l.data(), x.r.data(), blockSize, t);
        given.process(y.l.data(), y.r.data(), blockSize, t, settings);
        // Compared exactly, with no tolerance: the two chains should differ only in where their
        // settings come from, so a single parameter read differently can show up as a differing
        // sample.
        ASSERT_EQ(x.l, y.l) << b;
        ASSERT_EQ(x.r, y.r) << b;
    }
}

TEST(EffectChain, ProcessingAllocatesNothing)
{
    qztest::ParamTree tree;
    qzsg::EffectChain bound, given;
    bound.bind(tree.tree);
    bound.prepare(sr);
    const auto settings = everyStageOn();
    given.prepare(sr, settings);
    Stereo x(2048);
    TestLoad load(sr);
    load.fill(x.l.data(), x.r.data(), 2048);

    // Created only after the chains, the buffer and the load are set up, as all of that may
    // allocate. Anything added between here and the check must not allocate either.
    qztest::AllocationCounter counter;
    for (int b = 0; b < 50; ++b)
    {
        const sg::FxTime t { 133.0, b * 0.1 };
        // The buffer is processed in place and not refilled, so each call works on what the one
        // before it left.
        given.process(x.l.data(), x.r.data(), 2048, t, settings);
        // A very short block straight after a long one, and the only call here that sets the
        // optional last argument.
        given.process(x.l.data(), x.r.data(), 7, t, settings, true);
        bound.process(x.l.data(), x.r.data(), 2048, t);
        // Inside the counted stretch on purpose: reset is held to the same rule as process.
        given.reset();
    }
    EXPECT_EQ(counter.count(), 0);
}

TEST(EffectChain, AStageFedNonFiniteSamplesRecoversAtOnce)
{
    struct Case
    {
        const char* stage;
        // Applied on top of everyStageOff, so a failure points to the stage named in the trace.
        std::function<void(qzsg::EffectSettings&)> enable;
    };
    const Case cases[] {
        { "glitch", [](auto& s) { s.glitch = { true, 4, 1.0f, 4, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f }; } },
        { "distortion", [](auto& s) { s.distortion.on = true; } },
        { "tremolo", [](auto& s) { s.tremolo.on = true; } },
        { "chorus", [](auto& s) { s.chorus.on = true; } },
        { "echo", [](auto& s) { s.echo.on = true; } },
        { "delay", [](auto& s) { s.delay.on = true; } },
        { "reverb", [](auto& s) { s.reverb.on = true; } },
        { "abyss", [](auto& s) { s.abyss.on = true; s.abyss.shimmer = 0.5f; } },
        { "tone", [](auto& s) { s.tone = { 6.0f, 6.0f }; } },
        { "lo-fi", [](auto& s) { s.lofi.on = true; s.lofi.degrade = 0.5f; } },
        { "tape stop", [](auto& s) { s.tapeStop.stop = true; } },
        { "anti-hiss", [](auto& s) { s.antiHiss.on = true; } },
    };
    for (const auto& c : cases)
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE(testing::Message() << c.stage << " fed " << bad);
            auto settings = everyStageOff();
            c.enable(settings);
            qzsg::EffectChain chain;
            chain.prepare(sr, settings);
            TestLoad load(sr);
            Stereo x(blockSize);
            for (int b = 0; b < 400; ++b)
            {
                load.fill(x.l.data(), x.r.data(), blockSize);
                // Block 100 comes about 1.07 s in, when the stage already has sound in its memory.
                // The two channels are hit at different samples, so neither relies on the other
                // being bad at the same moment.
                if (b == 100)
                    x.l[10] = x.r[300] = bad;
                chain.process(x.l.data(), x.r.data(), blockSize, { 120.0, b * blockSize * 2.0 / sr }, settings);
                // The block that takes the bad samples is exempt; from the next one on, each
                // sample must be finite. The 299 blocks that follow last about 3.2 s, which gives
                // a bad value kept in a delay line or feedback path time to come round again.
                if (b > 100)
                {
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_TRUE(std::isfinite(x.l[(size_t) i]) && std::isfinite(x.r[(size_t) i])) << "block " << b;
                }
            }
        }
}

TEST(EffectStability, EveryStageAtTheCornersOfItsRangesStaysFiniteAndBounded)
{
    const auto corners = stageCorners();
    // Declared after corners, so it is destroyed first: a future from std::async waits for its
    // thread, and the threads hold references into corners.
    std::vector<std::future<Soak>> runs;
    for (const auto& c : corners)
        runs.push_back(std::async(std::launch::async, [&c] { return Soak::run(60.0, c.make()); }));
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const auto soak = runs[i].get();
        EXPECT_TRUE(soak.finite) << corners[i].name;
        // A linear limit, about 21.6 dB above full scale: it catches a runaway and is no statement
        // about a sensible level.
        EXPECT_LT(soak.loudest, 12.0f) << corners[i].name;
        // Allows the level to double, 6 dB, between the two windows. The small constant lets a
        // stage that ends up silent pass, since 0 < 0 would fail.
        EXPECT_LT(soak.lastRms, 2.0 * soak.firstRms + 1e-3) << corners[i].name << ": its level grew";
    }
}

TEST(EffectStages, TheReverbAndTheDelayGiveTheSameSamplesInBlocksOfAnyLength)
{
    // Both work through a block in stretches (the reverb while none of its lines comes round,
    // the delay a few samples at a time), so where the blocks end must not show. Half way
    // through, at a boundary of every split, the settings change: lines shrinking below their
    // positions or growing, the delay gliding to a new time.
    const auto halfWay = [](auto later) {
        return [later](auto& st, float* l, float* r, int n, const decltype(later)& s, sg::FxTime t) {
            // At 120 BPM one beat is half a second, and render plays one second, so the switch
            // falls on the sample where render forces a block boundary.
            const auto& now = t.beat < 1.0 ? s : later;
            if constexpr (std::is_same_v<decltype(later), sg::Delay::Settings>)
                st.process(l, r, n, now, t);
            else
                st.process(l, r, n, now);
        };
    };
    using Reverb = aw::Verbity2::Settings;
    using Delay = sg::Delay::Settings;
    struct Case
    {
        // Kept beside the stage because the closure hides the rate it was prepared with, and
        // render needs the same one for its length, load and beats.
        double rate;
        StageCorner stage;
    };
    const auto reverb = [&](const char* name, double rate, Reverb first, Reverb then) {
        return Case { rate, corner<aw::Verbity2>(name, first, halfWay(then), rate) };
    };
    const auto delay = [&](const char* name, double rate, Delay first, Delay then) {
        return Case { rate, corner<sg::Delay>(name, first, halfWay(then), rate) };
    };
    const Case cases[] {
        reverb("reverb shrinking", sr, { true, 1.0f, 1.0f, 1.0f }, { true, 0.0f, 0.5f, 1.0f }),
        reverb("reverb growing", sr, { true, 0.0f, 1.0f, 1.0f }, { true, 1.0f, 0.3f, 1.0f }),
        reverb("reverb at 96 kHz", 96000.0, { true, 0.6f, 0.8f, 1.0f }, { true, 0.2f, 0.8f, 1.0f }),
        reverb("reverb at 132.3 kHz", 132300.0, { true, 0.3f, 1.0f, 1.0f }, { true, 0.9f, 1.0f, 1.0f }),
        reverb("reverb at 176.4 kHz", 176400.0, { true, 1.0f, 1.0f, 1.0f }, { true, 0.5f, 1.0f, 1.0f }),
        delay("delay", sr, { true, 10, 0.95f, 0.5f, 0.5f, 1.0f, 1.0f }, { true, 0, 0.95f, 0.5f, 0.5f, 1.0f, 1.0f }),
        delay("delay at 44.1 kHz", 44100.0, { true, 0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, { true, 16, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }),
    };
    for (const auto& c : cases)
    {
        const double rate = c.rate;
        const auto render = [&](size_t piece) {
            // Has to come before make, so that the stage in each render starts from the same
            // noise; otherwise the renders could differ for reasons unrelated to block length.
            sg::restartNoiseSeeds(17); // the reverb's noise seeds
            const auto stage = c.stage.make();
            Stereo x((size_t) rate);
            TestLoad(rate).fill(x.l.data(), x.r.data(), (int) x.size());
            const size_t half = x.size() / 2;
            for (size_t start = 0; start < x.size();)
            {
                // Cuts a block short at the half-way point and at the end. At 48 kHz with pieces
                // of 512, 46 blocks reach 23552, the next has 448 samples up to 24000, and the
                // second half starts afresh there.
                const size_t end = std::min({ start + piece, start < half ? half : x.size() });
                stage(x.l.data() + start, x.r.data() + start, (int) (end - start), { 120.0, (double) start * 2.0 / rate });
                start = end;
            }
            return x;
        };
        // Large enough to give one block per half, yet halved so that start + piece can't wrap:
        // with SIZE_MAX, the second half would get an end before its own start.
        const auto whole = render(SIZE_MAX / 2);
        for (const size_t piece : { 1, 7, 37, 512 })
        {
            const auto pieces = render(piece);
            EXPECT_EQ(pieces.l, whole.l) << c.stage.name << " in blocks of " << piece;
            EXPECT_EQ(pieces.r, whole.r) << c.stage.name << " in blocks of " << piece;
        }
    }
}

TEST(EffectStability, TheWholeChainUnderEveryFactorySoundStaysFiniteAndSteady)
{
    const auto& presets = qzsg::factoryPresets();
    // Filled completely before the first thread starts, because the threads keep references to its
    // elements and a later push_back could move them.
    std::vector<qzsg::EffectSettings> settings;
    for (const auto& p : presets)
        settings.push_back(applyPreset(p));

    std::vector<std::future<Soak>> runs;
    for (const auto& s : settings)
        runs.push_back(std::async(std::launch::async, [&s] {
            auto chain = std::make_shared<qzsg::EffectChain>();
            chain->prepare(sr, s);
            return Soak::run(60.0, [chain, &s](float* l, float* r, int n, sg::FxTime t) { chain->process(l, r, n, t, s); });
        }));
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto soak = runs[i].get();
        EXPECT_TRUE(soak.finite) << presets[i].name;
        // The bound is the preset's own limiter setting turned into a gain, about 0.966 for -0.3
        // dB. Touching the ceiling is allowed, passing it is not.
        EXPECT_LE(soak.loudest, qzsg::OutputStage::gainOfDb(settings[i].output.limitDb)) << presets[i].name;
        EXPECT_LT(soak.lastRms, 2.0 * soak.firstRms + 1e-3) << presets[i].name << ": its level grew";
    }
}
