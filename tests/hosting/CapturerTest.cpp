#include "CaptureFixtureInstrument.h"
#include "CaptureProbe.h"
#include "support/FixtureState.h"
#include "support/MessageLoop.h"
#include "hosting/Capturer.h"
#include "hosting/InstrumentSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
constexpr double rate = 48000.0;

struct Settings
{
    int lo = 60, hi = 60, step = 12, dynamics = 1;
    float hold = 1.0f, tail = 0.5f;
    int block = 512;
    double sampleRate = rate;
};

// A slot holding a real fixture instrument and the lane's capturer, driven as the host's
// capture request drives them.
class CaptureRun : public ::testing::Test
{
protected:
    qzd::InstrumentSlot slot;
    qzd::Capturer capturer; // after the slot: its thread is stopped before the slot goes
    std::optional<qzd::CaptureResult> result;
    int deliveries = 0;
    bool busyAtDelivery = true;
    float progressAtDelivery = 0.0f;

    juce::AudioPluginInstance& load(const char* so = QZ_FIXTURE_SYNTH_SO, int preparedBlock = 512)
    {
        juce::PluginDescription d;
        auto instance = qztest::loadFixture(so, rate, preparedBlock, &d);
        EXPECT_NE(instance, nullptr);
        slot.swapIn(std::move(instance), d);
        slot.prepare(rate, preparedBlock);
        return *slot.instance;
    }

    // The fixture instrument behind a probe that watches how the capture drives it.
    qztest::ProbedInstrument& loadProbed(float hum = 0.0f, int preparedBlock = 512)
    {
        juce::PluginDescription d;
        auto instance = qztest::loadFixture(QZ_FIXTURE_SYNTH_SO, rate, preparedBlock, &d);
        EXPECT_NE(instance, nullptr);
        auto probe = std::make_unique<qztest::ProbedInstrument>(std::move(instance), hum);
        auto& p = *probe;
        slot.swapIn(std::move(probe), d);
        slot.prepare(rate, preparedBlock);
        return p;
    }

    void start(const Settings& s)
    {
        capturer.slot = &slot;
        capturer.lowNote = s.lo;
        capturer.highNote = s.hi;
        capturer.stepSemis = s.step;
        capturer.dynamics = s.dynamics;
        capturer.holdSeconds = s.hold;
        capturer.tailSeconds = s.tail;
        capturer.sampleRate = s.sampleRate;
        capturer.blockSize = s.block;
        capturer.instrumentName = slot.desc.name;
        capturer.onDone = [this](qzd::CaptureResult r) {
            ++deliveries;
            busyAtDelivery = slot.busy.load();
            progressAtDelivery = capturer.progress.load();
            result = std::move(r);
        };
        capturer.progress.store(0.0f);
        slot.busy.store(true);
        capturer.startThread(juce::Thread::Priority::normal);
    }

    const qzd::CaptureResult& waitForResult(int timeoutMs = 60000)
    {
        EXPECT_TRUE(qztest::pumpUntil([this] { return result.has_value(); }, timeoutMs));
        if (!result)
            result = qzd::CaptureResult {};
        return *result;
    }

    const qzd::CaptureResult& captureWith(const Settings& s)
    {
        start(s);
        return waitForResult();
    }

    void expectSlotHandedBack()
    {
        EXPECT_EQ(deliveries, 1);
        EXPECT_FALSE(busyAtDelivery);
        EXPECT_EQ(progressAtDelivery, 1.0f);
        EXPECT_FALSE(slot.busy.load());
        if (slot.instance != nullptr)
        {
            EXPECT_FALSE(slot.instance->isNonRealtime());
        }
    }
};

int leftAt(const sg::Sample& s, int frame) { return s.data[(size_t) frame * 2]; }
int rightAt(const sg::Sample& s, int frame) { return s.data[(size_t) frame * 2 + 1]; }

// Pitch of a stretch of a sample from its rising zero crossings.
double measuredHz(const sg::Sample& s, int from, int to)
{
    int first = -1, last = -1, crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if (leftAt(s, i - 1) < 0 && leftAt(s, i) >= 0)
        {
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    return crossings > 0 ? crossings * s.sampleRate / (last - first) : 0.0;
}

int countStartingWith(const juce::StringArray& lines, const juce::String& prefix)
{
    int n = 0;
    for (auto& l : lines)
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}
} // namespace

TEST_F(CaptureRun, SustainedToneBecomesLoopedSamplesAtThePlayedPitches)
{
    load();
    Settings s;
    s.lo = 57;
    s.hi = 69;
    s.dynamics = 2;
    const auto& r = captureWith(s);
    ASSERT_TRUE(r.ok) << r.message;
    expectSlotHandedBack();
    EXPECT_EQ(r.noteCount, 2);
    EXPECT_EQ(r.sampleCount, 4);
    EXPECT_TRUE(r.message.startsWith(juce::String::fromUTF8("2 note \xc3\x97 2 dinamiche  \xc2\xb7  ")));
    EXPECT_TRUE(r.message.endsWith(juce::String::fromUTF8("  \xc2\xb7  suono tenuto (loop)")));
    EXPECT_EQ(juce::String(r.map->name), slot.desc.name);

    for (const auto& sp : r.map->samples)
    {
        const auto& smp = *sp;
        SCOPED_TRACE(smp.name);
        ASSERT_GE(smp.loopStart, 0);
        // The instrument's own tone, heard back from the sample.
        const double hz = 440.0 * std::pow(2.0, (smp.note - 69) / 12.0);
        EXPECT_NEAR(measuredHz(smp, smp.loopStart, smp.loopEnd), hz, hz * 0.002);
        EXPECT_EQ(leftAt(smp, smp.loopStart + 100), rightAt(smp, smp.loopStart + 100));
        const int click = std::abs(leftAt(smp, smp.loopEnd - 1) - leftAt(smp, smp.loopStart - 1));
        EXPECT_LE(click, 0.002 * 32767);
    }
    // The louder dynamic of each note is the loudest take of the capture.
    EXPECT_NEAR(r.map->samples[1]->peak, 0.32f, 0.001f);
    EXPECT_LT(r.map->samples[0]->peak, r.map->samples[1]->peak);
    EXPECT_EQ(r.map->samples[0]->velHi, 91);
    EXPECT_EQ(r.map->samples[1]->velLo, 92);
}

TEST_F(CaptureRun, InstrumentHearsEachNoteOnceWithItsVelocityAndReleaseAtTheHold)
{
    auto& inst = load();
    Settings s;
    s.lo = 60;
    s.hi = 64;
    s.step = 4;
    s.dynamics = 3;
    s.hold = 0.5f;
    s.tail = 0.2f;
    ASSERT_TRUE(captureWith(s).ok);
    const auto log = qztest::fixtureMidiLog(inst);
    // 24000 held frames in blocks of 512 leave the note-off 448 frames into its block.
    const juce::StringArray expectedNotes { "on 60 45 @0", "off 60 @448", "on 60 90 @0", "off 60 @448",
                                            "on 60 124 @0", "off 60 @448", "on 64 45 @0", "off 64 @448",
                                            "on 64 90 @0", "off 64 @448", "on 64 124 @0", "off 64 @448" };
    juce::StringArray notes;
    for (auto& l : log)
        if (l.startsWith("on ") || l.startsWith("off "))
            notes.add(l);
    EXPECT_EQ(notes, expectedNotes);
}

TEST_F(CaptureRun, NeverHandsTheInstrumentMoreFramesThanItWasPreparedFor)
{
    auto& inst = load(QZ_FIXTURE_SYNTH_SO, 64);
    Settings s;
    s.hold = 0.5f;
    const auto& r = captureWith(s);
    ASSERT_TRUE(r.ok) << r.message;
    // The capture renders 512-frame blocks; the note-off at 24000 lands in the 64-frame
    // piece that holds it, at 24000 mod 64.
    EXPECT_TRUE(qztest::fixtureMidiLog(inst).contains("off 60 @0"));
    EXPECT_FALSE(qztest::fixtureMidiLog(inst).contains("off 60 @448"));
    // And the pieces join up into one unbroken tone.
    const auto& smp = *r.map->samples[0];
    ASSERT_GE(smp.loopStart, 0);
    EXPECT_NEAR(measuredHz(smp, 0, smp.noteOff), 261.6256, 0.5);
    int largestStep = 0;
    for (int i = 1; i < smp.noteOff; ++i)
        largestStep = std::max(largestStep, std::abs(leftAt(smp, i) - leftAt(smp, i - 1)));
    EXPECT_LT(largestStep, 10485 * 2 * juce::MathConstants<double>::pi * 261.6256 / rate + 4);
}

TEST_F(CaptureRun, DecayingToneIsNotLoopedAndEndsEarly)
{
    auto& inst = load();
    qztest::setParameter(inst, "Shape", 0.5f); // Decay
    qztest::setParameter(inst, "Decay time", (0.1f - 0.02f) / (10.0f - 0.02f));
    Settings s;
    s.hold = 1.0f;
    s.tail = 2.0f;
    const auto& r = captureWith(s);
    ASSERT_TRUE(r.ok) << r.message;
    const auto& smp = *r.map->samples[0];
    EXPECT_EQ(smp.loopStart, -1);
    EXPECT_EQ(smp.noteOff, -1);
    // Silent from about 1 s on: the take stops recording 0.3 s later, and the sample is cut
    // 50 ms past the note-off with the shortest fade.
    EXPECT_EQ(smp.frames, (int) rate + (int) (0.05 * rate) + 32);
    EXPECT_TRUE(r.message.endsWith(juce::String::fromUTF8("suono che si spegne")));
}

TEST_F(CaptureRun, MonoInstrumentIsRecordedIntoBothSides)
{
    load(QZ_FIXTURE_MONO_SO);
    const auto& r = captureWith({});
    ASSERT_TRUE(r.ok) << r.message;
    const auto& smp = *r.map->samples[0];
    bool identical = true, sounding = false;
    for (int i = 0; i < smp.frames; ++i)
    {
        identical = identical && leftAt(smp, i) == rightAt(smp, i);
        sounding = sounding || leftAt(smp, i) != 0;
    }
    EXPECT_TRUE(identical);
    EXPECT_TRUE(sounding);
}

TEST_F(CaptureRun, InstrumentThatGivesNothingUsableOrInvalidOutputIsReported)
{
    struct Case
    {
        const char* so;
        const char* parameter;
        const char* message;
    };
    const char* silence = "Lo strumento non ha suonato: controlla che sia acceso e che risponda al canale MIDI 1";
    const char* invalid =
        "Lo strumento ha dato un'uscita non valida (valori non numerici o oltre +36 dBFS): nessun suono catturato";
    const std::vector<Case> cases = { { QZ_FIXTURE_SYNTH_SO, "Silent", silence },
                                      { QZ_FIXTURE_SYNTH_SO, "NaN", invalid },
                                      { QZ_FIXTURE_SYNTH_SO, "Huge", invalid },
                                      { QZ_FIXTURE_HUGE_SO, nullptr, invalid } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameter != nullptr ? c.parameter : "the huge fixture");
        result.reset();
        deliveries = 0;
        auto& inst = load(c.so);
        if (c.parameter != nullptr)
            qztest::setParameter(inst, c.parameter, 1.0f);
        const auto& r = captureWith({});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.map, nullptr);
        EXPECT_EQ(r.message, c.message);
        expectSlotHandedBack();
        capturer.waitForThreadToExit(5000);
    }
}

TEST_F(CaptureRun, SettleWaitsForSilenceAndTakesEndAfterTheirSoundDies)
{
    struct Case
    {
        float hum; // a steady level that never falls silent, or none
        int settleFrames;
        bool recordsWholeTake;
    };
    // One controller block of 512, then blocks until 50 ms of quiet (5 blocks) or one second (94).
    const std::vector<Case> cases = { { 0.0f, 512 + 5 * 512, false }, { 0.001f, 512 + 94 * 512, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hum);
        result.reset();
        deliveries = 0;
        auto& probe = loadProbed(c.hum);
        Settings s;
        s.lo = 60;
        s.hi = 72;
        s.hold = 1.0f;
        s.tail = 2.0f;
        const auto& r = captureWith(s);
        capturer.waitForThreadToExit(5000);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.sampleCount, 2);
        EXPECT_TRUE(r.message.endsWith(juce::String::fromUTF8("suono tenuto (loop)")));
        EXPECT_EQ(probe.settleFrames, std::vector<int>(2, c.settleFrames));
        ASSERT_EQ(probe.takeFrames.size(), 2u); // the last one closed by the finish's reset
        for (const int frames : probe.takeFrames)
            if (c.recordsWholeTake)
                EXPECT_EQ(frames, 3 * (int) rate);
            else
            {
                // The release falls under the quiet level within 0.3 s of the note-off; the take
                // ends once more than 0.3 s of quiet follow the point 0.1 s past the note-off.
                EXPECT_GT(frames, (int) (1.4 * rate));
                EXPECT_LT(frames, (int) (1.75 * rate));
            }
    }
}

TEST_F(CaptureRun, RendersInPiecesNoLargerThanTheInstrumentWasPreparedFor)
{
    struct Case
    {
        int prepared;
        int largest;
    };
    for (const auto& c : std::vector<Case> { { 64, 64 }, { 100, 100 }, { 512, 512 }, { 2048, 512 } })
    {
        SCOPED_TRACE(c.prepared);
        result.reset();
        deliveries = 0;
        auto& probe = loadProbed(0.0f, c.prepared);
        probe.largestBlock = 0; // the slot's warm-up block when it prepared the instrument
        Settings s;
        s.hold = 0.5f;
        ASSERT_TRUE(captureWith(s).ok);
        capturer.waitForThreadToExit(5000);
        EXPECT_EQ(probe.largestBlock, c.largest);
        // Every frame of the capture's blocks was rendered, whatever the pieces.
        EXPECT_EQ(probe.settleFrames, std::vector<int>(1, 512 + 5 * 512));
    }
}

TEST_F(CaptureRun, TooLargeCaptureIsRefusedBeforeAnythingIsPlayed)
{
    auto& inst = load();
    Settings s;
    s.lo = 0;
    s.hi = 127;
    s.step = 1;
    s.dynamics = 3;
    s.hold = 12.0f;
    s.tail = 8.0f;
    s.sampleRate = 96000.0; // exactly 2812.5 MB of 16-bit stereo
    const auto& r = captureWith(s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, juce::String::fromUTF8("Cattura troppo grande (2812 MB): cattura meno note, meno dinamiche o note pi\xc3\xb9 corte"));
    for (const auto& line : qztest::fixtureMidiLog(inst))
        EXPECT_FALSE(line.startsWith("on ")) << line;
    expectSlotHandedBack();
}

// A long capture, so that the message thread can act while it runs.
Settings longCapture()
{
    Settings s;
    s.lo = 0;
    s.hi = 127;
    s.step = 1;
    s.hold = 2.0f;
    s.tail = 1.0f;
    return s;
}

TEST_F(CaptureRun, SwappedOrRemovedInstrumentEndsTheCapture)
{
    for (const bool replace : { true, false })
    {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        result.reset();
        deliveries = 0;
        load();
        start(longCapture());
        ASSERT_TRUE(qztest::pumpUntil([this] { return capturer.progress.load() > 0.02f; }, 20000));
        juce::PluginDescription d;
        auto next = replace ? qztest::loadFixture(QZ_FIXTURE_MONO_SO, rate, 512, &d) : nullptr;
        slot.swapIn(std::move(next), d); // the old instance is deleted here
        const auto& r = waitForResult();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.map, nullptr);
        EXPECT_EQ(r.message, "Strumento cambiato durante la cattura");
        expectSlotHandedBack();
        capturer.waitForThreadToExit(5000);
    }
}

TEST_F(CaptureRun, CancelDuringTheSettleEndsTheCaptureBeforeTheNextNote)
{
    auto& probe = loadProbed();
    int settleBlocksOfThirdTake = 0;
    probe.onSettleBlock = [&](int take, int block) {
        if (take != 2)
            return;
        ++settleBlocksOfThirdTake;
        if (block == 3)
            capturer.signalThreadShouldExit();
    };
    Settings s;
    s.lo = 48;
    s.hi = 72;
    s.step = 4;
    s.hold = 0.5f;
    s.tail = 0.2f;
    const auto& r = captureWith(s);
    EXPECT_EQ(r.message, "Cattura annullata");
    EXPECT_EQ(r.map, nullptr);
    expectSlotHandedBack();
    // The settle runs to its end (the controller block and five quiet blocks), and the
    // cancel is seen as the take's recording would start: its note is never played.
    EXPECT_EQ(settleBlocksOfThirdTake, 6);
    EXPECT_EQ(probe.settleFrames.size(), 2u);
    EXPECT_EQ(countStartingWith(qztest::fixtureMidiLog(probe.wrapped()), "on "), 2);
}

TEST(CaptureShutdown, DestroyingTheCapturerStopsARunningCaptureAndStillDeliversItsEnd)
{
    qzd::InstrumentSlot slot;
    std::optional<qzd::CaptureResult> result;
    {
        juce::PluginDescription d;
        slot.swapIn(qztest::loadFixture(QZ_FIXTURE_SYNTH_SO, rate, 512, &d), d);
        slot.prepare(rate, 512);
        qzd::Capturer capturer;
        capturer.slot = &slot;
        const auto s = longCapture();
        capturer.lowNote = s.lo;
        capturer.highNote = s.hi;
        capturer.stepSemis = s.step;
        capturer.onDone = [&](qzd::CaptureResult r) { result = r; };
        slot.busy.store(true);
        capturer.startThread();
        ASSERT_TRUE(qztest::pumpUntil([&] { return capturer.progress.load() > 0.0f; }, 20000));
    }
    EXPECT_FALSE(slot.busy.load());
    EXPECT_FALSE(slot.instance->isNonRealtime());
    ASSERT_TRUE(qztest::pumpUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result->message, "Cattura annullata");
}

TEST(CaptureRequestless, NoInstrumentToCapture)
{
    qzd::InstrumentSlot slot;
    qzd::Capturer capturer;
    std::optional<qzd::CaptureResult> result;
    capturer.slot = &slot;
    capturer.onDone = [&](qzd::CaptureResult r) { result = r; };
    slot.busy.store(true);
    capturer.startThread();
    ASSERT_TRUE(qztest::pumpUntil([&] { return result.has_value(); }, 5000));
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->message, "Nessuno strumento da catturare");
    EXPECT_FALSE(slot.busy.load());
    EXPECT_EQ(capturer.progress.load(), 1.0f);
    EXPECT_EQ(capturer.getThreadName(), "QZ-Dorna cattura");
}
