// The voices rendered in groups, four side by side in vector lanes, against the same voices each
// through its own chain: the mix and every voice's state must come out bit for bit the same,
// across the filter shapes, envelope stages, gates, releases, sample ends, cutoff movement and
// voices the lanes do not take mixed in between.
#include "EngineFixtures.h"

#include "engine/VoiceGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using enginetest::kRate;

// One sound to compare under: set is applied on top of the common parameters of startVoices, and
// what names it in failure messages.
struct Setting
{
    const char* what;
    std::function<void(sg::Params&)> set;
};

// Built once on the first call and handed out by reference. An entry changes just the fields it
// names; the rest keep what startVoices or the engine's defaults gave them.
const std::vector<Setting>& settings()
{
    static const std::vector<Setting> all = {
        { "the default sound", [](sg::Params&) {} },
        { "low-pass 24 dB on its envelope, the high-pass resonant", [](sg::Params& p) {
              p.fSlope = 1; p.cutoff = 900.0f; p.reso = 0.6f; p.fEnv = 0.5f; p.hpCut = 200.0f; p.hpReso = 0.4f; } },
        { "band-pass 12 dB", [](sg::Params& p) { p.fType = 1; p.cutoff = 1500.0f; p.fEnv = -0.3f; } },
        { "band-pass 24 dB", [](sg::Params& p) { p.fType = 1; p.fSlope = 1; p.cutoff = 700.0f; } },
        { "high-pass 12 dB", [](sg::Params& p) { p.fType = 2; p.cutoff = 500.0f; p.fEnv = 0.2f; } },
        { "high-pass 24 dB, Scala", [](sg::Params& p) { p.fType = 2; p.fSlope = 1; p.fModel = 1; p.cutoff = 300.0f; } },
        { "low-pass wide open and bypassed", [](sg::Params& p) { p.cutoff = 22000.0f; p.reso = 0.0f; } },
        { "the filter off", [](sg::Params& p) { p.fOn = false; } },
        { "the Scala ladder, which the lanes leave out", [](sg::Params& p) { p.fModel = 1; p.fSlope = 1; p.reso = 0.5f; } },
        { "short envelopes through every stage", [](sg::Params& p) {
              p.aA = 0.001f; p.aD = 0.02f; p.aS = 0.4f; p.aR = 0.01f; p.fA = 0.003f; p.fD = 0.01f; p.fS = 0.2f;
              p.fR = 0.005f; p.fEnv = 0.7f; p.cutoff = 2000.0f; } },
        { "one shot to the end of a short region", [](sg::Params& p) { p.slotA.Loop = 1; p.slotA.End = 0.05f; } },
        { "both slots, B gated by its own end", [](sg::Params& p) {
              p.srcB = sg::srcOwnMap; p.morph = 0.5f; p.slotB.End = 0.04f; p.slotA.Wow = 0.4f; } },
    };
    return all;
}

// Owns the sample map and library that the engine and the render context point at with raw
// pointers, so it must outlive them.
struct Fixture
{
    std::shared_ptr<sg::KeyMap> map = enginetest::mapOf({ enginetest::sineSample(330.0, 30000, 60, 2, 0.6, 44100.0) });
    sg::Library library;
};

// Voices of both kinds in one engine: plain notes the lanes take, notes with their own tone
// filter and given-sample voices they leave to their own chain, some with a duration.
std::unique_ptr<sg::Engine> startVoices(const Fixture& fx, const Setting& setting)
{
    auto engine = std::make_unique<sg::Engine>();
    engine->prepare(kRate);
    sg::Params& p = engine->params;
    p.srcA = 1;
    p.srcB = -1;
    p.genOn = false;
    p.poly = 64;
    p.morphRnd = 0.0f;
    p.waveRnd = 0.0f;
    // Runs after the common values so that a setting can override them, as the last one does with
    // srcB.
    setting.set(p);
    engine->library = &fx.library;
    engine->sources.mapA = fx.map.get();
    engine->sources.mapB = fx.map.get();
    engine->sources.levelOfMapA = 0;
    engine->sources.levelOfMapB = 1;
    for (int k = 0; k < 23; ++k)
    {
        sg::VoiceStart vs;
        vs.note = 40 + 2 * k;
        vs.key = vs.note;
        vs.velocity = 0.3f + 0.03f * (float) k;
        vs.pan = -0.9f + 0.08f * (float) k;
        vs.seed = 77u + (uint32_t) k;
        // With k from 0 to 22, tone goes to voices 3, 10 and 17, a sample to 5 and 16, and a
        // duration to 2, 7, 12, 17 and 22. That leaves 18 voices with neither tone nor sample,
        // which is no multiple of four.
        if (k % 7 == 3)
            vs.tone = 3000.0f;
        if (k % 5 == 2)
            vs.duration = 0.002 * (k + 1);
        if (k % 11 == 5)
            vs.sample = fx.map->samples[0].get();
        engine->startVoice(vs);
    }
    return engine;
}

// Compares with exact equality, floats included, since a tolerance would hide a rounding
// difference between the two paths. EXPECT rather than ASSERT lets one run report all the fields
// that differ.
void expectSameVoice(const sg::Voice& a, const sg::Voice& b, const char* what, int v)
{
    EXPECT_EQ(a.isActive(), b.isActive()) << what << ", voice " << v;
    EXPECT_EQ(a.ampEnv.stage, b.ampEnv.stage) << what << ", voice " << v;
    EXPECT_EQ(a.ampEnv.level, b.ampEnv.level) << what << ", voice " << v;
    EXPECT_EQ(a.filterEnv.stage, b.filterEnv.stage) << what << ", voice " << v;
    EXPECT_EQ(a.filterEnv.level, b.filterEnv.level) << what << ", voice " << v;
    EXPECT_EQ(a.ampFrames, b.ampFrames) << what << ", voice " << v;
    EXPECT_EQ(a.filterFrames, b.filterFrames) << what << ", voice " << v;
    EXPECT_EQ(a.level, b.level) << what << ", voice " << v;
    EXPECT_EQ(a.gateLeft, b.gateLeft) << what << ", voice " << v;
    EXPECT_EQ(a.filterCountdown, b.filterCountdown) << what << ", voice " << v;
    EXPECT_EQ(a.fading, b.fading) << what << ", voice " << v;
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(a.svfState[0][c].s1, b.svfState[0][c].s1) << what << ", voice " << v;
        EXPECT_EQ(a.svfState[1][c].s2, b.svfState[1][c].s2) << what << ", voice " << v;
        EXPECT_EQ(a.hpState[c].s1, b.hpState[c].s1) << what << ", voice " << v;
    }
}
} // namespace

TEST(VoiceGroups, LanesGiveEachVoiceItsOwnChainBitForBit)
{
    Fixture fx;
    // The same object serves all settings in turn, so anything it kept from an earlier set of
    // voices could show up as a difference.
    auto groups = std::make_unique<sg::VoiceGroups>();
    // Lengths mix a single frame, odd counts and long runs, so blocks also end at points that are
    // not multiples of four. They add up to 4994 frames.
    constexpr int kBlocks[] = { 300, 128, 517, 64, 1, 255, 900, 129, 2000, 700 };
    for (const Setting& setting : settings())
    {
        auto engine = startVoices(fx, setting);
        // Both vectors are copies of the started voices taken before a frame is rendered, so the
        // two paths begin from identical state. The engine itself renders nothing here; it
        // supplies the voices and the parameters.
        std::vector<sg::Voice> own(engine->voices, engine->voices + sg::Engine::kMaxVoices);
        std::vector<sg::Voice> grouped = own;
        sg::FrameContext ctx;
        int frame = 0;
        float peak = 0.0f;
        for (int b = 0; b < (int) std::size(kBlocks); ++b)
        {
            const int n = kBlocks[b];
            ctx.prepareBlock(engine->params, kRate);
            ctx.library = &fx.library;
            std::vector<sg::FrameMod> mods((size_t) n);
            for (int k = 0; k < n; ++k, ++frame)
            {
                // The cutoff moves in steps, so the coefficients are worked out now and then.
                mods[(size_t) k].cutoffOctaves = 0.25f * (float) ((frame / 700) % 3);
                mods[(size_t) k].panLeft = 1.3f;
                mods[(size_t) k].panRight = 1.1f;
                // The slot levels glide, as a host's lane mute or gain makes them.
                mods[(size_t) k].slotLevel[0] = 1.0f - 0.0001f * (float) (frame % 5000);
                // Over the 4994 frames slot 0 slides from 1.0 to about 0.5, while slot 1 climbs to
                // 0.8 and jumps back to 0.5 at frame 3000.
                mods[(size_t) k].slotLevel[1] = 0.5f + 0.0001f * (float) (frame % 3000);
            }
            // The releases fall after three blocks, at frame 945. Both copies get them at the same
            // point, or their envelopes would part.
            if (b == 3)
                for (int v = 0; v < sg::Engine::kMaxVoices; v += 3)
                {
                    own[(size_t) v].release();
                    grouped[(size_t) v].release();
                }
            std::vector<float> ownL((size_t) n, 0.0f), ownR((size_t) n, 0.0f);
            std::vector<float> laneL((size_t) n, 0.0f), laneR((size_t) n, 0.0f);
            // Idle voices are skipped here but passed to the groups, which have to cope with them.
            // Float sums depend on the order of adding, so the grouped mix has to add up just as
            // this loop does in voice order.
            for (auto& v : own)
                if (v.isActive())
                    v.renderStretch(ctx, mods.data(), n, ownL.data(), ownR.data());
            groups->render(grouped.data(), (int) grouped.size(), ctx, mods.data(), n, laneL.data(), laneR.data());
            for (int k = 0; k < n; ++k)
                peak = std::max(peak, std::abs(ownL[(size_t) k]));
            // Comparing bytes is stricter than ==: 0.0 and -0.0 count as different.
            EXPECT_EQ(0, std::memcmp(ownL.data(), laneL.data(), sizeof(float) * (size_t) n))
                << setting.what << ": block " << b;
            EXPECT_EQ(0, std::memcmp(ownR.data(), laneR.data(), sizeof(float) * (size_t) n))
                << setting.what << ": block " << b;
        }
        for (int v = 0; v < sg::Engine::kMaxVoices; ++v)
            expectSameVoice(own[(size_t) v], grouped[(size_t) v], setting.what, v);
        // Two silent mixes would also match, so this shows the comparison had sound to work on.
        EXPECT_GT(peak, 0.01f) << setting.what << ": the voices should sound";
    }
}
