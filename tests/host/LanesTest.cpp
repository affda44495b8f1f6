// Loading instruments into lanes and taking them out: which lane a number means, the live
// lanes' latency alignment after every load, unload and timer tick, and a running capture
// that a new load tells to stop.
#include "ControlSupport.h"
#include "StubInstrument.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
void setFixtureLatency(QZDornaProcessor& host, int lane, int samples, int blockSize)
{
    ASSERT_TRUE(hostctl::setHosted(*host.slots[(size_t) lane].instance, "Latency", (float) samples / 8192.0f));
    host.prepareToPlay(48000.0, blockSize); // the fixture reports its latency when prepared
    auto& instance = *host.slots[(size_t) lane].instance;
    ASSERT_TRUE(qztest::pumpUntil([&] { return instance.getLatencySamples() == samples; }, 2000));
    host.alignLatency();
}

struct Delays
{
    int a, b, midi, reported;
    bool operator==(const Delays& o) const { return a == o.a && b == o.b && midi == o.midi && reported == o.reported; }
};

std::ostream& operator<<(std::ostream& os, const Delays& d)
{
    return os << "A " << d.a << " B " << d.b << " MIDI " << d.midi << " latency " << d.reported;
}

Delays delaysOf(QZDornaProcessor& host)
{
    return { host.laneDelaySamples[0].load(), host.laneDelaySamples[1].load(), host.midiDelaySamples.load(),
             host.getLatencySamples() };
}
} // namespace

TEST(HostLanes, LaneNumbersAboveZeroMeanLaneB)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    hostctl::setPlain(host.apvts, "bLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 7, hostctl::synthDescription()));
    EXPECT_EQ(host.slots[0].instance, nullptr);
    ASSERT_TRUE(hostctl::loadAndWait(host, -1, hostctl::synthDescription()));
    EXPECT_NE(host.slots[1].instance, nullptr);

    const int before = host.statusCounter.load();
    host.unloadSlot(3);
    EXPECT_EQ(host.slots[1].instance, nullptr);
    EXPECT_EQ(host.slots[1].status, "Nessuno strumento");
    EXPECT_GT(host.statusCounter.load(), before);
}

TEST(HostLanes, LiveLanesAreAlignedForTheirLatency)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    hostctl::setPlain(host.apvts, "bLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    ASSERT_TRUE(hostctl::loadAndWait(host, 1, hostctl::synthDescription()));
    setFixtureLatency(host, 0, 256, 256);
    setFixtureLatency(host, 1, 64, 512);
    EXPECT_EQ(delaysOf(host), (Delays { 0, 192, 256, 256 }));

    // a lane that is not live counts 0: the timer realigns
    hostctl::setPlain(host.apvts, "bLive", 0.0f);
    ASSERT_TRUE(qztest::pumpUntil([&] { return host.laneDelaySamples[1].load() == 256; }, 2000));
    EXPECT_EQ(delaysOf(host), (Delays { 0, 256, 256, 256 }));

    // a live lane that is off counts 0 too, and delays nothing
    hostctl::setPlain(host.apvts, "bLive", 1.0f);
    hostctl::setPlain(host.apvts, "aOn", 0.0f);
    ASSERT_TRUE(qztest::pumpUntil([&] { return host.midiDelaySamples.load() == 64; }, 2000));
    EXPECT_EQ(delaysOf(host), (Delays { 64, 0, 64, 64 }));
    hostctl::setPlain(host.apvts, "aOn", 1.0f);
    hostctl::setPlain(host.apvts, "bLive", 0.0f);
    ASSERT_TRUE(qztest::pumpUntil([&] { return host.laneDelaySamples[1].load() == 256; }, 2000));

    // unloading the only live instrument brings everything back to 0
    host.unloadSlot(0);
    EXPECT_EQ(delaysOf(host), (Delays { 0, 0, 0, 0 }));
}

TEST(HostLanes, LatencyIsLimitedToOneSecondLessOneSample)
{
    QZDornaProcessor host;
    host.prepareToPlay(48000.0, 512);
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    // No real fixture reports this much latency.
    host.slots[0].swapIn(std::make_unique<qzhost::StubInstrument>(100000), qzhost::stubDescription());
    host.alignLatency();
    EXPECT_EQ(delaysOf(host), (Delays { 0, 47999, 47999, 47999 }));
    host.unloadSlot(0);
    EXPECT_EQ(delaysOf(host), (Delays { 0, 0, 0, 0 }));
}

TEST(HostLanes, ALoadTellsTheLanesRunningCaptureToStop)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    host.capture(0); // the default plan takes a while
    ASSERT_TRUE(host.capturers[0].isThreadRunning());
    host.loadSlot(0, hostctl::synthDescription(), {});
    ASSERT_TRUE(hostctl::waitForCapture(host, 0, 20000));
    EXPECT_EQ(host.captureStatus[0], "Cattura annullata");
    EXPECT_FALSE(host.captured[0].load());
    ASSERT_TRUE(qztest::pumpUntil([&] { return !host.slots[0].loading; }, 20000));
    EXPECT_NE(host.slots[0].instance, nullptr);
}
