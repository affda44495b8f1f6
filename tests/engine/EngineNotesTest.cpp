// Note entry, voice allocation, release rules and the note log.
#include "EngineFixtures.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace enginetest;

namespace
{
// The xorshift written out again, to compute expected draws independently of sg::Rng.
struct Xorshift
{
    uint32_t x;
    // The shift triple 13, 17, 5 on 32 bits. A state of 0 would stay 0 through all three steps, so
    // any state given to this struct must be non-zero.
    uint32_t raw()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    // Keeps the upper 24 bits, which a float holds exactly, so the result runs from 0 to
    // 16777215/16777216 and does not reach 1.
    float unit() { return (float) (raw() >> 8) / 16777216.0f; }
};

// Sorted, so a comparison does not depend on which voice slot a note landed in. A key that sounds
// on two voices is listed twice.
std::vector<int> soundingKeys(const sg::Engine& e)
{
    std::vector<int> keys;
    for (const auto& v : e.voices)
        if (v.isActive())
            keys.push_back(v.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Goes straight to startVoice with the generated mark set, so a test can place such a voice
// without running the generator.
sg::VoiceStart generatedAt(int note)
{
    sg::VoiceStart vs;
    vs.note = vs.key = note;
    vs.velocity = 1.0f;
    vs.generated = true;
    return vs;
}
} // namespace

// Each case fills the engine to its limit and plays key 80 on top. With a limit of 8, keys 60 to
// 67 sound and 60 gives way, unless one of them is generated: then 64 goes, although four older
// voices are sounding.
TEST(EngineNotes, PolyphonyLimitAndStealing)
{
    auto map = mapOf({ sineSample(440.0, 96000) });
    struct Case
    {
        const char* what;
        int poly;
        int generatedKey; // a generated voice started among the others, -1 none
        std::vector<int> want;
    };
    const Case cases[] = {
        { "ninth note steals the oldest", 8, -1, { 61, 62, 63, 64, 65, 66, 67, 80 } },
        { "a generated voice goes first", 8, 64, { 60, 61, 62, 63, 65, 66, 67, 80 } },
        { "below 4 acts as 4", 2, -1, { 61, 62, 63, 80 } },
    };
    for (const auto& c : cases)
    {
        auto e = plainEngine(map.get());
        e->params.poly = c.poly;
        // Mirrors the lower bound of 4: for poly 2 the loop starts keys 60 to 63, and only the
        // fifth note, 80, has to steal.
        const int count = std::max(c.poly, 4);
        for (int k = 0; k < count; ++k)
        {
            if (60 + k == c.generatedKey)
                e->startVoice(generatedAt(60 + k));
            else
                e->play(60 + k, 1.0f, true, 60 + k);
            // 10 ms between the notes gives every voice a different age; without it "the oldest"
            // would not be well defined.
            renderFrames(*e, 480);
        }
        e->play(80, 1.0f, true, 80);
        EXPECT_EQ(soundingKeys(*e), c.want) << c.what;
    }

    auto e = plainEngine(map.get());
    // A setting above the size of the voice pool is held to that size: 70 notes under a limit of
    // 200 fill kMaxVoices voices and no more.
    e->params.poly = 200;
    for (int k = 0; k < 70; ++k)
        e->play(20 + k, 1.0f, true, 20 + k);
    EXPECT_EQ(e->countActive(), sg::Engine::kMaxVoices);
}

TEST(EngineNotes, ReleaseSparesGeneratedOneShotAndReleasedVoices)
{
    auto map = mapOf({ sineSample(440.0, 96000) });
    auto e = plainEngine(map.get());
    // A release of 5 s, so voice 0 is still in its release stage when its key is released a second
    // time.
    e->params.aR = 5.0f;
    e->play(60, 1.0f, true, 60);
    e->startVoice(generatedAt(60));
    // Set after the first two voices have started, so only voice 2 becomes a one shot; voice 0
    // must still release with its key.
    e->params.slotA.Loop = 1; // "One shot"
    e->play(60, 1.0f, true, 60);
    renderFrames(*e, 480);

    e->releaseKey(60);
    EXPECT_EQ(e->voices[0].ampEnv.stage, sg::Envelope::release);
    EXPECT_NE(e->voices[1].ampEnv.stage, sg::Envelope::release) << "generated";
    EXPECT_TRUE(e->voices[2].oneShot);
    EXPECT_NE(e->voices[2].ampEnv.stage, sg::Envelope::release) << "one shot";

    // Puts voice 0 another 100 frames into its release, so that a second release starting the
    // stage over would show in ampFrames.
    renderFrames(*e, 100);
    const uint64_t framesInRelease = e->voices[0].ampFrames;
    e->releaseKey(60);
    EXPECT_EQ(e->voices[0].ampFrames, framesInRelease) << "a released voice is not released again";

    // Unlike releaseKey, this reaches the generated voice and the one shot too.
    e->allNotesOff();
    EXPECT_EQ(e->voices[1].ampEnv.stage, sg::Envelope::release);
    EXPECT_EQ(e->voices[2].ampEnv.stage, sg::Envelope::release);
}

TEST(EngineNotes, ScheduledAndTimedReleases)
{
    auto map = mapOf({ sineSample(440.0, 96000) });
    {
        auto e = plainEngine(map.get());
        e->arpPlay(60, 1.0f, 0.5); // half a beat: 12000 frames at 120 bpm
        ASSERT_EQ(e->pendingOffs.size(), 1u);
        // Stops 10 frames short of frame 12000; the next 20 frames cross it. The margin leaves
        // room for rounding in the beat, and each stretch is one block, so the release falls
        // inside a block.
        renderFrames(*e, 11990, 11990);
        EXPECT_FALSE(e->voices[0].released);
        renderFrames(*e, 20, 20);
        EXPECT_TRUE(e->voices[0].released);
        EXPECT_TRUE(e->pendingOffs.empty());
    }
    {
        auto e = plainEngine(map.get());
        // Fills the queue with releases at beat 1000, which do not come due here. The next arpPlay
        // finds no room: the queue must stay at its cap, while the note itself is still started.
        e->pendingOffs.assign(sg::Engine::kMaxPendingOffs, sg::PendingOff { 1000.0, 1 });
        e->arpPlay(61, 1.0f, 0.5);
        EXPECT_EQ(e->pendingOffs.size(), sg::Engine::kMaxPendingOffs);
        EXPECT_EQ(e->countActive(), 1) << "the note still plays";
        e->arpPlay(128, 1.0f, 0.5);
        EXPECT_EQ(e->countActive(), 1) << "notes outside 0..127 are ignored";
    }
    {
        auto e = plainEngine(map.get());
        // Prepares the engine a second time at another rate; the voice's length in seconds must
        // follow it: 0.25 s * 44100 = 11025 frames.
        e->prepare(44100.0);
        sg::VoiceStart vs;
        vs.duration = 0.25;
        e->startVoice(vs);
        renderFrames(*e, 11024, 11024);
        EXPECT_FALSE(e->voices[0].released);
        renderFrames(*e, 1, 1);
        EXPECT_TRUE(e->voices[0].released) << "11025 frames";
    }
}

TEST(EngineNotes, VoiceEndings)
{
    auto shortSine = sineSample(440.0, 4800);
    auto longSine = sineSample(440.0, 96000);
    auto shortMap = mapOf({ shortSine });
    auto longMap = mapOf({ longSine });
    {
        // the envelope's release completes: idle at once, no fade
        auto e = plainEngine(longMap.get());
        e->play(60, 1.0f, true, 60);
        renderFrames(*e, 480);
        e->releaseKey(60);
        int frames = 0;
        // One frame per pass, so the loop stops at the very frame where the voice goes idle. The
        // bound of 48000 turns a voice that does not end into a failure instead of a hang.
        while (e->voices[0].isActive() && frames < 48000)
        {
            renderFrames(*e, 1, 1);
            ++frames;
        }
        EXPECT_FALSE(e->voices[0].fading);
        EXPECT_LT(frames, 48000);
    }
    {
        // a one-shot voice ends with slot A's sample although slot B still sounds
        auto e = plainEngine(shortMap.get());
        e->params.slotA.Loop = 1;
        e->params.srcB = sg::srcOwnMap;
        e->sources.mapB = longMap.get();
        e->params.morph = 0.5f;
        e->play(60, 1.0f, true, 60);
        // 4800 frames of slot A's sample, 192 frames of fade (4 ms at 48 kHz) and 10 to spare.
        // Slot B's sample has 96000 frames, so it cannot be what ends the voice.
        renderFrames(*e, 4800 + 192 + 10, 1);
        EXPECT_FALSE(e->voices[0].isActive());
    }
    {
        // a reverse voice fades over 4 ms when its gate runs out, without a release
        auto e = plainEngine(longMap.get());
        sg::VoiceStart vs;
        vs.reverse = true;
        vs.reverseLength = 0.1;
        vs.generated = true;
        e->startVoice(vs);
        // 0.1 s at 48 kHz is 4800 frames. The reader starts as many frames into the sample and
        // runs backwards, so it comes to the sample's beginning as the gate runs out.
        EXPECT_EQ(e->voices[0].gateLeft, 4800);
        EXPECT_FLOAT_EQ(e->voices[0].ampEnv.attackTime, 0.02f);
        EXPECT_DOUBLE_EQ(e->voices[0].readerA.pos, 4800.0);
        renderFrames(*e, 4800, 1);
        EXPECT_TRUE(e->voices[0].fading);
        EXPECT_FALSE(e->voices[0].released);
        // The fade takes 192 frames: after 191 the voice is still active, and two more carry it
        // past the end.
        renderFrames(*e, 191, 1);
        EXPECT_TRUE(e->voices[0].isActive());
        renderFrames(*e, 2, 1);
        EXPECT_FALSE(e->voices[0].isActive());
    }
}

// Repeats every draw of one played note outside the engine, in the engine's order. A draw added,
// dropped or moved in play shifts all later ones and shows up here.
TEST(EngineNotes, FixedSeedNotesLogAsHandComputed)
{
    auto map = mapOf({ sineSample(440.0, 96000) });
    auto e = plainEngine(map.get());
    e->params.revDry = 1.0f;
    e->params.revLand = 10; // 1/4
    e->params.revOct = 3;
    e->params.morph = 0.4f;
    e->params.morphRnd = 0.5f;
    e->params.wave = 0.5f;
    e->params.waveRnd = 0.2f;
    e->beat = 0.95;

    // The engine's generator is not seeded by this test, so this has to be the state a fresh
    // engine starts from.
    Xorshift x { 3007227691u };
    const float u1 = x.unit(), u2 = x.unit();
    const uint32_t drySeed = x.raw();
    x.raw(); // the reverse's chance
    // With revOct at 3 the reverse note moves by an octave down, not at all, or an octave up,
    // picked by the remainder of one draw.
    const int shift = std::array<int, 3> { -12, 0, 12 }[x.raw() % 3];
    const float r1 = x.unit();
    x.unit();
    x.raw();

    e->play(60, 0.8f, true, 60);

    ASSERT_EQ(e->eventCount.load(), 2u);
    struct Entry
    {
        float beat;
        int note, kind;
        float velocity;
    };
    // Both entries are there before any rendering. The reverse is logged at the beat where it
    // lands, not where it starts: from 0.95 it passes over beat 1, only 0.05 away, and lands on 2.
    const Entry want[] = { { 0.95f, 60, 0, 0.8f }, { 2.0f, 60 + shift, 2, 0.8f } };
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(e->eventLog[i].beat.load(), want[i].beat) << i;
        EXPECT_EQ(e->eventLog[i].note.load(), want[i].note) << i;
        EXPECT_EQ(e->eventLog[i].kind.load(), want[i].kind) << i;
        EXPECT_FLOAT_EQ(e->eventLog[i].velocity.load(), want[i].velocity) << i;
    }

    const sg::Voice& dry = e->voices[0];
    // Draws in 0 to 1 are spread to both sides of the setting: morph lands in 0.15 to 0.65, wave
    // in 0.3 to 0.7.
    EXPECT_FLOAT_EQ(dry.morphNow, std::clamp(0.4f + 0.25f * (2.0f * u1 - 1.0f), 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(dry.waveNow, std::clamp(0.5f + 0.2f * (2.0f * u2 - 1.0f), 0.0f, 1.0f));
    // The voice draws from a generator of its own, seeded from one engine draw; the unsigned
    // product wraps at 32 bits.
    Xorshift voiceRng { drySeed * 0x9E3779B1u + 12345u };
    voiceRng.raw(); // the pick
    voiceRng.raw(); // reader A's set-up; reader B has no sample and draws nothing
    const double phase0 = (voiceRng.raw() >> 8) / 16777216.0;
    EXPECT_DOUBLE_EQ(dry.driftPhase[0], phase0);

    const sg::Voice& rev = e->voices[1];
    EXPECT_TRUE(rev.reverse);
    EXPECT_TRUE(rev.generated);
    EXPECT_EQ(rev.note, 60 + shift);
    // The voice is softer than its log entry: 0.85 * 0.8 = 0.68, while the log keeps 0.8.
    EXPECT_FLOAT_EQ(rev.velocity, 0.68f);
    EXPECT_FLOAT_EQ(rev.morphNow, std::clamp(0.4f + 0.25f * (2.0f * r1 - 1.0f), 0.0f, 1.0f));
    EXPECT_EQ(rev.gateLeft, (int64_t) (1.05 * 0.5 * kRate)) << "lands 1.05 beats later";

    // the same notes into a fresh engine render the same samples, bit for bit
    auto twin = plainEngine(map.get());
    twin->params = e->params;
    twin->beat = 0.95;
    // Grain goes up after e's note has started but before twin's, so the two outputs match only if
    // grain is read while rendering and not at the note's start.
    e->params.grain = twin->params.grain = 0.7f;
    twin->play(60, 0.8f, true, 60);
    const Stereo a = renderFrames(*e, 9600);
    const Stereo b = renderFrames(*twin, 9600);
    EXPECT_EQ(a.left, b.left);
    // Two silent engines would also compare equal; this rules that out.
    EXPECT_GT(rms(a.left, 0, 9600), 0.01);
}

TEST(EngineNotes, LogRingKeepsTheLatestEntriesAndItsCountCannotGoNegative)
{
    auto e = plainEngine(nullptr);
    for (int i = 0; i < 300; ++i)
        e->logEvent(i, i, 0, 1.0f);
    EXPECT_EQ(e->eventCount.load(), 300u);
    // 300 entries in 256 places: entries 0 to 43 have been overwritten by 256 to 299, and 44 is
    // the oldest one left.
    for (uint32_t k = 44; k < 300; ++k)
        ASSERT_EQ(e->eventLog[k % 256].note.load(), (int) k);

    // Two short of the 32-bit wrap. The three entries go to places 254, 255 and 0 and the count
    // ends at 1; because 256 divides 2^32, the order of places goes on unbroken.
    e->eventCount.store(0xFFFFFFFEu);
    for (int i = 0; i < 3; ++i)
        e->logEvent(0.0, 500 + i, 0, 1.0f);
    EXPECT_EQ(e->eventLog[254].note.load(), 500);
    EXPECT_EQ(e->eventLog[255].note.load(), 501);
    EXPECT_EQ(e->eventLog[0].note.load(), 502);
    EXPECT_EQ(e->eventCount.load(), 1u);
}

TEST(EngineNotes, DegreeNotes)
{
    auto e = plainEngine(nullptr);
    struct Case
    {
        int scale, key, note, degree, want;
    };
    // In order: scale, key, note, degree, wanted note. Note 61 is not in C major and snaps down to
    // 60. Degree -8 is seven degrees down, to 48, and one more, to 47.
    const Case cases[] = {
        { 1, 1, 62, 0, 62 }, { 1, 1, 61, 0, 60 }, { 1, 1, 60, 7, 72 }, { 1, 1, 60, -1, 59 },
        { 1, 0, 60, 2, 64 }, { 2, 0, 60, 2, 63 }, { 1, 0, 60, -8, 47 }, { 9, 1, 60, 1, 63 },
    };
    for (const auto& c : cases)
    {
        e->params.scale = c.scale;
        e->params.key = c.key;
        EXPECT_EQ(e->degreeNote(c.note, c.degree), c.want) << c.note << " " << c.degree;
    }
}

TEST(EngineNotes, IdleVoicesShowNoSamples)
{
    auto map = mapOf({ sineSample(440.0, 4800) });
    auto e = plainEngine(map.get());
    e->play(60, 1.0f, true, 60);
    renderFrames(*e, 480);
    EXPECT_EQ(e->voiceViews[0].sampleA.load(), map->samples[0].get());
    EXPECT_EQ(e->lastSampleA.load(), map->samples[0].get());
    EXPECT_EQ(e->voiceViews[0].stage.load(), (int) sg::Envelope::sustain);
    // Runs well past the end of the 4800-frame sample, so the voice goes idle with no release; its
    // view must then drop the sample and show a negative position.
    renderFrames(*e, 9600);
    EXPECT_EQ(e->voiceViews[0].stage.load(), 0);
    EXPECT_EQ(e->voiceViews[0].sampleA.load(), nullptr);
    EXPECT_LT(e->voiceViews[0].posA.load(), 0.0f);
}

TEST(EngineNotes, RelocatingMovesEverythingThatWaitsForABeat)
{
    auto map = mapOf({ sineSample(440.0, 96000) });
    auto e = plainEngine(map.get());
    e->params.genOn = true;
    e->play(60, 1.0f, true, 60);
    e->pendingOffs.push_back({ 50.0, 60 });
    e->echoes.push_back({ 50.0, sg::VoiceStart {} });
    // Echoes are dropped, but a waiting release is pulled in to the new beat: left at beat 50, it
    // would keep the key sounding until the song got there.
    e->relocate(8.2);
    EXPECT_EQ(e->seeds[0].nextStep, 17); // the next 1/8 boundary after beat 8.2 is step 17
    EXPECT_TRUE(e->echoes.empty());
    EXPECT_DOUBLE_EQ(e->pendingOffs[0].beat, 8.2);
    renderFrames(*e, 1, 1);
    EXPECT_TRUE(e->voices[0].released);
}

TEST(EngineNotes, ALateReverseEchoWithNoLengthLeftEndsCleanly)
{
    auto map = mapOf({ sineSample(440.0, 96000) });
    auto e = plainEngine(map.get());
    sg::VoiceStart vs;
    vs.reverse = true;
    vs.generated = true;
    vs.reverseLength = 0.01;
    e->echoes.push_back({ -1.0, vs }); // due a whole beat ago: its length is used up
    const Stereo out = renderFrames(*e, 4800);
    for (float v : out.left)
        ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 1.0f);
    // Nobody releases this voice, so being idle after 100 ms means it ended by itself.
    EXPECT_EQ(e->countActive(), 0);
}
