// A lane's capture from the request to the Sorvel instrument, with the fixture instrument:
// the automatic capture after a load, the summary and the samples, the refusals and their
// texts, a silent instrument, the size guard, and a lane emptied while its capture runs.
#include "ControlSupport.h"
#include "hosting/CaptureAnalysis.h"
#include "support/FixtureState.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::String middleDot = juce::String::fromUTF8("  \xc2\xb7  ");

juce::StringArray sampleNames(const sg::KeyMap& map)
{
    juce::StringArray names;
    for (const auto& s : map.samples)
        names.add(s->name);
    return names;
}

// The frequency a processor plays a held note at, from the rising zero crossings of its left
// channel once the attack is over.
template <typename Processor>
double playedPitch(Processor& processor, int note)
{
    constexpr int block = 512;
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> buffer(2, block);
    std::vector<float> left;
    for (int b = 0; b < 60; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
        buffer.clear();
        processor.processBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
    }
    int first = -1, last = -1, crossings = 0;
    for (size_t i = (size_t) (0.2 * rate); i < left.size(); ++i)
        if (left[i - 1] <= 0.0f && left[i] > 0.0f)
        {
            if (first < 0)
                first = (int) i;
            last = (int) i;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// A short capture: one note, short hold and tail, so a test that is not about the notes is quick.
void shortCapture(QZDornaProcessor& host, const juce::String& prefix, int note = 60)
{
    hostctl::setPlain(host.apvts, prefix + "CapLo", (float) note);
    hostctl::setPlain(host.apvts, prefix + "CapHi", (float) note);
    hostctl::setPlain(host.apvts, prefix + "CapHold", 0.5f);
    hostctl::setPlain(host.apvts, prefix + "CapTail", 0.2f);
}
} // namespace

TEST(HostCapture, LoadingWithLiveOffCapturesTheInstrumentByItself)
{
    QZDornaProcessor host;
    host.prepareToPlay(48000.0, 512);
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    // the timer's next tick starts the capture
    ASSERT_TRUE(qztest::pumpUntil([&] { return host.capturers[0].isThreadRunning() || host.captured[0].load(); }, 2000));
    EXPECT_EQ(host.requestedSwap[0], host.slots[0].swapCount.load());
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));

    ASSERT_TRUE(host.captured[0].load()) << host.captureStatus[0];
    const auto& status = host.captureStatus[0];
    EXPECT_TRUE(status.startsWith("Catturato: 25 note" + middleDot)) << status;
    EXPECT_TRUE(status.endsWith(" MB" + middleDot + "suono tenuto (loop)")) << status;
    EXPECT_EQ(host.capturedSwap[0], host.slots[0].swapCount.load());

    auto map = host.sorvel->slotMaps[0];
    ASSERT_NE(map, nullptr);
    juce::StringArray expected;
    for (int note = 24; note <= 96; note += 3)
        expected.add(juce::String(note) + "  vel 100");
    EXPECT_EQ(sampleNames(*map), expected);
    for (const auto& s : map->samples)
        EXPECT_GE(s->loopStart, 0) << s->name;

    // a note the capture did not record, played into the host, sounds from the Sorvel
    // instrument (the lane is not live) at its own pitch
    const double expectedHz = 440.0 * std::pow(2.0, (62 - 69) / 12.0);
    EXPECT_NEAR(playedPitch(host, 62), expectedHz, 3.0);
    EXPECT_NEAR(playedPitch(*host.sorvel, 62), expectedHz, 3.0);

    // captured once: the timer does not start it again for the same sound
    qztest::pumpFor(200);
    EXPECT_FALSE(host.capturers[0].isThreadRunning());

    // emptying the lane withdraws its capture
    host.unloadSlot(0);
    ASSERT_TRUE(qztest::pumpUntil([&] { return !host.captured[0].load(); }, 2000));
    EXPECT_EQ(host.sorvel->slotMaps[0], nullptr);
    EXPECT_TRUE(host.captureStatus[0].isEmpty());
    EXPECT_EQ(host.capturedSwap[0], -1);
}

TEST(HostCapture, ThreeDynamicsSplitTheVelocities)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "bLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 1, hostctl::synthDescription()));
    shortCapture(host, "b");
    hostctl::setPlain(host.apvts, "bCapVel", 2.0f);
    host.capture(1);
    EXPECT_EQ(host.captureStatus[1], "Catturo QZ Fixture Synth...");
    ASSERT_TRUE(hostctl::waitForCapture(host, 1));

    ASSERT_TRUE(host.captured[1].load()) << host.captureStatus[1];
    EXPECT_TRUE(host.captureStatus[1].contains(juce::String::fromUTF8(" \xc3\x97 3 dinamiche"))) << host.captureStatus[1];
    EXPECT_EQ(host.sorvel->slotMaps[0], nullptr); // lane A untouched
    auto map = host.sorvel->slotMaps[1];
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->samples.size(), 3u);
    std::vector<std::pair<int, int>> ranges;
    for (const auto& s : map->samples)
        ranges.emplace_back(s->velLo, s->velHi);
    std::sort(ranges.begin(), ranges.end());
    const std::vector<std::pair<int, int>> expected { { 1, 67 }, { 68, 107 }, { 108, 127 } };
    EXPECT_EQ(ranges, expected);
}

TEST(HostCapture, FailuresSayWhyAndKeepAnEarlierCapture)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    shortCapture(host, "a");
    host.capture(0);
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
    ASSERT_TRUE(host.captured[0].load());
    const auto earlier = host.sorvel->slotMaps[0];

    // a silent instrument
    ASSERT_TRUE(hostctl::setHosted(*host.slots[0].instance, "Silent", 1.0f));
    host.capture(0);
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
    EXPECT_EQ(host.captureStatus[0],
              "Lo strumento non ha suonato: controlla che sia acceso e che risponda al canale MIDI 1");
    EXPECT_TRUE(host.captured[0].load());
    EXPECT_EQ(host.sorvel->slotMaps[0], earlier);
    EXPECT_FALSE(host.slots[0].busy.load());

    // an instrument whose output is garbage: a clear status, no sound recorded
    ASSERT_TRUE(hostctl::setHosted(*host.slots[0].instance, "Silent", 0.0f));
    ASSERT_TRUE(hostctl::setHosted(*host.slots[0].instance, "Huge", 1.0f));
    host.capture(0);
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
    EXPECT_EQ(host.captureStatus[0], "Lo strumento ha dato un'uscita non valida (valori non numerici o oltre "
                                     "+36 dBFS): nessun suono catturato");
    EXPECT_EQ(host.sorvel->slotMaps[0], earlier);
    ASSERT_TRUE(hostctl::setHosted(*host.slots[0].instance, "Huge", 0.0f));

    // the size guard at 96 kHz: the whole keyboard, three dynamics, the longest notes
    ASSERT_TRUE(hostctl::setHosted(*host.slots[0].instance, "Silent", 0.0f));
    host.prepareToPlay(96000.0, 512);
    hostctl::setPlain(host.apvts, "aCapLo", 0.0f);
    hostctl::setPlain(host.apvts, "aCapHi", 127.0f);
    hostctl::setPlain(host.apvts, "aCapStep", 0.0f);
    hostctl::setPlain(host.apvts, "aCapVel", 2.0f);
    hostctl::setPlain(host.apvts, "aCapHold", 12.0f);
    hostctl::setPlain(host.apvts, "aCapTail", 8.0f);
    host.capture(0);
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
    EXPECT_TRUE(host.captureStatus[0].startsWith("Cattura troppo grande (2812 MB): ")) << host.captureStatus[0];
    EXPECT_EQ(host.sorvel->slotMaps[0], earlier);

    // the same plan at 48 kHz stays under the limit (checked on the plan, not rendered)
    const int takes = (int) (qzd::capture::notePlan(0, 127, 1).size() * qzd::capture::velocityPlan(3).size());
    const double megabytes = (12.0 + 8.0) * 48000.0 * takes * 4.0 / 1048576.0;
    EXPECT_DOUBLE_EQ(megabytes, 1406.25);
    EXPECT_LT(megabytes, qzd::capture::largestCaptureMegabytes);
}

TEST(HostCapture, RequestsThatCannotStartChangeNothingAndSayWhy)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aLive", 1.0f);

    host.capture(0);
    EXPECT_EQ(host.captureStatus[0], "Nessuno strumento da catturare");
    EXPECT_EQ(host.requestedSwap[0], -1);
    EXPECT_FALSE(host.capturers[0].isThreadRunning());

    host.loadSlot(0, hostctl::synthDescription(), {});
    ASSERT_TRUE(host.slots[0].loading);
    host.capture(0);
    EXPECT_EQ(host.captureStatus[0], "Attendi: lo strumento A si sta caricando");
    EXPECT_EQ(host.requestedSwap[0], -1);
    EXPECT_EQ(host.slots[0].status, "Carico QZ Fixture Synth...");
    ASSERT_TRUE(qztest::pumpUntil([&] { return !host.slots[0].loading; }, 20000));

    host.capture(0); // the default capture takes a while
    ASSERT_TRUE(host.capturers[0].isThreadRunning());
    const int requested = host.requestedSwap[0];
    host.capture(0);
    EXPECT_EQ(host.captureStatus[0], juce::String::fromUTF8("Cattura gi\xc3\xa0 in corso"));
    EXPECT_EQ(host.requestedSwap[0], requested);

    // emptying the lane while its capture runs: the capture ends, nothing is installed
    host.unloadSlot(0);
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
    EXPECT_EQ(host.slots[0].instance, nullptr);
    EXPECT_FALSE(host.slots[0].busy.load());
    EXPECT_FALSE(host.captured[0].load());
    EXPECT_EQ(host.sorvel->slotMaps[0], nullptr);
}

TEST(HostCapture, BeforePreparationTheCaptureUsesTheInitialRateAndBlock)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    shortCapture(host, "a");
    host.capture(0);
    EXPECT_EQ(host.capturers[0].sampleRate, 48000.0);
    EXPECT_EQ(host.capturers[0].blockSize, 512);
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));

    // a tiny block becomes 16 frames
    host.prepareToPlay(44100.0, 8);
    host.capture(0);
    EXPECT_EQ(host.capturers[0].sampleRate, 44100.0);
    EXPECT_EQ(host.capturers[0].blockSize, 16);
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
}

// A lane switched to live play while its capture runs takes its instrument back at once: the
// capture stops, and the notes played meanwhile reach the instrument instead of being lost.
TEST(HostCapture, GoingLiveWhileTheLaneIsCapturedStopsTheCaptureAndKeepsTheNotes)
{
    QZDornaProcessor host;
    host.prepareToPlay(48000.0, 512);
    hostctl::setPlain(host.apvts, "bOn", 0.0f);
    hostctl::setPlain(host.apvts, "aeqOn", 0.0f);
    hostctl::setPlain(host.apvts, "aCapHold", 12.0f); // long enough to be running when the lane goes live
    hostctl::setPlain(host.apvts, "aCapTail", 8.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription())); // Live off: it captures by itself
    ASSERT_TRUE(qztest::pumpUntil([&] { return host.capturers[0].isThreadRunning(); }, 2000));

    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    juce::AudioBuffer<float> out(2, 512);
    float peak = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 70, (juce::uint8) 100), 0); // no note the capture plays
        host.processBlock(out, midi);
        peak = std::max(peak, host.buffers[0].getMagnitude(0, 0, 512));
        qztest::pumpFor(5);
    }
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
    EXPECT_EQ(host.captureStatus[0], "Cattura annullata");
    EXPECT_TRUE(qztest::fixtureMidiLog(*host.slots[0].instance).joinIntoString(", ").contains("on 70 100"));
    EXPECT_GT(peak, 0.05f) << "the note played while the capture stopped was lost";

    // Back in CATTURATO the lane is captured by itself again.
    hostctl::setPlain(host.apvts, "aCapHold", 0.5f);
    hostctl::setPlain(host.apvts, "aCapTail", 0.2f);
    hostctl::setPlain(host.apvts, "aLive", 0.0f);
    ASSERT_TRUE(qztest::pumpUntil([&] { return host.capturers[0].isThreadRunning() || host.captured[0].load(); }, 2000));
    ASSERT_TRUE(hostctl::waitForCapture(host, 0));
    EXPECT_TRUE(host.captured[0].load()) << host.captureStatus[0];
}
