// The generator: seed steps worked out by hand for short runs, the draw order of one step,
// sequence mutations, reverse notes scheduled ahead of their step, and the end of a seed.
#include "GeneratorTestSupport.h"

#include "engine/Tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace enginetest;

namespace
{
struct GeneratorRig
{
    // Must stay above the engine: members are built in this order and destroyed in reverse, and
    // the engine holds only a plain pointer to the map.
    std::shared_ptr<sg::KeyMap> map = mapOf({ sineSample(220.0, 48000, 60) });
    std::unique_ptr<sg::Engine> e = plainEngine(map.get());

    GeneratorRig() { steadyGenerator(e->params); }

    // The note starts at the engine's present beat; on a fresh rig that is beat 0, so the first
    // 1/8 step falls on beat 0.5.
    void playAndRun(double beats, int note = 60, float velocity = 0.8f)
    {
        e->play(note, velocity, true, note);
        renderFrames(*e, beatsToSamples(beats));
    }
};

struct Expected
{
    double beat;
    int note;
    int kind;
    float velocity; // NaN: not checked
};

// Compares in the order of logging, which is the order of scheduling and not always that of
// sounding.
void expectLog(const std::vector<Logged>& got, const std::vector<Expected>& want)
{
    // A wrong count leaves this helper at once, so the loop cannot index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_NEAR(got[i].beat, want[i].beat, 1e-6);
        EXPECT_EQ(got[i].note, want[i].note);
        EXPECT_EQ(got[i].kind, want[i].kind);
        if (!std::isnan(want[i].velocity))
        {
            EXPECT_NEAR(got[i].velocity, want[i].velocity, 1e-4);
        }
    }
}

constexpr float kAny = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(Generator, PlainStepsDecayAndFoldIntoRange)
{
    GeneratorRig rig;
    auto& p = rig.e->params;
    p.genDecay = 6.0f;
    p.genRange = 1;
    onlyInterval(p, 8); // two octaves up, folded back to one

    rig.e->play(60, 0.8f, true, 60);
    std::vector<float> l(1), r(1);
    // One frame at beat 0 is enough: the step at 0.5 is already queued and logged then, one step
    // ahead of its time.
    rig.e->render(l.data(), r.data(), 1);
    ASSERT_EQ(rig.e->echoes.size(), 1u);
    const auto& first = rig.e->echoes[0];
    EXPECT_NEAR(first.beat, 0.5 - 0.004 * 2.0, 1e-12); // 4 ms early at 120 BPM
    EXPECT_EQ(first.start.note, 72);
    // The echo sounds note 72 but keeps the key that was played.
    EXPECT_EQ(first.start.key, 60);
    EXPECT_TRUE(first.start.generated);
    EXPECT_FALSE(first.start.reverse);
    // Gate 0.9 of a step of half a beat, at half a second a beat: 0.225 s.
    EXPECT_NEAR(first.start.duration, 0.9 * 0.5 * 0.5, 1e-6);

    renderFrames(*rig.e, beatsToSamples(3.0));
    // Each step loses 6 dB, a factor of 10^(-6/20), about 0.501. From 0.8 this gives about 0.401,
    // 0.201, 0.101 and 0.050.
    expectLog(logOf(*rig.e), { { 0.5, 72, 1, 0.8f * std::pow(10.0f, -0.3f) },
                               { 1.0, 72, 1, 0.8f * std::pow(10.0f, -0.6f) },
                               { 1.5, 72, 1, 0.8f * std::pow(10.0f, -0.9f) },
                               { 2.0, 72, 1, 0.8f * std::pow(10.0f, -1.2f) } });
    EXPECT_FALSE(rig.e->seeds[0].active);
    // The four repeats are used up, and that is what ends the seed.
    EXPECT_EQ(rig.e->seeds[0].count, 4);
}

TEST(Generator, StepCasesWorkedOutByHand)
{
    struct Case
    {
        const char* name;
        std::function<void(sg::Params&)> setup;
        // Must be long enough for the seed to finish, because every case ends by checking that it
        // is no longer active.
        double beats;
        std::vector<Expected> log;
        std::function<void(const std::vector<Logged>&)> check = {}; // instead of the log, when set
    };
    const std::vector<Case> cases {
        { "no probability uses up the repeats silently", [](sg::Params& p) { p.genProb = 0.0f; }, 4.0, {} },
        { "walking up octaves folds at the range",
          [](sg::Params& p) { p.genWalk = true; },
          3.0,
          { { 0.5, 72, 1, 0.8f }, { 1.0, 84, 1, 0.8f }, { 1.5, 84, 1, 0.8f }, { 2.0, 84, 1, 0.8f } } },
        { "a major third snaps to the lower of two minor-pentatonic neighbours",
          [](sg::Params& p) {
              // Four semitones up from 60 is 64, midway between 63 and 65 in this scale; the tie
              // goes down to 63.
              onlyInterval(p, 2);
              p.scale = 9;
              p.genReps = 1;
          },
          1.0,
          { { 0.5, 63, 1, 0.8f } } },
        { "swing moves odd steps of 1/8 by an eighth of a beat",
          [](sg::Params& p) { p.genSwing = 0.5f; },
          3.0,
          { { 0.625, 72, 1, kAny }, { 1.0, 72, 1, kAny }, { 1.625, 72, 1, kAny }, { 2.0, 72, 1, kAny } } },
        { "6 dB per step falls silent after the fourth echo",
          [](sg::Params& p) {
              // Eight repeats are allowed, yet the seed stops after four: the fourth echo is at
              // about 0.0505, and a fifth would be at about 0.025, too quiet to be played.
              p.genDecay = 6.0f;
              p.genReps = 8;
          },
          5.0,
          { { 0.5, 72, 1, kAny }, { 1.0, 72, 1, kAny }, { 1.5, 72, 1, kAny }, { 2.0, 72, 1, 0.0505f } } },
        { "a sequence climbs its degrees with the first step accented",
          [](sg::Params& p) {
              p.genMode = 1;
              // Degrees 0, 2, 4 and 7 of the major scale on 60 are 60, 64, 67 and 72. The fifth
              // repeat wraps to the first step and gets the accent again: 0.8 against 0.64 for the
              // others.
              p.seqPat = 0; // 0 2 4 7
              p.scale = 1;
              p.accent = 0.5f;
              p.genReps = 5;
          },
          3.0,
          { { 0.5, 60, 1, 0.8f }, { 1.0, 64, 1, 0.64f }, { 1.5, 67, 1, 0.64f }, { 2.0, 72, 1, 0.64f },
            { 2.5, 60, 1, 0.8f } } },
        { "rests of a pattern count but leave no entry",
          [](sg::Params& p) {
              p.genMode = 1;
              p.seqPat = 6; // 7 4 0 - 7 4 - -
              p.scale = 1;
              // All eight steps are used up, but the rests at beats 2.0, 3.5 and 4.0 log nothing,
              // which leaves five entries.
              p.genReps = 8;
              p.accent = 0.0f;
          },
          5.0,
          { { 0.5, 72, 1, 0.8f }, { 1.0, 67, 1, 0.8f }, { 1.5, 60, 1, 0.8f }, { 2.5, 72, 1, 0.8f },
            { 3.0, 67, 1, 0.8f } } },
        { "a random octave of 1 moves every step by an octave",
          [](sg::Params& p) {
              // No interval of its own, so each note is 60 moved by 12 up or down. The direction
              // is drawn, hence a check function in place of a fixed list.
              onlyInterval(p, 0);
              p.octRnd = 1.0f;
              p.genReps = 6;
          },
          4.0,
          {},
          [](const std::vector<Logged>& got) {
              ASSERT_EQ(got.size(), 6u);
              for (const auto& g : got)
                  EXPECT_TRUE(g.note == 48 || g.note == 72) << g.note;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so neither settings nor the state of the random generator carry
        // over.
        GeneratorRig rig;
        c.setup(rig.e->params);
        rig.playAndRun(c.beats);
        if (c.check)
            c.check(logOf(*rig.e));
        else
            expectLog(logOf(*rig.e), c.log);
        EXPECT_FALSE(rig.e->seeds[0].active);
    }
}

TEST(Generator, HeldSeedEndsWithItsKey)
{
    GeneratorRig rig;
    rig.e->params.genHeld = true;
    rig.e->params.genReps = 16;
    rig.playAndRun(1.2);
    ASSERT_EQ(logOf(*rig.e).size(), 3u); // steps at 0.5, 1.0 and 1.5 are scheduled by beat 1.0
    rig.e->releaseKey(60);
    renderFrames(*rig.e, beatsToSamples(3.0));
    // The step at 1.5 was logged before the release and stays; what the release stops is any
    // further step.
    EXPECT_EQ(logOf(*rig.e).size(), 3u);
    EXPECT_FALSE(rig.e->seeds[0].active);

    // Without "genHeld" the release only marks the seed; it plays its repeats out.
    GeneratorRig loose;
    loose.e->params.genReps = 6;
    // 1.2 and 3.0 beats reach beat 4.2, past the sixth step at 3.0, so all repeats have had their
    // turn.
    loose.playAndRun(1.2);
    loose.e->releaseKey(60);
    renderFrames(*loose.e, beatsToSamples(3.0));
    EXPECT_EQ(logOf(*loose.e).size(), 6u);
    EXPECT_FALSE(loose.e->seeds[0].held);
}

TEST(Generator, ReverseNotesAreScheduledAheadAndLandOnTheirStep)
{
    GeneratorRig rig;
    auto& p = rig.e->params;
    p.genRev = 1.0f;
    p.genRevDiv = 8; // 1/8.: three quarters of a beat, two steps of look-ahead
    p.genReps = 3;
    p.revLvl = -6.0f;
    rig.e->play(60, 0.8f, true, 60);

    std::vector<float> l(1), r(1);
    rig.e->render(l.data(), r.data(), 1);
    // Step 1 (beat 0.5) would have had to start a quarter beat ago: it becomes a plain echo.
    // Step 2 (beat 1.0) waits to start at beat 0.25 and lands on its step.
    ASSERT_EQ(rig.e->echoes.size(), 2u);
    // Found by its mark rather than by its index, so the test does not rest on the order of the
    // queue.
    const sg::EchoEvent* reverse = nullptr;
    for (const auto& ev : rig.e->echoes)
        if (ev.start.reverse)
            reverse = &ev;
    ASSERT_NE(reverse, nullptr);
    EXPECT_NEAR(reverse->beat, 0.25, 1e-12);
    EXPECT_NEAR(reverse->start.reverseLength, 0.375, 1e-12); // 0.75 beat at 120 BPM
    // revLvl of -6 dB as a linear gain, about 0.501.
    EXPECT_NEAR(reverse->start.gain, std::pow(10.0f, -0.3f), 1e-5);
    EXPECT_EQ(reverse->start.duration, -1.0);
    // The log gives the beat where the reverse lands, 1.0, although its voice starts at 0.25. Both
    // entries are written when the steps are scheduled.
    expectLog(logOf(*rig.e), { { 0.5, 72, 1, kAny }, { 1.0, 72, 2, kAny } });

    auto reverseVoices = [&] {
        int n = 0;
        for (const auto& v : rig.e->voices)
            n += v.isActive() && v.reverse ? 1 : 0;
        return n;
    };
    EXPECT_EQ(reverseVoices(), 0);
    // A quarter beat is 6000 frames. With the single frame rendered earlier this makes 6000 done,
    // frames 0 to 5999, so the frame rendered next is the first at beat 0.25, and the voice must
    // start exactly there.
    renderFrames(*rig.e, beatsToSamples(0.25) - 1);
    EXPECT_EQ(reverseVoices(), 0);
    rig.e->render(l.data(), r.data(), 1);
    EXPECT_EQ(reverseVoices(), 1);

    renderFrames(*rig.e, beatsToSamples(1.0));
    expectLog(logOf(*rig.e), { { 0.5, 72, 1, kAny }, { 1.0, 72, 2, kAny }, { 1.5, 72, 2, kAny } });
}

// The same step computed again straight from the order of draws: catches any draw that is
// added, lost or moved.
TEST(Generator, OneStepDrawsInItsFixedOrder)
{
    GeneratorRig rig;
    auto& p = rig.e->params;
    p.genRevDiv = 10; // step 1's reverse is too late: it is a plain echo or grain hit
    p.genHuman = 20.0f;
    p.genVelRnd = 0.3f;
    p.genRev = 0.5f;
    p.genGrain = 0.5f;
    p.gateRnd = 0.5f;
    p.ratchet = 1.0f;
    p.noteRnd = 0.5f;
    p.octRnd = 0.5f;
    p.genPan = 0.7f;
    p.waveRnd = 0.3f;
    p.morphRnd = 0.4f;
    p.i5 = true;
    p.i3m = true;
    p.scale = 1;
    // A copy of the settings from before the note, from which the expected values are worked out.
    const sg::Params settings = p;
    rig.e->play(60, 0.9f, true, 60);

    sg::Rng r(0x12345678u);
    // Replaced after play, whose own draws would otherwise come first, and before the first
    // render, where the step is computed. The engine gets a copy, so r below runs through the same
    // draws on its own.
    rig.e->rng = r;
    std::vector<float> l(1), rr(1);
    rig.e->render(l.data(), rr.data(), 1);

    // Expected, draw by draw.
    ASSERT_TRUE(settings.genProb > r.unit());
    // At most 0.04 beat either way, so the step falls between 0.46 and 0.54.
    const double t = 0.5 + r.bipolar() * 20.0 * 0.001 * 2.0; // 20 ms at two beats a second
    const float x = r.unit() * 3.0f; // i3m, i5, i8 in table order
    // Three intervals with equal shares of 0 to 3: a draw of 0.4 gives a minor third, 1.5 a fifth
    // and 2.5 an octave.
    int n = 60 + (x <= 1.0f ? 3 : x <= 2.0f ? 7 : 12);
    if (n == 63)
        n = 62; // snapped to C major: 63 lies between 62 and 64, the lower wins
    if (0.5f > r.unit())
    {
        static const int majorDegrees[15] = { -12, -10, -8, -7, -5, -3, -1, 0, 2, 4, 5, 7, 9, 11, 12 };
        // Fifteen degrees from -7 to 7 in semitones; the middle one, index 7, is the played note
        // itself. The pick is drawn only when the chance above hits, so the number of draws is not
        // the same for every step.
        n = 60 + majorDegrees[r.next() % 15u];
    }
    if (0.5f > r.unit())
        n += r.unit() < 0.5f ? 12 : -12;
    // The first step has no decay, so the power is 1 and the velocity falls in 0.63 to 0.9.
    const float v = std::pow(10.0f, 0.0f) * 0.9f * (1.0f - 0.3f * r.unit());
    // A draw whose value is not checked here, but it has to be taken to keep the later ones in
    // step.
    r.next();
    const float wave = settings.wave + 0.3f * r.bipolar();
    const uint32_t seed = r.next();
    const float pan = r.bipolar() * 0.7f;
    const float morph = std::clamp(settings.morph + (0.4f + settings.genJump) * r.bipolar() * 0.7f, 0.0f, 1.0f);
    r.unit(); // reverse wanted or not: too late either way
    const bool grain = 0.5f > r.unit();
    // A step of 0.25 s at a gate of 0.9 is 0.225 s, moved by up to 40 percent: 0.135 to 0.315 s,
    // and half as long again for a grain hit. 0.03 s is the floor.
    const double duration = std::max(0.03, 0.9 * 0.25 * (1.0 + 0.8 * 0.5 * r.bipolar())) * (grain ? 1.5 : 1.0);
    ASSERT_TRUE(1.0f > r.unit()); // the ratchet
    const uint32_t ratchetSeed = r.next();

    const auto log = logOf(*rig.e);
    ASSERT_GE(log.size(), 2u);
    EXPECT_NEAR(log[0].beat, t, 1e-6);
    EXPECT_EQ(log[0].note, n);
    EXPECT_EQ(log[0].kind, grain ? 3 : 1);
    EXPECT_NEAR(log[0].velocity, v, 1e-6);
    // The ratchet repeats the note half a step later, a quarter beat, at 0.7 of its velocity.
    EXPECT_NEAR(log[1].beat, t + 0.25, 1e-6);
    EXPECT_NEAR(log[1].velocity, v * 0.7f, 1e-6);

    const sg::EchoEvent* echo = nullptr;
    const sg::EchoEvent* ratchet = nullptr;
    for (const auto& ev : rig.e->echoes)
    {
        // The drawn seeds serve as names for the two events, since the queue may hold those of
        // later steps as well.
        if (ev.start.seed == seed)
            echo = &ev;
        else if (ev.start.seed == ratchetSeed)
            ratchet = &ev;
    }
    ASSERT_NE(echo, nullptr);
    ASSERT_NE(ratchet, nullptr);
    EXPECT_NEAR(echo->beat, t - 0.008, 1e-9);
    EXPECT_EQ(echo->start.note, n);
    EXPECT_FLOAT_EQ(echo->start.wave, wave);
    EXPECT_FLOAT_EQ(echo->start.pan, pan);
    EXPECT_FLOAT_EQ(echo->start.morph, morph);
    EXPECT_EQ(echo->start.granular, grain);
    EXPECT_NEAR(echo->start.duration, duration, 1e-6);
    EXPECT_NEAR(ratchet->beat, t - 0.008 + 0.25, 1e-9);
    // The repeat keeps the note's length up to 0.1875 s: a note of 0.225 s is cut to that, one of
    // 0.135 s is not.
    EXPECT_NEAR(ratchet->start.duration, std::min(duration, 0.75 * 0.25), 1e-6);
    EXPECT_FLOAT_EQ(ratchet->start.velocity, std::min(v, 1.0f) * 0.7f);
}

TEST(Generator, SequenceMutations)
{
    // The first step of "Arpeggio su" (degree 0 from 60, major) under each kind of mutation.
    struct Case
    {
        // The remainder by 6 of the draw that picks the mutation.
        uint32_t kind;
        std::function<int(float)> expectedNote; // given the draw that picks a direction; -1 = rest
    };
    const std::vector<Case> cases {
        { 0, [](float) { return 62; } },                       // one degree up
        { 1, [](float) { return 59; } },                       // one degree down
        { 2, [](float u) { return u < 0.5f ? 64 : 57; } },     // two degrees either way
        { 3, [](float u) { return u < 0.5f ? 72 : 48; } },     // an octave of degrees either way
        { 4, [](float) { return -1; } },                       // a rest
        { 5, [](float) { return 72; } },                       // the previous step's degree 7, wrapped
    };
    for (bool evolve : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + (evolve ? " evolving" : " fixed"));
            GeneratorRig rig;
            auto& p = rig.e->params;
            p.genMode = 1;
            p.seqPat = 0;
            p.scale = 1;
            p.seqMut = 1.0f;
            p.seqEvolve = evolve;
            rig.e->play(60, 0.8f, true, 60);

            // A state whose third draw picks this kind.
            uint32_t state = 1;
            float direction = 0.0f;
            // Tries states in turn and makes the draws that come before the pick, so each kind can
            // be forced without a hook in the engine. The direction draw matters only to kinds 2
            // and 3.
            for (;; ++state)
            {
                sg::Rng r(state);
                r.unit(); // probability
                r.unit(); // mutation or not
                if (r.next() % 6u == c.kind)
                {
                    direction = r.unit();
                    break;
                }
            }
            // Set after play, so that the step's draws are the first ones taken from this state.
            rig.e->rng = sg::Rng(state);
            std::vector<float> l(1), r(1);
            rig.e->render(l.data(), r.data(), 1);

            const auto log = logOf(*rig.e);
            const int want = c.expectedNote(direction);
            if (want < 0)
                EXPECT_TRUE(log.empty());
            else
            {
                ASSERT_EQ(log.size(), 1u);
                EXPECT_EQ(log[0].note, want);
            }
            const auto& steps = rig.e->seeds[0].steps;
            // The same mutation as a degree in place of a note: two degrees down is -2 and sounds
            // as 57, and an octave is 7 degrees. Kind 5 copies the step before; for step 0 that is
            // the last one, degree 7.
            const int mutated = c.kind == 0 ? 1 : c.kind == 1 ? -1 : c.kind == 2 ? (direction < 0.5f ? 2 : -2)
                              : c.kind == 3 ? (direction < 0.5f ? 7 : -7) : c.kind == 4 ? sg::patternRest : 7;
            // With seqEvolve the change is written into the seed's own steps and stays for the
            // next pass; without it only the sounded note changes and the step keeps its 0.
            EXPECT_EQ(steps[0], evolve ? mutated : 0);
            EXPECT_EQ(sg::patterns()[0].steps[0], 0); // the table is never touched
        }
}

TEST(Generator, RestsMutateIntoNotes)
{
    // "Campane" rests on its fourth step; a mutation turns the rest into a degree.
    for (uint32_t kind : { 0u, 1u, 3u })
    {
        SCOPED_TRACE(kind);
        GeneratorRig rig;
        auto& p = rig.e->params;
        p.genMode = 1;
        p.seqPat = 6;
        p.scale = 1;
        p.seqEvolve = true;
        p.genReps = 4;
        rig.e->play(60, 0.8f, true, 60);
        // Moves the seed straight to the resting step, so the first step rendered is the one that
        // mutates.
        rig.e->seeds[0].seqPos = 3;
        p.seqMut = 1.0f;
        uint32_t state = 1;
        for (;; ++state)
        {
            sg::Rng r(state);
            r.unit();
            r.unit();
            if (r.next() % 6u == kind)
                break;
        }
        rig.e->rng = sg::Rng(state);
        std::vector<float> l(1), r(1);
        rig.e->render(l.data(), r.data(), 1);
        // The rest is counted as degree 0: one up is 1, one down is -1, an octave is 7. The kinds
        // are numbered as in SequenceMutations.
        const int want = kind == 0 ? 1 : kind == 1 ? -1 : 7;
        EXPECT_EQ(rig.e->seeds[0].steps[3], want);
        const auto log = logOf(*rig.e);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].note, rig.e->degreeNote(60, want));
    }
}

TEST(Generator, EffectHitsComeFromTheLibraryOnly)
{
    sg::Library lib;
    auto low = sineSample(110.0, 4800, 50);
    auto high = sineSample(440.0, 4800, 70);
    lib.fx = { low, high };
    for (bool withFx : { true, false })
    {
        SCOPED_TRACE(withFx ? "library with effect sounds" : "empty library");
        GeneratorRig rig;
        rig.e->params.genFx = 1.0f;
        rig.e->params.genReps = 1;
        sg::Library empty;
        rig.e->library = withFx ? &lib : &empty;
        rig.e->play(60, 0.8f, true, 60);
        std::vector<float> l(1), r(1);
        rig.e->render(l.data(), r.data(), 1);
        ASSERT_EQ(rig.e->echoes.size(), 1u);
        const auto& ev = rig.e->echoes[0];
        const auto log = logOf(*rig.e);
        ASSERT_EQ(log.size(), 1u);
        if (withFx)
        {
            ASSERT_TRUE(ev.start.sample == low.get() || ev.start.sample == high.get());
            // An effect sound plays at its own root note, 50 or 70, and not at the generator's
            // interval above 60.
            EXPECT_EQ(ev.start.note, ev.start.sample->note);
            EXPECT_EQ(log[0].note, ev.start.note);
            EXPECT_EQ(log[0].kind, 4);
            EXPECT_NEAR(ev.beat, 0.5, 1e-12); // on the step, not early
            // One and a half steps of 0.25 s plus 0.3 s: 0.675 s.
            EXPECT_NEAR(ev.start.duration, 1.5 * 0.5 * 0.5 + 0.3, 1e-9);
        }
        else
        {
            // With no effect sound to pick, the step falls back to a plain echo even though genFx
            // asks for one every time.
            EXPECT_EQ(ev.start.sample, nullptr);
            EXPECT_EQ(log[0].kind, 1);
        }
    }
}

TEST(Generator, FullQueueDropsTheEventButStillLogsIt)
{
    GeneratorRig rig;
    rig.e->params.ratchet = 1.0f;
    rig.e->params.genReps = 1;
    // Fillers at beat 100 do not come due during the test, so the queue is still full when the
    // step wants to add its echo.
    while (rig.e->canQueueEcho())
        rig.e->echoes.push_back({ 100.0, sg::VoiceStart {} });
    rig.e->play(60, 0.8f, true, 60);
    std::vector<float> l(1), r(1);
    rig.e->render(l.data(), r.data(), 1);
    EXPECT_EQ(rig.e->echoes.size(), sg::Engine::kMaxEchoes);
    // With room in the queue, a certain ratchet would have logged a second entry at beat 0.75.
    expectLog(logOf(*rig.e), { { 0.5, 72, 1, 0.8f } }); // and no ratchet, for want of room
}
