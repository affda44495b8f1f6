// The macros' step on the audio thread and the notifications the timer sends for it: the
// mapping of a macro onto a target's range, instrument targets that wait for their slot's
// lock, listeners never called from the audio thread, and no allocation in the step.
#include "ControlSupport.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
struct CountingListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool) override {}
    int changes = 0;
};

void setRange(QZDornaProcessor& host, int macro, int target, float lo, float hi)
{
    const juce::SpinLock::ScopedLockType sl(host.macroLock);
    auto& t = host.macros[(size_t) macro].targets[(size_t) target];
    t.lo = lo;
    t.hi = hi;
    host.macros[(size_t) macro].last = -2.0f;
}

void setMacro(QZDornaProcessor& host, int macro, float value)
{
    host.macroParams[(size_t) macro]->setValueNotifyingHost(value);
}
} // namespace

TEST(HostMacros, MapsTheMacroOntoTheTargetRangeClamped)
{
    QZDornaProcessor host;
    host.setTarget(0, 0, QZDornaProcessor::kindHost, "aPan");
    auto* pan = host.macros[0].targets[0].param;
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(host.macros[0].targets[0].label, juce::String::fromUTF8("QZ-Dorna  \xc2\xb7  ") + pan->getName(60));

    struct Case
    {
        float lo, hi, macro, expected;
    };
    const Case cases[] {
        { 0.8f, 0.2f, 0.0f, 0.8f }, // lo above hi inverts the mapping
        { 0.8f, 0.2f, 1.0f, 0.2f },
        { 0.5f, 1.5f, 1.0f, 1.0f }, // outside 0..1 is clamped
        { 0.25f, 0.75f, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        setRange(host, 0, 0, c.lo, c.hi);
        setMacro(host, 0, c.macro);
        host.applyMacros(true, true);
        EXPECT_NEAR(pan->getValue(), c.expected, 1.0e-6f) << c.lo << " " << c.hi << " " << c.macro;
    }

    // an unchanged macro is not applied again: a target moved by hand keeps its value
    pan->setValueNotifyingHost(0.1f);
    host.applyMacros(true, true);
    EXPECT_NEAR(pan->getValue(), 0.1f, 1.0e-6f);
}

TEST(HostMacros, AHeldMacroLockSkipsTheBlockAndAnUnknownTargetEmptiesIt)
{
    QZDornaProcessor host;
    host.setTarget(1, 2, QZDornaProcessor::kindHost, "bPan");
    auto* pan = host.macros[1].targets[2].param;
    ASSERT_NE(pan, nullptr);
    setMacro(host, 1, 1.0f);
    {
        const juce::SpinLock::ScopedLockType sl(host.macroLock);
        host.applyMacros(true, true);
    }
    EXPECT_NEAR(pan->getValue(), 0.5f, 1.0e-6f); // pan's default, untouched
    host.applyMacros(true, true);
    EXPECT_NEAR(pan->getValue(), 1.0f, 1.0e-6f);

    const int before = host.targetsCounter.load();
    host.setTarget(1, 2, QZDornaProcessor::kindHost, "noSuchParameter");
    const auto& t = host.macros[1].targets[2];
    EXPECT_EQ(t.kind, QZDornaProcessor::kindNone);
    EXPECT_TRUE(t.pid.isEmpty());
    EXPECT_TRUE(t.label.isEmpty());
    EXPECT_EQ(t.param, nullptr);
    EXPECT_EQ(host.targetsCounter.load(), before + 1);
    host.setTarget(8, 0, QZDornaProcessor::kindHost, "aPan"); // out of range: ignored
    host.setTarget(0, 3, QZDornaProcessor::kindHost, "aPan");
    EXPECT_EQ(host.targetsCounter.load(), before + 1);
    // the macros themselves are never targets
    EXPECT_EQ(host.findParam(QZDornaProcessor::kindHost, "macro1"), nullptr);
}

TEST(HostMacros, ListenersAreToldByTheTimerNotByTheAudioThread)
{
    QZDornaProcessor host;
    host.setTarget(2, 0, QZDornaProcessor::kindSorvel, "morph");
    host.setTarget(2, 1, QZDornaProcessor::kindHost, "bGain");
    auto* morph = host.macros[2].targets[0].param;
    auto* gain = host.macros[2].targets[1].param;
    ASSERT_NE(morph, nullptr);
    ASSERT_NE(gain, nullptr);
    auto* mirror = host.forwards[(size_t) morph->getParameterIndex()];
    CountingListener atInstrument, atMirror, atHost;
    morph->addListener(&atInstrument);
    mirror->addListener(&atMirror);
    gain->addListener(&atHost);

    setMacro(host, 2, 0.75f);
    {
        const qztest::AllocationCounter allocations;
        host.applyMacros(true, true);
        EXPECT_EQ(allocations.count(), 0);
    }
    EXPECT_NEAR(morph->getValue(), 0.75f, 1.0e-6f);
    EXPECT_NEAR(gain->getValue(), 0.75f, 1.0e-6f);
    EXPECT_EQ(atInstrument.changes, 0);
    EXPECT_EQ(atMirror.changes, 0);
    EXPECT_EQ(atHost.changes, 0);
    EXPECT_TRUE(host.macros[2].targets[0].dirty.load());

    host.notifyDirtyTargets();
    EXPECT_EQ(atInstrument.changes, 1);
    EXPECT_EQ(atMirror.changes, 1);
    EXPECT_EQ(atHost.changes, 1);
    EXPECT_NEAR(host.sorvel->apvts.getRawParameterValue("morph")->load(), morph->getValue(), 1.0e-6f);
    host.notifyDirtyTargets(); // told once
    EXPECT_EQ(atInstrument.changes, 1);

    morph->removeListener(&atInstrument);
    mirror->removeListener(&atMirror);
    gain->removeListener(&atHost);
}

TEST(HostMacros, InstrumentTargetWaitsForItsSlotLock)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aLive", 1.0f); // no capture in the way
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    const auto levelId = hostctl::hostedId(*host.slots[0].instance, "Level");
    ASSERT_TRUE(levelId.isNotEmpty());
    host.setTarget(3, 0, QZDornaProcessor::kindLaneA, levelId);
    host.setTarget(3, 1, QZDornaProcessor::kindHost, "aPan");
    auto* level = host.macros[3].targets[0].param;
    auto* pan = host.macros[3].targets[1].param;
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(host.macros[3].targets[0].label, juce::String::fromUTF8("Strumento A  \xc2\xb7  Level"));

    setMacro(host, 3, 0.9f);
    host.applyMacros(false, true); // slot A's lock was not obtained in this block
    EXPECT_NEAR(level->getValue(), 0.5f, 1.0e-6f);
    EXPECT_NEAR(pan->getValue(), 0.9f, 1.0e-6f); // the macro's other targets are set
    EXPECT_EQ(host.macros[3].last, -2.0f);       // and the whole macro is tried again
    host.applyMacros(true, true);
    EXPECT_NEAR(level->getValue(), 0.9f, 1.0e-6f);
    EXPECT_EQ(host.macros[3].last, 0.9f);

    // a swap to nothing leaves the target with its label but no parameter
    host.unloadSlot(0);
    EXPECT_EQ(host.macros[3].targets[0].param, nullptr);
    EXPECT_EQ(host.macros[3].targets[0].pid, levelId);
    EXPECT_FALSE(host.macros[3].targets[0].label.isEmpty());
}

TEST(HostMacros, LastTouchedNamesTheParameterOrNothing)
{
    QZDornaProcessor host;
    EXPECT_EQ(host.lastTouched().kind, QZDornaProcessor::kindNone);

    auto* aPan = host.apvts.getParameter("aPan");
    aPan->beginChangeGesture();
    aPan->endChangeGesture();
    auto touched = host.lastTouched();
    EXPECT_EQ(touched.kind, QZDornaProcessor::kindHost);
    EXPECT_EQ(touched.pid, "aPan");

    // an instrument index that no longer exists gives the empty result
    host.touchedKind.store(QZDornaProcessor::kindLaneA);
    host.touchedIndex.store(3);
    touched = host.lastTouched();
    EXPECT_EQ(touched.kind, QZDornaProcessor::kindNone);
    EXPECT_TRUE(touched.pid.isEmpty());
}
