// Preparation, release and destruction of the host, with real load where a user would have it:
// the fixture instrument being captured and a VST3 scan running when the host goes.
#include "StubInstrument.h"
#include "hosting/CaptureFixtureInstrument.h"
#include "host/QZDornaProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Moving the target up by one starts a ramp from wherever the value stands, and the calls needed
// to settle it give the ramp's length in samples: 882 for 20 ms at 44100 Hz. The cap of ten
// million ends the loop if the ramp does not settle. The smoother is left with a target one
// higher, so its value has to be read before its ramp is measured.
int rampSteps(juce::SmoothedValue<float>& s)
{
    s.setTargetValue(s.getTargetValue() + 1.0f);
    int steps = 0;
    while (s.isSmoothing() && steps < 10'000'000)
    {
        s.getNextValue();
        ++steps;
    }
    return steps;
}

// Takes the value in the parameter's own units, such as decibels, and tells the listeners. The
// identifier must name an existing parameter.
void setPlain(QZDornaProcessor& host, const juce::String& id, float plain)
{
    auto* p = host.apvts.getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

// Records what JUCE logs, so a thread killed by force (which JUCE reports in its log) shows up.
struct LogWatch : juce::Logger
{
    // The current logger is global to the process and JUCE does not own it, so the destructor has
    // to unset it before this object goes.
    LogWatch() { juce::Logger::setCurrentLogger(this); }
    ~LogWatch() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override
    {
        // Messages can arrive from whichever thread is logging, so writing and searching the lines
        // share one lock.
        const juce::ScopedLock sl(lock);
        lines.add(message);
    }
    bool mentions(const juce::String& text)
    {
        const juce::ScopedLock sl(lock);
        for (const auto& l : lines)
            if (l.containsIgnoreCase(text))
                return true;
        return false;
    }
    juce::CriticalSection lock;
    juce::StringArray lines;
};

// Replaces any bundle of that name in the user's .vst3 folder. The old one is deleted first
// because copying a directory would otherwise merge into what is already there.
juce::File installInHome(const char* so, const juce::String& name)
{
    const auto target = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                            .getChildFile(".vst3")
                            .getChildFile(name + ".vst3");
    target.deleteRecursively();
    target.getParentDirectory().createDirectory();
    qztest::fixtureBundle(so).copyDirectoryTo(target);
    return target;
}
} // namespace

TEST(HostPreparation, SizesEverythingForTheRateAndBlock)
{
    struct Case
    {
        double rate;
        int block;
        // A rate of zero or less falls back to 48000 Hz and a block below one sample becomes 1, so
        // -1 Hz with -64 samples is prepared as 48000 Hz with 1.
        double usedRate;
        int usedBlock;
        int grainRing;
    };
    const Case cases[] = {
        { 44100.0, 512, 44100.0, 512, 524288 }, { 48000.0, 16, 48000.0, 16, 524288 },
        { 96000.0, 4096, 96000.0, 4096, 1048576 }, { 48000.0, 2, 48000.0, 2, 524288 },
        { 0.0, 0, 48000.0, 1, 524288 },         { -1.0, -64, 48000.0, 1, 524288 },
        { 44100.0, 1, 44100.0, 1, 524288 },
    };
    QZDornaProcessor host;
    juce::PluginDescription d;
    // Loaded with the first case's rate and block, so from the second case on the instrument
    // checks pass only if prepareToPlay hands the new figures on.
    auto instance = qztest::loadFixture(QZ_FIXTURE_SYNTH_SO, 44100.0, 512, &d);
    ASSERT_NE(instance, nullptr);
    host.slots[1].swapIn(std::move(instance), d);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.rate) + " Hz, " + juce::String(c.block));
        host.prepareToPlay(c.rate, c.block);
        // The hosted instrument is prepared with the host.
        EXPECT_EQ(host.slots[1].instance->getSampleRate(), c.usedRate);
        EXPECT_EQ(host.slots[1].instance->getBlockSize(), c.usedBlock);
        EXPECT_EQ(host.sampleRate, c.usedRate);
        EXPECT_EQ(host.blockSize, c.usedBlock);
        EXPECT_EQ(host.sorvel->getSampleRate(), c.usedRate);
        EXPECT_EQ(host.sorvel->getBlockSize(), c.usedBlock);
        for (const auto& b : host.buffers)
        {
            EXPECT_EQ(b.getNumChannels(), 2);
            EXPECT_EQ(b.getNumSamples(), c.usedBlock);
        }
        for (const auto& line : host.laneDelay)
        {
            EXPECT_EQ(line.ring.getNumChannels(), 2);
            // Each lane's ring holds one second plus one block plus one sample: 44100 + 512 + 1 =
            // 44613.
            EXPECT_EQ(line.ring.getNumSamples(), (int) c.usedRate + c.usedBlock + 1);
            EXPECT_EQ(line.write, 0);
        }
        EXPECT_EQ(host.liveGrains.ringLength(), c.grainRing);
        EXPECT_EQ(host.midiDelay.clock(), 0);
        for (const auto& slot : host.slots)
        {
            EXPECT_EQ(slot.sampleRate, c.usedRate);
            EXPECT_EQ(slot.blockSize, c.usedBlock);
        }
        for (int lane = 0; lane < 2; ++lane)
        {
            // Lanes start silent with the crossfade fully at one end. These values are read before
            // rampSteps below moves them.
            EXPECT_EQ(host.laneGainL[lane].getCurrentValue(), 0.0f);
            EXPECT_EQ(host.crossfade[lane].getCurrentValue(), 1.0f);
            // Gains ramp over 20 ms and the crossfade over 50 ms, rounded down to whole samples:
            // 960 and 2400 at 48000 Hz.
            EXPECT_EQ(rampSteps(host.laneGainL[lane]), (int) std::floor(0.02 * c.usedRate));
            EXPECT_EQ(rampSteps(host.laneGainR[lane]), (int) std::floor(0.02 * c.usedRate));
            EXPECT_EQ(rampSteps(host.crossfade[lane]), (int) std::floor(0.05 * c.usedRate));
        }
        EXPECT_EQ(rampSteps(host.masterGain), (int) std::floor(0.02 * c.usedRate));
        host.releaseResources();
    }
    // The figures of a common set-up, written out.
    host.prepareToPlay(44100.0, 512);
    EXPECT_EQ(rampSteps(host.laneGainL[0]), 882);
    EXPECT_EQ(rampSteps(host.crossfade[1]), 2205);
    EXPECT_EQ(host.laneDelay[1].ring.getNumSamples(), 44613);
    host.prepareToPlay(0.0, 0);
    EXPECT_EQ(host.laneDelay[0].ring.getNumSamples(), 48002);
}

TEST(HostPreparation, ResetsWhatABlockLeavesBehind)
{
    QZDornaProcessor host;
    host.prepareToPlay(48000.0, 256);
    host.noteMap[1][9][60] = 72;
    host.laneDelay[0].write = 99;
    host.laneDelay[0].ring.setSample(1, 5, 0.5f);
    host.feedMode = 3;
    host.liveActive[0] = true;
    host.meters[2].raise(0.7f);
    // The same rate and block as before, so the reset cannot depend on the figures having changed.
    host.prepareToPlay(48000.0, 256);
    EXPECT_EQ(host.noteMap[1][9][60], -1);
    EXPECT_EQ(host.laneDelay[0].write, 0);
    EXPECT_EQ(host.laneDelay[0].ring.getSample(1, 5), 0.0f);
    // Left as they were: the next blocks carry on from them.
    EXPECT_EQ(host.feedMode, 3);
    EXPECT_TRUE(host.liveActive[0]);
    EXPECT_EQ(host.meters[2].held(), 0.7f);
}

TEST(HostPreparation, MasterGainStartsAtTheMasterLevel)
{
    // The bottom of the range is true silence: -59.9 dB would be a gain of about 0.001, well
    // outside the tolerance, yet 0 is expected. Above it the usual formula holds, as in 10^(-6/20)
    // = 0.50119.
    const std::pair<float, float> cases[] = { { -60.0f, 0.0f }, { -59.9f, 0.0f }, { 0.0f, 1.0f }, { -6.0f, 0.50119f },
                                              { 12.0f, 3.98107f } };
    QZDornaProcessor host;
    for (const auto& [db, gain] : cases)
    {
        setPlain(host, "mGain", db);
        host.prepareToPlay(44100.0, 128);
        EXPECT_NEAR(host.masterGain.getCurrentValue(), gain, 1e-4f) << db;
        // Current and target agree, so playback starts at the set level without a fade.
        EXPECT_NEAR(host.masterGain.getTargetValue(), gain, 1e-4f) << db;
    }
}

TEST(HostLatency, LiveLanesAreAlignedToTheSlowestInstrument)
{
    // The slowest live instrument sets the host's latency, and each lane waits for the difference:
    // with 300 and 100 samples, lane B is delayed by 200. A lane that is not live, or is empty,
    // counts as zero latency. The total stops one sample short of a second, so 100000 samples at
    // 48000 Hz become 47999.
    struct Case
    {
        const char* what;
        bool liveA;
        int latencyA; // < 0: empty slot
        bool liveB;
        int latencyB;
        double rate;
        int delayA, delayB, host;
    };
    const Case cases[] = {
        { "both live", true, 300, true, 100, 48000.0, 0, 200, 300 },
        { "B not live", true, 300, false, 100, 48000.0, 0, 300, 300 },
        { "B slower", true, 64, true, 256, 48000.0, 192, 0, 256 },
        { "neither live", false, 300, false, 100, 48000.0, 0, 0, 0 },
        { "live but empty", true, -1, true, 40, 48000.0, 40, 0, 40 },
        { "beyond a second", true, 100000, true, 0, 48000.0, 0, 47999, 47999 },
        { "two seconds at 44.1", false, 0, true, 88200, 44100.0, 44099, 0, 44099 },
        { "no latency", true, 0, true, 0, 48000.0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QZDornaProcessor host;
        setPlain(host, "aLive", c.liveA ? 1.0f : 0.0f);
        setPlain(host, "bLive", c.liveB ? 1.0f : 0.0f);
        if (c.latencyA >= 0)
            host.slots[0].swapIn(std::make_unique<qzhost::StubInstrument>(c.latencyA), qzhost::stubDescription());
        if (c.latencyB >= 0)
            host.slots[1].swapIn(std::make_unique<qzhost::StubInstrument>(c.latencyB), qzhost::stubDescription());
        // The live switches and slots are set first because preparation works out the alignment
        // from them.
        host.prepareToPlay(c.rate, 512);
        EXPECT_EQ(host.laneDelaySamples[0].load(), c.delayA);
        EXPECT_EQ(host.laneDelaySamples[1].load(), c.delayB);
        // The MIDI delay equals the latency reported to the outer host.
        EXPECT_EQ(host.midiDelaySamples.load(), c.host);
        EXPECT_EQ(host.getLatencySamples(), c.host);
    }
}

TEST(HostLatency, RealignsWhenALaneStopsPlayingLive)
{
    QZDornaProcessor host;
    setPlain(host, "aLive", 1.0f);
    setPlain(host, "bLive", 1.0f);
    host.slots[0].swapIn(std::make_unique<qzhost::StubInstrument>(256), qzhost::stubDescription());
    host.slots[1].swapIn(std::make_unique<qzhost::StubInstrument>(64), qzhost::stubDescription());
    host.prepareToPlay(48000.0, 256);
    EXPECT_EQ(host.getLatencySamples(), 256);
    setPlain(host, "aLive", 0.0f);
    // Realigning needs no new preparation. With lane A out, lane B's 64 samples become the
    // slowest, so A now waits 64 and B none.
    host.alignLatency();
    EXPECT_EQ(host.getLatencySamples(), 64);
    EXPECT_EQ(host.laneDelaySamples[0].load(), 64);
    EXPECT_EQ(host.laneDelaySamples[1].load(), 0);
    // Swapping in null empties the slot. Lane B is still switched live, but without an instrument
    // it adds no latency.
    host.slots[1].swapIn(nullptr, {});
    host.alignLatency();
    EXPECT_EQ(host.getLatencySamples(), 0);
    EXPECT_EQ(host.laneDelaySamples[0].load() + host.laneDelaySamples[1].load() + host.midiDelaySamples.load(), 0);
}

// The host goes while lane A's instrument is being captured and a VST3 scan runs: the capture
// thread is asked to stop and joined, never killed; its result, still queued, finds the host
// gone; the scan stops; and the whole destruction takes well under a second.
TEST(HostDestruction, JoinsARunningCaptureAndScanQuickly)
{
    // Installed before the scan starts, so that it has several bundles to go through when the host
    // is destroyed.
    installInHome(QZ_FIXTURE_SYNTH_SO, "Uno");
    installInHome(QZ_FIXTURE_MONO_SO, "Due");
    installInHome(QZ_FIXTURE_SYNTH_SO, "Tre");
    // Declared before the host so that it outlives it and still records what is logged during
    // destruction.
    LogWatch log;

    auto host = std::make_unique<QZDornaProcessor>();
    host->prepareToPlay(48000.0, 512);
    juce::PluginDescription d;
    auto instance = qztest::loadFixture(QZ_FIXTURE_SYNTH_SO, 48000.0, 512, &d);
    ASSERT_NE(instance, nullptr);
    host->slots[0].swapIn(std::move(instance), d);
    // The instrument arrived after prepareToPlay, so its slot is prepared separately.
    host->slots[0].prepare(48000.0, 512);

    // Started as a capture request starts it: a long run over the whole keyboard.
    auto& capturer = host->capturers[0];
    capturer.slot = &host->slots[0];
    // 128 keys at 3 dynamics, each held 12 s with an 8 s tail, ask for 7680 s of sound, so the run
    // should still be busy when the host goes.
    capturer.lowNote = 0;
    capturer.highNote = 127;
    capturer.stepSemis = 1;
    capturer.dynamics = 3;
    capturer.holdSeconds = 12.0f;
    capturer.tailSeconds = 8.0f;
    capturer.instrumentName = d.name;
    // The callback runs after the host is destroyed, so it shares ownership of its counters and
    // holds only a weak pointer to the host's alive flag.
    auto delivered = std::make_shared<int>(0);
    auto deliveredAlive = std::make_shared<int>(0);
    auto message = std::make_shared<juce::String>();
    std::weak_ptr<bool> hostAlive = host->alive;
    capturer.onDone = [delivered, deliveredAlive, message, hostAlive](qzd::CaptureResult r) {
        ++*delivered;
        *message = r.message;
        if (!hostAlive.expired())
            ++*deliveredAlive;
    };
    capturer.progress.store(0.0f);
    host->slots[0].busy.store(true);
    capturer.startThread(juce::Thread::Priority::normal);

    // Waits until the capture has made progress, so destruction interrupts real work and not a
    // thread that is just starting.
    ASSERT_TRUE(qztest::pumpUntil([&] { return capturer.progress.load() > 0.0f; }, 10000));
    ASSERT_TRUE(capturer.isThreadRunning());
    auto& catalog = *host->catalog;
    catalog.startThread(juce::Thread::Priority::low);
    ASSERT_TRUE(catalog.isThreadRunning());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The capturer and catalog references dangle from here on, so the checks below use only the
    // shared counters and the log.
    host.reset();
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT(took, 1000.0);

    // The result is posted to the message thread, so the loop has to run before it can be counted.
    qztest::pumpFor(200);
    EXPECT_EQ(*delivered, 1) << "the run still posts its result";
    EXPECT_EQ(*deliveredAlive, 0) << "and the result finds the host gone";
    EXPECT_EQ(*message, "Cattura annullata");
    EXPECT_FALSE(log.mentions("killing thread"));
}
