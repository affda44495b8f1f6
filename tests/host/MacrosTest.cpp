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

// The instrument plays a macro's value in the block that applied it, long before the timer tells
// the parameter's listeners (the tree's own copy among them).
TEST(HostMacros, TheInstrumentHearsASorvelTargetInTheSameBlock)
{
    QZDornaProcessor host;
    host.prepareToPlay(48000.0, 512);
    host.setTarget(4, 0, QZDornaProcessor::kindSorvel, "cutoff");
    auto* cutoff = dynamic_cast<juce::RangedAudioParameter*>(host.macros[4].targets[0].param);
    ASSERT_NE(cutoff, nullptr);
    auto* cell = host.sorvel->apvts.getRawParameterValue("cutoff");
    juce::AudioBuffer<float> out(2, 512);
    juce::MidiBuffer midi;
    for (const float v : { 0.3f, 0.6f, 0.1f })
    {
        const float told = cell->load();
        // as a host's automation writes it on the audio thread: no listener is told
        static_cast<juce::AudioProcessorParameter*>(host.macroParams[4])->setValue(v);
        host.processBlock(out, midi);
        EXPECT_NEAR(host.sorvel->engine.params.cutoff, cutoff->convertFrom0to1(v), 0.01f) << v;
        EXPECT_EQ(cell->load(), told) << v;
        host.notifyDirtyTargets();
        EXPECT_NEAR(cell->load(), cutoff->convertFrom0to1(v), 0.01f) << v;
    }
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

    // The instrument is left alone while its slot's lock is held elsewhere (a swap) and while
    // a capture records it (its lock is free between the capture's renders); the macro's other
    // targets are set, and the whole macro is tried again in the next block.
    struct Case
    {
        const char* what;
        bool locked, capturing;
    };
    const Case waits[] { { "slot A's lock not obtained", false, false }, { "slot A being captured", true, true } };
    float macro = 0.9f;
    for (const auto& c : waits)
    {
        SCOPED_TRACE(c.what);
        const float before = level->getValue();
        setMacro(host, 3, macro);
        host.slots[0].busy.store(c.capturing);
        host.applyMacros(c.locked, true);
        EXPECT_NEAR(level->getValue(), before, 1.0e-6f);
        EXPECT_NEAR(pan->getValue(), macro, 1.0e-6f);
        EXPECT_EQ(host.macros[3].last, -2.0f);
        macro -= 0.2f;
    }
    host.slots[0].busy.store(false);
    host.applyMacros(true, true);
    EXPECT_NEAR(level->getValue(), macro + 0.2f, 1.0e-6f);
    EXPECT_EQ(host.macros[3].last, macro + 0.2f);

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
