// The instrument's parameters as the host's mirrors: identifiers and names, every question
// answered by the instrument's parameter, changes and gestures passed on once and never echoed,
// and the last-touched record.
#include "host/QZDornaProcessor.h"
#include "support/AllocationCounter.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts the notifications a parameter sends. The last value starts at -1, outside the normalised
// range 0 to 1, so it cannot be mistaken for a received one.
struct Counter : juce::AudioProcessorParameter::Listener
{
    int values = 0;
    float last = -1.0f;
    int starts = 0;
    int ends = 0;
    void parameterValueChanged(int, float v) override
    {
        ++values;
        last = v;
    }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? starts : ends); }
};

// Listens to a parameter for one test.
struct Listening
{
    // Registration lasts as long as this object. The destructor removes the counter before the
    // counter itself dies, so the parameter never calls a dead listener; the parameter must
    // outlive this object.
    Listening(juce::AudioProcessorParameter& p) : param(p) { param.addListener(&counter); }
    ~Listening() { param.removeListener(&counter); }
    juce::AudioProcessorParameter& param;
    Counter counter;
};

// Gives each test a fresh host. One index, looked up by the instrument's identifier, selects both
// the instrument's parameter and its mirror, so the two lists must keep the same order.
class Mirrors : public ::testing::Test
{
protected:
    QZDornaProcessor host;

    int sorvelIndex(const juce::String& id) const { return host.sorvel->parameterIndex(id); }
    juce::AudioProcessorParameter& instrumentParam(const juce::String& id)
    {
        return *host.sorvel->getParameters()[sorvelIndex(id)];
    }
    qzd::ForwardParam& mirror(const juce::String& id) { return *host.forwards[(size_t) sorvelIndex(id)]; }
};

// A parameter that is not one of the framework's identified kinds.
struct Unnamed : juce::AudioProcessorParameter
{
    float getValue() const override { return 0.0f; }
    void setValue(float) override {}
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName(int) const override { return "unnamed"; }
    juce::String getLabel() const override { return {}; }
    float getValueForText(const juce::String&) const override { return 0.0f; }
};
} // namespace

TEST_F(Mirrors, OneMirrorPerInstrumentParameterAfterTheHostsOwn)
{
    const auto& own = host.getParameters();
    const auto& theirs = host.sorvel->getParameters();
    ASSERT_EQ((int) host.forwards.size(), theirs.size());
    // The two counts add up to the whole list, so nothing can sit between the host's own
    // parameters and the mirrors, or after them.
    ASSERT_EQ(own.size(), host.ownParamCount + theirs.size());
    for (int i = 0; i < theirs.size(); ++i)
    {
        auto* f = host.forwards[(size_t) i];
        ASSERT_EQ(own[host.ownParamCount + i], f);
        EXPECT_EQ(f->getParameterIndex(), host.ownParamCount + i);
        EXPECT_EQ(f->target, theirs[i]);
        // The plain parameter base class has no identifier; only the hosted kind does, hence the
        // cast.
        auto* target = dynamic_cast<juce::HostedAudioProcessorParameter*>(theirs[i]);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(f->getParameterID(), "sv_" + target->getParameterID());
        EXPECT_TRUE(f->getName(100).startsWith("Sv "));
        EXPECT_EQ(f->getName(100), "Sv " + theirs[i]->getName(100));

        // Every question goes to the instrument's parameter.
        EXPECT_EQ(f->getValue(), theirs[i]->getValue());
        EXPECT_EQ(f->getDefaultValue(), theirs[i]->getDefaultValue());
        EXPECT_EQ(f->getNumSteps(), theirs[i]->getNumSteps());
        EXPECT_EQ(f->isDiscrete(), theirs[i]->isDiscrete());
        EXPECT_EQ(f->isBoolean(), theirs[i]->isBoolean());
        // Asks about a value other than the current one, so a mirror that merely repeated the
        // current text would be caught.
        EXPECT_EQ(f->getText(0.37f, 100), theirs[i]->getText(0.37f, 100));
        EXPECT_EQ(f->getCurrentValueAsText(), theirs[i]->getCurrentValueAsText());
        EXPECT_EQ(f->getValueForText(f->getText(0.5f, 100)), theirs[i]->getValueForText(f->getText(0.5f, 100)));
        EXPECT_EQ(f->getLabel(), theirs[i]->getLabel());
        EXPECT_EQ(f->isAutomatable(), theirs[i]->isAutomatable());
        EXPECT_EQ(f->isOrientationInverted(), theirs[i]->isOrientationInverted());
        EXPECT_EQ(f->getCategory(), theirs[i]->getCategory());
        EXPECT_EQ(f->getAllValueStrings(), theirs[i]->getAllValueStrings());
        // The one answer fixed here instead of being compared with the instrument's.
        EXPECT_FALSE(f->isMetaParameter());
    }
    EXPECT_EQ(mirror("morph").getParameterID(), "sv_morph");
}

// The length covers the prefix too: "Sv " takes three characters, so a limit of 5 leaves two for
// the name, "Mo". Zero and negative limits give an empty name.
TEST_F(Mirrors, NamesAreCutToTheAskedLength)
{
    auto& m = mirror("morph");
    EXPECT_EQ(m.getName(5), "Sv Mo");
    EXPECT_EQ(m.getName(3), "Sv ");
    EXPECT_EQ(m.getName(1), "S");
    EXPECT_EQ(m.getName(0), "");
    EXPECT_EQ(m.getName(-4), "");
}

TEST_F(Mirrors, TheInstrumentPlaysTheLanesAfterConstruction)
{
    EXPECT_EQ(mirror("srcA").getCurrentValueAsText(), "Campioni miei (slot A)");
    EXPECT_EQ(mirror("srcB").getCurrentValueAsText(), "Campioni miei (slot B)");
    EXPECT_EQ(instrumentParam("srcA").getCurrentValueAsText(), "Campioni miei (slot A)");
}

TEST_F(Mirrors, PointingTheSourcesAgainTouchesNothingWhenAlreadySet)
{
    // Both sources already point at the slots after construction, so the first call must notify
    // nobody.
    Listening a(instrumentParam("srcA")), b(instrumentParam("srcB")), mirrorA(mirror("srcA"));
    host.sorvelUsesSlots();
    EXPECT_EQ(a.counter.values + b.counter.values, 0);

    instrumentParam("srcA").setValueNotifyingHost(0.0f);
    EXPECT_EQ(mirrorA.counter.values, 1);
    host.sorvelUsesSlots();
    // Two changes so far: the test's own move to 0, and the correction by sorvelUsesSlots. Source
    // B was still right, so it stays at zero.
    EXPECT_EQ(a.counter.values, 2);
    EXPECT_EQ(b.counter.values, 0);
    EXPECT_EQ(instrumentParam("srcA").getCurrentValueAsText(), "Campioni miei (slot A)");
    EXPECT_EQ(mirrorA.counter.values, 1) << "the host's own change is not mirrored back";
}

TEST_F(Mirrors, ChangesReachTheOtherSideOnceAndNeverEchoBack)
{
    // Listeners sit on both sides, so an echo would show up as an extra count on one of them.
    auto& target = instrumentParam("morph");
    auto& m = mirror("morph");
    Listening onTarget(target), onMirror(m);

    // From the host side: a plug-in host or automation sets the mirror.
    m.setValue(0.8f);
    // A bare setValue does not notify the mirror's own listeners, so any count on the mirror here
    // could only come from the instrument's notification travelling back.
    EXPECT_NEAR(target.getValue(), 0.8f, 1e-6f);
    EXPECT_EQ(onTarget.counter.values, 1);
    EXPECT_EQ(onMirror.counter.values, 0);

    // From the instrument side: its editor moves the knob.
    target.setValueNotifyingHost(0.3f);
    EXPECT_EQ(onMirror.counter.values, 1);
    EXPECT_NEAR(onMirror.counter.last, 0.3f, 1e-6f);
    EXPECT_NEAR(m.getValue(), 0.3f, 1e-6f);
    // One change came from the mirror and one from the knob; a third would mean the mirror had
    // sent the knob's move back.
    EXPECT_EQ(onTarget.counter.values, 2);
}

TEST_F(Mirrors, AGuardSilencesOnlyItsOwnThread)
{
    auto& target = instrumentParam("grain");
    Listening onMirror(mirror("grain"));
    const qzd::ForwardGuard guard;
    EXPECT_TRUE(qzd::ForwardGuard::active());
    {
        const qzd::ForwardGuard nested;
        EXPECT_TRUE(qzd::ForwardGuard::active());
    }
    // The inner guard's end must not lift the outer one, so guards have to nest rather than simply
    // clear a flag.
    EXPECT_TRUE(qzd::ForwardGuard::active());
    // The instrument's value does change; only the passing on to the mirror is held back while
    // this thread has a guard.
    target.setValueNotifyingHost(0.6f);
    EXPECT_EQ(onMirror.counter.values, 0);

    // Starts as true, so finding false later proves the thread ran and saw no guard.
    bool otherThreadFlag = true;
    std::thread other([&] {
        otherThreadFlag = qzd::ForwardGuard::active();
        target.setValueNotifyingHost(0.2f);
    });
    // The outer guard is still alive on this thread while the other one makes its change. Joining
    // first also makes the flag and the counters fit to read.
    other.join();
    EXPECT_FALSE(otherThreadFlag);
    // Exactly the other thread's change arrived; the 0.6 set under the guard is not delivered
    // later.
    EXPECT_EQ(onMirror.counter.values, 1);
}

TEST_F(Mirrors, GesturesReachTheMirrorAndTheLastTouchedRecord)
{
    auto& target = instrumentParam("gSize");
    Listening onMirror(mirror("gSize"));
    // The record is written when the gesture begins, without waiting for a value to change. The
    // end of the gesture reaches the mirror but does not advance the counter, which stays at 1.
    target.beginChangeGesture();
    EXPECT_EQ(host.touchedKind.load(), 1);
    EXPECT_EQ(host.touchedIndex.load(), sorvelIndex("gSize"));
    EXPECT_EQ(host.touchedCounter.load(), 1);
    EXPECT_EQ(onMirror.counter.starts, 1);
    target.endChangeGesture();
    EXPECT_EQ(onMirror.counter.ends, 1);
    EXPECT_EQ(host.touchedCounter.load(), 1);

    // A lane knob of the host is recorded as the host's; the macro knobs never are.
    auto* gain = host.apvts.getParameter("bGain");
    gain->beginChangeGesture();
    gain->endChangeGesture();
    // The kind tells which list the index belongs to: 1 went with the instrument's parameters, 3
    // goes with the host's own.
    EXPECT_EQ(host.touchedKind.load(), 3);
    EXPECT_EQ(host.touchedIndex.load(), gain->getParameterIndex());
    EXPECT_EQ(host.touchedCounter.load(), 2);
    auto* macro = host.apvts.getParameter("macro3");
    macro->beginChangeGesture();
    macro->endChangeGesture();
    // The record still names the gain knob, so moving a macro does not displace the parameter
    // touched before it.
    EXPECT_EQ(host.touchedKind.load(), 3);
    EXPECT_EQ(host.touchedIndex.load(), gain->getParameterIndex());
    EXPECT_EQ(host.touchedCounter.load(), 2);

    // The host does not listen to its mirrors: a gesture on one changes no record.
    mirror("gSize").beginChangeGesture();
    mirror("gSize").endChangeGesture();
    EXPECT_EQ(host.touchedCounter.load(), 2);
}

// Builds 41 parameters with three awkward ones: number 7 has no identifier at all, number 17 has
// an empty one, and number 40 repeats the "p3" of number 3.
TEST(ForwardIds, UnnamedAndRepeatedParametersGetDistinctIdentifiers)
{
    qztest::BareProcessor owner;
    for (int i = 0; i < 41; ++i)
    {
        if (i == 7)
            owner.addParameter(new Unnamed());
        else if (i == 17)
            owner.addParameter(new juce::AudioParameterFloat({ juce::String(), 1 }, "empty id", 0.0f, 1.0f, 0.0f));
        else
        {
            const juce::String id = i == 40 ? "p3" : "p" + juce::String(i);
            owner.addParameter(new juce::AudioParameterFloat({ id, 1 }, id, 0.0f, 1.0f, 0.0f));
        }
    }
    const auto ids = qzd::forwardIds(owner.getParameters());
    ASSERT_EQ(ids.size(), 41);
    EXPECT_EQ(ids[0], "sv_p0");
    EXPECT_EQ(ids[3], "sv_p3");
    // Without a usable identifier the position stands in, marked with # to keep it apart from real
    // names.
    EXPECT_EQ(ids[7], "sv_#7");
    EXPECT_EQ(ids[17], "sv_#17");
    // The first holder keeps the plain form and the repeat gets its position appended, so "p3" at
    // 40 becomes "sv_p3_40" and "sv_p3" is left as it was.
    EXPECT_EQ(ids[40], "sv_p3_40");
}

TEST(EqualiserSettings, ReadFromTheEqualisersParameters)
{
    QZDornaProcessor host;
    // The indices are 0 for lane A, 1 for lane B and 2 for the master; all three must start from
    // the same defaults.
    for (int eq = 0; eq < 3; ++eq)
    {
        const auto s = host.eqSettings(eq);
        EXPECT_EQ(s.out, 0.0f);
        EXPECT_EQ(s.gainScale, 1.0f);
        EXPECT_EQ(s.drive, 0.25f);
        for (int b = 0; b < 8; ++b)
        {
            const auto& band = s.bands[b];
            EXPECT_FALSE(band.on);
            EXPECT_FALSE(band.dyn);
            EXPECT_EQ(band.slope, 1);
            EXPECT_EQ(band.shape, 0);
            EXPECT_EQ(band.type, qzd::bandDefault(b).type);
            // Compared with a small tolerance, because the value passes through the normalised
            // range and back and may be rounded.
            EXPECT_FLOAT_EQ(band.freq, qzd::bandDefault(b).freq);
            EXPECT_FLOAT_EQ(band.q, qzd::bandDefault(b).q);
            EXPECT_EQ(band.gain, 0.0f);
            EXPECT_EQ(band.thr, -24.0f);
            EXPECT_EQ(band.range, -6.0f);
            EXPECT_FLOAT_EQ(band.att, 10.0f);
            EXPECT_FLOAT_EQ(band.rel, 150.0f);
            // One check for both flags: it fails if either is set.
            EXPECT_FALSE(band.harmonics || band.scaled);
        }
    }

    auto set = [&](const juce::String& id, float plain) {
        auto* p = host.apvts.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    };
    set("beqShape", 1.0f);
    set("beqAtt", 40.0f);
    set("beqRel", 600.0f);
    set("beqOut", -3.5f);
    set(qzd::bandId(1, 4, "On"), 1.0f);
    set(qzd::bandId(1, 4, "Type"), 2.0f);
    set(qzd::bandId(1, 4, "Slope"), 2.0f);
    set(qzd::bandId(1, 4, "Freq"), 3300.0f);
    set(qzd::bandId(1, 4, "Gain"), 4.5f);
    set(qzd::bandId(1, 4, "Q"), 2.5f);
    set(qzd::bandId(1, 4, "Dyn"), 1.0f);
    set(qzd::bandId(1, 4, "Thr"), -30.0f);
    set(qzd::bandId(1, 4, "Range"), 9.0f);

    const auto b = host.eqSettings(1);
    EXPECT_FLOAT_EQ(b.out, -3.5f);
    // Shape, attack and release are set once per equaliser, yet must appear in all of its bands,
    // including those that are off.
    for (const auto& band : b.bands)
    {
        EXPECT_EQ(band.shape, 1);
        EXPECT_NEAR(band.att, 40.0f, 1e-3f);
        EXPECT_NEAR(band.rel, 600.0f, 1e-2f);
    }
    // Band indices start at 0, so index 4 is the fifth band.
    const auto& five = b.bands[4];
    EXPECT_TRUE(five.on && five.dyn);
    EXPECT_EQ(five.type, 2);
    EXPECT_EQ(five.slope, 2);
    EXPECT_NEAR(five.freq, 3300.0f, 0.01f);
    EXPECT_NEAR(five.gain, 4.5f, 1e-4f);
    EXPECT_NEAR(five.q, 2.5f, 1e-4f);
    EXPECT_NEAR(five.thr, -30.0f, 1e-4f);
    EXPECT_NEAR(five.range, 9.0f, 1e-4f);
    // The neighbouring band stays off, which shows that the settings landed in the intended band
    // only.
    EXPECT_FALSE(b.bands[3].on);

    // Lane A and the master are untouched.
    EXPECT_EQ(host.eqSettings(0).bands[0].shape, 0);
    EXPECT_FALSE(host.eqSettings(2).bands[4].on);
}

TEST(EqualiserSettings, ReadingThemOnTheAudioThreadAllocatesNothing)
{
    // Built before the counter exists, since constructing the host allocates and would spoil the
    // count.
    QZDornaProcessor host;
    float sum = 0.0f;
    int64_t allocations = 0;
    {
        qztest::AllocationCounter counter;
        // The remainder walks through all eight bands, and with three equalisers that makes 300
        // reads of the settings.
        for (int round = 0; round < 100; ++round)
            for (int eq = 0; eq < 3; ++eq)
                sum += host.eqSettings(eq).bands[round % 8].freq;
        // Taken while the counter is still alive, and before the test macros run, as they may
        // allocate themselves.
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    // Using the sum keeps the reads from being dropped as unused work.
    EXPECT_GT(sum, 0.0f);
}

// The macros take a guard on the audio thread: a thread's first guard must not allocate.
TEST(ForwardGuardRealtime, AFreshThreadsFirstGuardAllocatesNothing)
{
    // The starting values are the opposite of what is expected, or impossible as a count, so a
    // thread that never wrote them would fail the test.
    int64_t allocations = -1;
    bool inside = false, after = true;
    // A new thread is needed because any guard taken earlier on this one could already have paid a
    // first-use cost. The counter starts inside it, leaving the thread's own creation out.
    std::thread audio([&] {
        qztest::AllocationCounter counter;
        {
            const qzd::ForwardGuard guard;
            inside = qzd::ForwardGuard::active();
        }
        after = qzd::ForwardGuard::active();
        // Read after the guard has gone, so both taking and releasing it are covered.
        allocations = counter.count();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(after);
}
