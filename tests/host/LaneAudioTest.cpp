// The lanes' audio through the host's block with the fixture instruments: level, pan, phase, mute
// and solo; the live balance; latency alignment; the silent run-out after leaving live; mono and
// misbehaving instruments; the rings and meters the editor reads; the output channels.
#include "HostRig.h"

#include "host/AudioPath.h"
#include "host/HostParameters.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using qzhost::HostRig;

// The last n samples of a ring, oldest first.
std::vector<float> behind(const QZDornaProcessor::Ring& ring, int n)
{
    const int w = ring.write.load();
    std::vector<float> v((size_t) n);
    for (int j = 0; j < n; ++j)
        v[(size_t) j] = ring.data[(w - n + j) & (QZDornaProcessor::ringSize - 1)];
    return v;
}

float peakOf(const float* x, int n)
{
    float p = 0.0f;
    for (int j = 0; j < n; ++j)
        p = std::max(p, std::abs(x[j]));
    return p;
}

class LaneAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig = std::make_unique<HostRig>(48000.0, 512);
        ASSERT_TRUE(rig->load(0, qzhost::synthBundle()));
        ASSERT_TRUE(rig->load(1, qzhost::synthBundle()));
        for (const char* eq : { "aeqOn", "beqOn", "meqOn" })
            rig->set(eq, 0.0f);
        rig->set("aLive", 1.0f);
        rig->set("bLive", 1.0f);
    }

    void drone(int lane) { rig->setFixture(lane, "Drone", 1.0f); }

    // One block; the lane's post-level signal (the live mix when it is the only lane) against
    // its signal before the level, per side.
    void expectGains(float left, float right, const char* what)
    {
        auto& h = rig->host();
        rig->block();
        const auto pre = behind(h.analysisRing[0], 512);
        const float* l = h.buffers[0].getReadPointer(0);
        const float* r = h.buffers[0].getReadPointer(1);
        ASSERT_GT(peakOf(pre.data(), 512), 0.1f) << what;
        for (int j = 0; j < 512; ++j)
        {
            ASSERT_NEAR(l[j], pre[(size_t) j] * left, 1e-5f) << what << " at " << j;
            ASSERT_NEAR(r[j], pre[(size_t) j] * right, 1e-5f) << what << " at " << j;
        }
    }

    std::unique_ptr<HostRig> rig;
};

TEST_F(LaneAudio, LevelPanPhaseMuteAndSoloOnTheRenderedLane)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> params;
        float left, right;
    };
    const float halfPan = std::cos(0.25f * juce::MathConstants<float>::pi);
    const Case cases[] = {
        { "unity", {}, 1.0f, 1.0f },
        { "-6 dB", { { "aGain", -6.0f } }, 0.501187f, 0.501187f },
        { "-60 dB is silence", { { "aGain", -60.0f } }, 0.0f, 0.0f },
        { "+6 dB", { { "aGain", 6.0f } }, 1.995262f, 1.995262f },
        { "full right", { { "aPan", 100.0f } }, 0.0f, 1.0f },
        { "half left", { { "aPan", -50.0f } }, 1.0f, halfPan },
        { "phase", { { "aPhase", 1.0f } }, -1.0f, -1.0f },
        { "phase, -6 dB, right", { { "aPhase", 1.0f }, { "aGain", -6.0f }, { "aPan", 50.0f } },
          -0.501187f * halfPan, -0.501187f },
        { "mute", { { "aMute", 1.0f } }, 0.0f, 0.0f },
        { "soloed", { { "aSolo", 1.0f } }, 1.0f, 1.0f },
        { "soloed and muted", { { "aSolo", 1.0f }, { "aMute", 1.0f } }, 0.0f, 0.0f },
        { "the other lane soloed while off", { { "bSolo", 1.0f } }, 0.0f, 0.0f },
    };
    rig->set("bOn", 0.0f);
    drone(0);
    for (const auto& c : cases)
    {
        for (const auto& [id, v] : std::vector<std::pair<const char*, float>> {
                 { "aGain", 0.0f }, { "aPan", 0.0f }, { "aPhase", 0.0f }, { "aMute", 0.0f }, { "aSolo", 0.0f }, { "bSolo", 0.0f } })
            rig->set(id, v);
        for (const auto& [id, v] : c.params)
            rig->set(id, v);
        rig->run(0.05); // past the 20 ms ramps
        expectGains(c.left, c.right, c.name);
    }
}

TEST_F(LaneAudio, MorphBalancesTwoLiveLanesOnly)
{
    struct Case
    {
        float morph;
        bool bothLive;
        float gainA, gainB;
    };
    const Case cases[] = { { 0.0f, true, 1.0f, 0.0f }, { 1.0f, true, 0.0f, 1.0f }, { 0.5f, true, 1.0f, 1.0f },
                           { 0.25f, true, 1.0f, 0.5f }, { 0.9f, true, 0.2f, 1.0f }, { 1.0f, false, 1.0f, 0.0f } };
    drone(0);
    drone(1);
    rig->set("aPan", -100.0f); // lane A on the left only, lane B on the right only
    rig->set("bPan", 100.0f);
    auto& h = rig->host();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.morph);
        rig->setSorvel("morph", c.morph);
        rig->set("bLive", c.bothLive ? 1.0f : 0.0f);
        rig->run(0.1); // past the 50 ms balance ramp
        rig->block();
        const auto preA = behind(h.analysisRing[0], 512);
        const auto preB = behind(h.analysisRing[1], 512);
        for (int j = 0; j < 512; ++j)
        {
            ASSERT_NEAR(h.buffers[0].getSample(0, j), preA[(size_t) j] * c.gainA, 1e-5f);
            ASSERT_NEAR(h.buffers[0].getSample(1, j), c.bothLive ? preB[(size_t) j] * c.gainB : 0.0f, 1e-5f);
        }
    }
}

TEST_F(LaneAudio, LatencyAlignsTheLanesToTheSample)
{
    rig->setFixture(0, "Latency", 256.0f / 8192.0f);
    rig->setFixture(1, "Latency", 64.0f / 8192.0f);
    rig->block(); // the instances take parameter changes with their next block
    rig->prepare(44100.0, 512); // an instance prepared again at the same rate keeps its old latency
    rig->prepare(48000.0, 512);
    qztest::pumpUntil([&] { return rig->instance(1)->getLatencySamples() == 64; });
    rig->host().alignLatency();
    auto& h = rig->host();
    EXPECT_EQ(h.laneDelaySamples[0].load(), 0);
    EXPECT_EQ(h.laneDelaySamples[1].load(), 192);
    EXPECT_EQ(h.midiDelaySamples.load(), 256);
    EXPECT_EQ(h.getLatencySamples(), 256);

    // The fixture sounds at once: the earlier lane B must come out 192 samples after lane A.
    rig->set("aPan", -100.0f);
    rig->set("bPan", 100.0f);
    rig->run(0.05);
    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(1, 69, (juce::uint8) 127), 0);
    int onset[2] = { -1, -1 };
    for (int b = 0; b < 4; ++b)
    {
        rig->block(note);
        note.clear();
        for (int side = 0; side < 2; ++side)
            for (int j = 0; j < 512 && onset[side] < 0; ++j)
                if (std::abs(h.buffers[0].getSample(side, j)) > 1e-4f) // full pan leaves ~1e-8 on the far side
                    onset[side] = b * 512 + j;
    }
    ASSERT_GE(onset[0], 0);
    EXPECT_EQ(onset[1] - onset[0], 192);
}

TEST_F(LaneAudio, ALaneBackInLivePlayStartsFromSilenceNotFromItsOldDelayedSound)
{
    rig->setFixture(0, "Latency", 2048.0f / 8192.0f);
    rig->block();
    rig->prepare(44100.0, 512);
    rig->prepare(48000.0, 512);
    qztest::pumpUntil([&] { return rig->instance(0)->getLatencySamples() == 2048; });
    auto& h = rig->host();
    h.alignLatency();
    ASSERT_EQ(h.laneDelaySamples[1].load(), 2048);

    drone(1);
    rig->run(0.2);
    ASSERT_GT(peakOf(h.buffers[1].getReadPointer(0), 512), 0.1f);
    rig->set("bLive", 0.0f);
    rig->run(0.1);
    rig->setFixture(1, "Drone", 0.0f);
    rig->run(0.5); // the run-out hears the instrument fall silent
    rig->set("bLive", 1.0f);
    for (int b = 0; b < 6; ++b)
    {
        rig->block();
        ASSERT_LT(peakOf(h.buffers[1].getReadPointer(0), 512), 1e-6f) << "block " << b << " replays old sound";
    }
}

TEST_F(LaneAudio, AChangedDelayCrossfadesBetweenTheOldAndTheNewReadPoint)
{
    auto& h = rig->host();
    rig->set("aOn", 0.0f);
    drone(1);
    rig->run(0.2);
    struct Case
    {
        int delay;
    };
    for (const auto c : { Case { 300 }, Case { 0 }, Case { 4000 } })
    {
        SCOPED_TRACE(c.delay);
        h.laneDelaySamples[1].store(c.delay);
        float largest = 0.0f, peak = 0.0f, last = h.buffers[1].getSample(0, 511);
        for (int b = 0; b < 4; ++b)
        {
            rig->block();
            for (int j = 0; j < 512; ++j)
            {
                const float x = h.buffers[1].getSample(0, j);
                largest = std::max(largest, std::abs(x - last));
                peak = std::max(peak, std::abs(x));
                last = x;
            }
        }
        // The drone (0.25 at 220 Hz) moves at most 0.0072 a sample; a jump would move up to 0.5.
        EXPECT_LT(largest, 0.012f);
        EXPECT_GT(peak, 0.2f);
        EXPECT_EQ(h.laneDelay[1].delay, c.delay);
    }
}

TEST_F(LaneAudio, LatencyNeverExceedsOneSecondLessOneSample)
{
    rig->setFixture(0, "Latency", 1.0f); // 8192 samples
    rig->block();
    rig->prepare(4000.0, 64);
    qztest::pumpUntil([&] { return rig->instance(0)->getLatencySamples() == 8192; });
    rig->host().alignLatency();
    EXPECT_EQ(rig->host().midiDelaySamples.load(), 3999);
    EXPECT_EQ(rig->host().laneDelaySamples[1].load(), 3999);
    drone(1);
    rig->run(2.0);
    EXPECT_GT(peakOf(rig->host().buffers[0].getReadPointer(0), 64), 0.0f);
}

TEST_F(LaneAudio, LeavingLiveEndsTheNotesAndRunsTheInstrumentOutUnheard)
{
    auto& h = rig->host();
    rig->set("bOn", 0.0f);
    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    rig->block(note);
    rig->run(0.1);
    rig->set("aLive", 0.0f);
    rig->block();
    // The instrument gets the note-off at once (the controllers after it reach a VST3 instrument
    // as parameter changes, which the fixture does not log).
    EXPECT_TRUE(rig->midiLog(0).joinIntoString(", ").endsWith("on 60 100 @0, off 60 @0"));
    EXPECT_EQ(peakOf(h.buffers[0].getReadPointer(0), 512), 0.0f);

    rig->run(0.2);
    EXPECT_GT(h.tailLeft[0], 0); // the note's 30 ms release has not yet been silent for long enough
    rig->run(0.8);
    EXPECT_EQ(h.tailLeft[0], 0); // silent for more than a quarter of a second
}

TEST_F(LaneAudio, AnInstrumentThatNeverFallsSilentRunsOutAfterFifteenSeconds)
{
    auto& h = rig->host();
    rig->set("bOn", 0.0f);
    drone(0);
    rig->run(0.1);
    rig->set("aLive", 0.0f);
    rig->run(14.9);
    EXPECT_GT(h.tailLeft[0], 0);
    rig->run(0.2);
    EXPECT_EQ(h.tailLeft[0], 0);
}

TEST_F(LaneAudio, AMonoInstrumentSoundsOnBothSides)
{
    ASSERT_TRUE(rig->load(0, qzhost::monoBundle()));
    rig->set("bOn", 0.0f);
    drone(0);
    rig->run(0.05);
    expectGains(1.0f, 1.0f, "mono");
}

TEST_F(LaneAudio, InvalidInstrumentOutputIsSilencedCountedShownAndRampedBackIn)
{
    struct Case
    {
        const char* name;
        bool hugeFixture;     // else the plain fixture, switched by the parameter
        const char* parameter; // what makes the output invalid, turned off again at the end
    };
    const Case cases[] = { { "not a number", false, "NaN" },
                           { "huge values", false, "Huge" },
                           { "a fixture that is huge from the start", true, "Huge" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        auto& h = rig->host();
        if (c.hugeFixture)
        {
            ASSERT_TRUE(rig->load(0, qzhost::hugeBundle()));
        }
        rig->set("bOn", 0.0f);
        rig->setSorvel("grain", 0.5f); // the grains ring and the effect chain both see the lane
        drone(0);
        rig->run(0.2);
        if (!c.hugeFixture)
            rig->setFixture(0, c.parameter, 1.0f);
        // Nothing but the effects' ring-out of what sounded before: no full-scale DC.
        const int before = h.pathState.invalidBlocks[0].load();
        double sum[2] = {};
        for (int b = 0; b < 100; ++b)
        {
            const auto& out = rig->block();
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < 512; ++j)
                {
                    const float x = out.getSample(ch, j);
                    ASSERT_TRUE(std::isfinite(x));
                    ASSERT_LT(std::abs(x), 0.5f) << "block " << b << " at " << j;
                    sum[ch] += b >= 80 ? x : 0.0f;
                }
        }
        for (const double s : sum)
            EXPECT_LT(std::abs(s / (20 * 512)), 1e-3) << "DC";
        EXPECT_GE(h.pathState.invalidBlocks[0].load() - before, 99);
        EXPECT_EQ(h.pathState.invalidBlocks[1].load(), 0);
        EXPECT_TRUE(qztest::pumpUntil([&] { return h.invalidOutputText(0).isNotEmpty(); }, 5000));
        EXPECT_TRUE(h.invalidOutputText(0).startsWith("uscita non valida silenziata (")) << h.invalidOutputText(0);
        EXPECT_TRUE(h.invalidOutputText(1).isEmpty());

        // Sane again: the lane comes back in over a ramp, not with a jump.
        rig->setFixture(0, c.parameter, 0.0f);
        bool sane = false;
        for (int b = 0; b < 20 && !sane; ++b)
        {
            const int was = h.pathState.invalidBlocks[0].load();
            rig->block();
            sane = h.pathState.invalidBlocks[0].load() == was;
        }
        ASSERT_TRUE(sane);
        const auto lane = behind(h.analysisRing[0], 512);
        for (int j = 0; j < 480; ++j)
            ASSERT_LE(std::abs(lane[(size_t) j]), 0.25f * (float) (j + 1) / 480.0f + 1e-4f) << "at " << j;
        rig->run(0.5);
        const auto& out = rig->block();
        EXPECT_GT(peakOf(out.getReadPointer(0), 512), 0.01f);
        EXPECT_GT(peakOf(out.getReadPointer(1), 512), 0.01f);
        EXPECT_TRUE(qztest::pumpUntil([&] { return h.invalidOutputText(0).isEmpty(); }, 8000));
    }
}

TEST_F(LaneAudio, RingsAndMetersTheEditorReads)
{
    auto& h = rig->host();
    rig->set("bLive", 0.0f); // lane B is not rendered
    drone(0);
    drone(1);
    rig->run(0.2);
    // Lane B was live before: its rings must not keep a frozen picture of it.
    rig->set("bLive", 1.0f);
    rig->run(0.2);
    rig->set("bLive", 0.0f);
    rig->run(0.2);

    h.meters[0].take();
    h.meters[2].take();
    const int before[2] = { h.displayRing[0].write.load(), h.analysisRing[1].write.load() };
    rig->block();
    EXPECT_EQ(h.displayRing[0].write.load(), (before[0] + 512) % QZDornaProcessor::ringSize);
    EXPECT_EQ(h.analysisRing[1].write.load(), (before[1] + 512) % QZDornaProcessor::ringSize);

    // Unity level, no pan: what the graph shows is what went in.
    const auto shown = behind(h.displayRing[0], 4096);
    const auto heard = behind(h.analysisRing[0], 4096);
    for (int j = 0; j < 4096; ++j)
        ASSERT_NEAR(shown[(size_t) j], heard[(size_t) j], 1e-6f);
    for (float v : behind(h.analysisRing[1], 8192))
        ASSERT_EQ(v, 0.0f);
    for (float v : behind(h.displayRing[1], 8192))
        ASSERT_EQ(v, 0.0f);

    EXPECT_NEAR(h.meters[0].take(), 0.25f, 1e-3f); // the drone's peak
    EXPECT_EQ(h.meters[0].held(), 0.0f);
    EXPECT_NEAR(h.meters[2].take(),
                std::max(peakOf(rig->out.getReadPointer(0), 512), peakOf(rig->out.getReadPointer(1), 512)), 1e-6f);
}

TEST_F(LaneAudio, OutputChannelsTakeTheMasterAsTheyCan)
{
    drone(0);
    rig->run(0.1);
    auto& h = rig->host();
    for (int channels : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE(channels);
        juce::AudioBuffer<float> out(channels, 512);
        out.clear();
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 3);
        h.processBlock(out, midi);
        EXPECT_TRUE(midi.isEmpty());
        const auto& master = h.buffers[2];
        ASSERT_GT(peakOf(master.getReadPointer(0), 512), 0.01f);
        for (int j = 0; j < 512; ++j)
        {
            if (channels == 1)
            {
                ASSERT_FLOAT_EQ(out.getSample(0, j), (master.getSample(0, j) + master.getSample(1, j)) * 0.5f);
            }
            if (channels >= 2)
            {
                ASSERT_EQ(out.getSample(0, j), master.getSample(0, j));
                ASSERT_EQ(out.getSample(1, j), master.getSample(1, j));
            }
            if (channels == 3)
            {
                ASSERT_EQ(out.getSample(2, j), 0.0f);
            }
        }
    }
}

TEST_F(LaneAudio, ABlockLongerThanPreparedIsProcessedInPieces)
{
    drone(0);
    rig->run(0.1);
    auto& h = rig->host();
    juce::AudioBuffer<float> out(2, 1300);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 1200);
    h.processBlock(out, midi);
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_EQ(h.buffers[0].getNumSamples(), 512); // nothing grew
    EXPECT_GT(peakOf(out.getReadPointer(0) + 1024, 276), 0.01f);
    EXPECT_TRUE(rig->midiLog(0).contains("on 60 100 @176"));
}
} // namespace

namespace
{
TEST_F(LaneAudio, AnEqualiserParameterThatIsNotANumberKeepsItsLastValue)
{
    auto& h = rig->host();
    rig->set("bOn", 0.0f);
    rig->set("aeqOn", 1.0f);
    rig->set(qzd::bandId(0, 0, "On"), 1.0f);
    rig->set(qzd::bandId(0, 0, "Type"), 0.0f); // a bell
    rig->set(qzd::bandId(0, 0, "Freq"), 220.0f);
    rig->set(qzd::bandId(0, 0, "Gain"), 6.0f);
    drone(0);
    rig->run(0.5);
    const float before = peakOf(behind(h.displayRing[0], 4096).data(), 4096);
    ASSERT_GT(before, 0.3f); // the drone lifted by the bell

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char* suffix : { "Gain", "Freq", "Q", "Thr", "Range" })
        h.apvts.getParameter(qzd::bandId(0, 0, suffix))->setValue(nan);
    h.apvts.getParameter("aeqOut")->setValue(nan);
    rig->run(0.5);
    EXPECT_NEAR(peakOf(behind(h.displayRing[0], 4096).data(), 4096), before, 1e-3f);

    const auto& s = qzd::audio::finiteEqSettings(h, 0);
    EXPECT_EQ(s.bands[0].gain, 6.0f);
    EXPECT_NEAR(s.bands[0].freq, 220.0f, 0.01f);
    EXPECT_TRUE(std::isfinite(s.bands[0].q) && std::isfinite(s.out) && std::isfinite(s.bands[0].thr));
}
} // namespace
