// A played sample's pitch and level against its root note, its rate, tuning and overrides.
#include "EngineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;

namespace
{
struct Played
{
    double hz = 0.0;
    double rms = 0.0;
};

// Plays one note on an engine whose map holds just this sample. The map is declared before the
// engine that points at it, so it is destroyed after it. The first 2400 of 24000 frames are left
// out of both measurements to keep the start of the note from colouring them.
Played playAndMeasure(const sg::SamplePtr& sample, int note, const std::function<void(sg::Engine&)>& adjust = {})
{
    auto map = mapOf({ sample });
    auto e = plainEngine(map.get());
    if (adjust)
        adjust(*e);
    // adjust has to run before this, so that the voice starts with the changed parameters and
    // overrides.
    e->play(note, 1.0f, true, note);
    const Stereo out = renderFrames(*e, 24000);
    return { frequency(out.left, 2400, 24000), rms(out.left, 2400, 24000) };
}

// One set shared by the whole process. Values stored here last until overwritten, so a test that
// changes them must put them back.
sg::OverrideSet& overrides()
{
    static sg::OverrideSet set;
    return set;
}
} // namespace

TEST(VoicePlay, PitchFollowsRootNoteRateTuningAndVarispeed)
{
    struct Case
    {
        const char* what;
        int root, note;
        double recordedRate;
        float cents, vari;
        bool keytrack;
        double wantHz;
    };
    // The wanted pitch is 440 Hz times 2 to the power of semitones / 12: seven down gives 293.7
    // Hz. A sample marked 30 cents sharp is played lower to make up for it, at 432.4 Hz. One
    // recorded at 24 kHz must still sound at 440.
    const Case cases[] = {
        { "at its root", 60, 60, 48000.0, 0.0f, 0.0f, true, 440.0 },
        { "an octave up", 60, 72, 48000.0, 0.0f, 0.0f, true, 880.0 },
        { "a fifth down", 60, 53, 48000.0, 0.0f, 0.0f, true, 440.0 * std::pow(2.0, -7.0 / 12.0) },
        { "recorded at 24 kHz", 60, 60, 24000.0, 0.0f, 0.0f, true, 440.0 },
        { "30 cents sharp, corrected", 60, 60, 48000.0, 30.0f, 0.0f, true, 440.0 * std::pow(2.0, -0.3 / 12.0) },
        { "varispeed +12", 60, 60, 48000.0, 0.0f, 12.0f, true, 880.0 },
        { "keytrack off", 60, 72, 48000.0, 0.0f, 0.0f, false, 440.0 },
    };
    for (const auto& c : cases)
    {
        auto s = sineSample(440.0, 48000, c.root, 1, 0.5, c.recordedRate);
        s->cents = c.cents;
        const Played p = playAndMeasure(s, c.note, [&](sg::Engine& e) {
            e.params.slotA.Vari = c.vari;
            e.params.slotA.Key = c.keytrack;
        });
        // Checking the ratio keeps the tolerance equal at all pitches: 2e-4 is about a third of a
        // cent.
        EXPECT_NEAR(p.hz / c.wantHz, 1.0, 2e-4) << c.what;
    }
}

TEST(VoicePlay, LevelFollowsSourceLevelNormalisationAndOverrides)
{
    struct Case
    {
        const char* what;
        float pianoLvl;
        bool normalise;
        float gainDb, cents;
        double wantGain, wantHz;
    };
    // Normalising brings the 0.5 peak up to 0.891, about 1 dB below full scale, hence a gain of
    // 1.782. Override cents raise the pitch, to 452.9 Hz for +50, where a sample's own cents lower
    // it.
    const Case cases[] = {
        { "unity", 1.0f, false, 0.0f, 0.0f, 1.0, 440.0 },
        { "half level", 0.5f, false, 0.0f, 0.0f, 0.5, 440.0 },
        { "normalised from peak 0.5", 1.0f, true, 0.0f, 0.0f, 0.891 / 0.5, 440.0 },
        { "+6 dB and +50 cents", 1.0f, false, 6.0f, 50.0f, std::pow(10.0, 6.0 / 20.0), 440.0 * std::pow(2.0, 0.5 / 12.0) },
    };
    for (const auto& c : cases)
    {
        auto s = sineSample(440.0, 48000, 60, 2, 0.5);
        overrides()[0][0].store(c.gainDb);
        overrides()[1][0].store(c.cents);
        const Played p = playAndMeasure(s, 60, [&](sg::Engine& e) {
            e.params.pianoLvl = c.pianoLvl;
            e.params.slotA.Norm = c.normalise;
            e.sources.ovA = &overrides();
        });
        EXPECT_NEAR(p.rms / (0.5 / std::sqrt(2.0) * c.wantGain), 1.0, 2e-3) << c.what;
        EXPECT_NEAR(p.hz / c.wantHz, 1.0, 2e-4) << c.what;
    }
    // The set outlives this test. The checks above are EXPECTs, so a failed one still gets here.
    overrides()[0][0].store(0.0f);
    overrides()[1][0].store(0.0f);
}

TEST(VoicePlay, StereoSamplesKeepTheirChannelsAndMorphIsEqualPower)
{
    auto a = sineSample(440.0, 48000, 60, 2, 0.5);
    auto b = sineSample(440.0, 48000, 60, 2, 0.5);
    auto mapA = mapOf({ a });
    auto mapB = mapOf({ b });
    struct Case
    {
        float morph;
        double want;
    };
    // At 0.5 an equal-power law gives both slots cos(pi/4) = 0.707. The two samples are identical
    // and in phase, so they add up to 1.414; a linear crossfade would give 1.0.
    for (const Case c : { Case { 0.0f, 1.0 }, Case { 1.0f, 1.0 }, Case { 0.5f, 2.0 * std::cos(M_PI / 4.0) } })
    {
        auto e = plainEngine(mapA.get());
        e->params.srcB = sg::srcOwnMap;
        e->sources.mapB = mapB.get();
        e->params.morph = c.morph;
        e->play(60, 1.0f, true, 60);
        const Stereo out = renderFrames(*e, 12000);
        EXPECT_NEAR(rms(out.left, 2400, 12000) / (0.5 / std::sqrt(2.0) * c.want), 1.0, 2e-3) << c.morph;
        // The two-channel test sample carries its left signal inverted on the right, so mixing the
        // channels together would break the mirror.
        for (size_t i = 2400; i < 2500; ++i)
            ASSERT_NEAR(out.right[i], -out.left[i], 1e-6);
    }
}

TEST(VoicePlay, FiltersBypassWhereTheyLeaveTheSoundAlone)
{
    struct Case
    {
        double rate;
        float cutoff, reso, hpCut, hpReso;
        bool lpBypass, hpBypass;
    };
    // In these rows a filter is bypassed only at zero resonance and with its cutoff at the open
    // end: 16 kHz is too low for the low-pass, and 25 Hz already too high for the high-pass.
    const Case cases[] = {
        { 44100.0, 20000.0f, 0.0f, 20.0f, 0.0f, true, true },
        { 44100.0, 20000.0f, 0.1f, 20.0f, 0.0f, false, true },
        { 44100.0, 20000.0f, 0.0f, 25.0f, 0.0f, true, false },
        { 48000.0, 16000.0f, 0.0f, 20.0f, 0.1f, false, false },
    };
    auto s = sineSample(440.0, 48000);
    auto map = mapOf({ s });
    for (const auto& c : cases)
    {
        auto e = plainEngine(map.get());
        e->prepare(c.rate);
        e->params.fOn = true;
        e->params.fKey = 0.0f;
        e->params.fVel = 0.0f;
        e->params.cutoff = c.cutoff;
        e->params.reso = c.reso;
        e->params.hpCut = c.hpCut;
        e->params.hpReso = c.hpReso;
        e->play(60, 1.0f, true, 60);
        renderFrames(*e, 64);
        EXPECT_EQ(e->voices[0].lpBypass, c.lpBypass) << c.cutoff << " " << c.reso;
        EXPECT_EQ(e->voices[0].hpBypass, c.hpBypass) << c.hpCut;
    }
}

TEST(VoicePlay, ResonantFilterDoesNotRunAwayAndSettlesOnSilence)
{
    // A full-scale 3 kHz tone right on the cutoff at full resonance drives the filter hard. The
    // limit of 100 is loose: it catches a filter that diverges and accepts a strong resonant peak.
    auto s = sineSample(3000.0, 48000, 60, 1, 1.0);
    auto map = mapOf({ s });
    for (int model = 0; model <= 1; ++model)
        for (int slope = 0; slope <= 1; ++slope)
            for (int type = 0; type <= 2; ++type)
            {
                auto e = plainEngine(map.get());
                e->params.fOn = true;
                e->params.fModel = model;
                e->params.fSlope = slope;
                e->params.fType = type;
                e->params.cutoff = 3000.0f;
                e->params.reso = 1.0f;
                e->params.hpReso = 1.0f;
                e->params.hpCut = 200.0f;
                e->play(60, 1.0f, true, 60);
                const Stereo out = renderFrames(*e, 48000);
                for (float v : out.left)
                    ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 100.0f) << model << slope << type;
            }
}
