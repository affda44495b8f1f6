// The instrument slot with the real fixture instruments: loading and its status texts,
// superseded requests, bus negotiation, state, swapping and the parameter gesture record.
#include "HostingSupport.h"
#include "support/MessageLoop.h"
#include "hosting/InstrumentSlot.h"
#include "hosting/PluginCatalog.h"

#include <gtest/gtest.h>

namespace
{
// Exercises the slot through its asynchronous life: a load is started, the message loop is pumped
// until the done callback has filled an Outcome, and then the slot's public fields are compared
// with it. The callback must not run inside load, so a test that skips the pumping sees just the
// in-between state. Counters for callbacks, swaps and touches show that something happened exactly
// as often as expected, not merely that it happened.
const juce::String dot = juce::String::fromUTF8("  \xc2\xb7  ");

// Counts the calls instead of keeping a flag, so a callback that never comes and one that comes
// twice can both be detected.
struct Outcome
{
    int calls = 0;
    bool ok = false;
    juce::String status;
};

// The callback holds a reference to the Outcome, which must therefore outlive any call the slot
// may still make.
qzd::InstrumentSlot::LoadDone record(Outcome& o)
{
    return [&o](bool ok, const juce::String& status)
    {
        ++o.calls;
        o.ok = ok;
        o.status = status;
    };
}

// The result tells whether the callback arrived in time, not whether the load succeeded; callers
// check o.ok for that. Pass a fresh Outcome: one with calls already above zero would end the wait
// at once.
bool loadAndWait(qzd::InstrumentSlot& slot, const juce::PluginDescription& d, Outcome& o,
                 const juce::MemoryBlock& state = {})
{
    slot.load(d, state, record(o));
    return qztest::pumpUntil([&] { return o.calls > 0; }, 10000);
}

// Starts from a genuine description and changes just the name and path, so that the absent file is
// what makes the load fail.
juce::PluginDescription missingBundle()
{
    auto d = qzhosting::describe(qzhosting::synthBundle());
    d.name = "Sparito";
    d.fileOrIdentifier = qzhosting::home().getChildFile("sparito.vst3").getFullPathName();
    return d;
}

// Filled in by hand because the load is expected to fail for want of a matching format, before any
// plug-in is opened.
juce::PluginDescription audioUnit()
{
    juce::PluginDescription d;
    d.name = "Big Synth";
    d.pluginFormatName = "AudioUnit";
    d.fileOrIdentifier = "AudioUnit:Synths/aumu,syn1,Acme";
    d.isInstrument = true;
    return d;
}

// Returns the first match, or null when no parameter has that name. The callers use the result
// directly, so the names they pass must match the fixture's exactly.
juce::AudioProcessorParameter* parameterNamed(juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName(64) == name)
            return param;
    return nullptr;
}
} // namespace

TEST(InstrumentSlot, NewSlotIsEmptyAtDefaultRate)
{
    qzd::InstrumentSlot slot;
    EXPECT_EQ(slot.status, "Nessuno strumento");
    EXPECT_EQ(slot.instance, nullptr);
    EXPECT_EQ(slot.sampleRate, 48000.0);
    EXPECT_EQ(slot.blockSize, 512);
    EXPECT_TRUE(slot.getState().isEmpty());
}

TEST(InstrumentSlot, PrepareKeepsAtLeastOneFrame)
{
    // One slot goes through all the sizes in turn, so the scratch buffer is checked when it grows
    // as well as when it keeps its size. Zero and -5 are both raised to 1, and the channel count
    // stays at 16 throughout.
    const struct { int asked, kept; } cases[] = { { 0, 1 }, { -5, 1 }, { 1, 1 }, { 2, 2 }, { 300, 300 } };
    qzd::InstrumentSlot slot;
    for (const auto& c : cases)
    {
        slot.prepare(44100.0, c.asked);
        EXPECT_EQ(slot.blockSize, c.kept) << c.asked;
        EXPECT_EQ(slot.scratch.getNumChannels(), 16);
        EXPECT_EQ(slot.scratch.getNumSamples(), c.kept) << c.asked;
        EXPECT_EQ(slot.sampleRate, 44100.0);
    }
}

TEST(InstrumentSlot, StatusTextOfEveryLoadPath)
{
    const auto synth = qzhosting::describe(qzhosting::synthBundle());
    const auto mono = qzhosting::describe(qzhosting::monoBundle());
    ASSERT_EQ(synth.name, "QZ Fixture Synth");
    ASSERT_EQ(mono.name, "QZ Fixture Mono");

    const struct
    {
        juce::PluginDescription d;
        bool ok;
        juce::String status;
    } cases[] = {
        { synth, true, "QZ Fixture Synth" + dot + "VST3" },
        { mono, true, "QZ Fixture Mono" + dot + "VST3" + dot + "uscita mono" },
        { missingBundle(), false, "Non riesco a caricare Sparito: file del plug-in non trovato" },
        { audioUnit(), false, "Non riesco a caricare Big Synth: No compatible plug-in format exists for this plug-in" },
    };
    for (const auto& c : cases)
    {
        qzd::InstrumentSlot slot;
        Outcome o;
        slot.load(c.d, {}, record(o));
        // Status and loading flag have to change within load itself, before the message loop runs
        // again.
        EXPECT_EQ(slot.status, "Carico " + c.d.name + "...");
        EXPECT_TRUE(slot.loading);
        EXPECT_EQ(o.calls, 0) << "done must not run inside load";
        ASSERT_TRUE(qztest::pumpUntil([&] { return o.calls > 0; }, 10000)) << c.d.name;
        EXPECT_EQ(o.ok, c.ok) << c.d.name;
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(slot.status, c.status);
        EXPECT_FALSE(slot.loading);
        EXPECT_EQ(slot.instance != nullptr, c.ok);
        // A failed load must not count as a swap, so the counter stays at 0 for the last two
        // cases.
        EXPECT_EQ(slot.swapCount.load(), c.ok ? 1 : 0);
        // Keeps the loop running a little longer so that a second callback would show up in the
        // count.
        qztest::pumpFor(20);
        EXPECT_EQ(o.calls, 1);
    }
}

TEST(InstrumentSlot, BusesEndWithoutInputsAndWithTheMainOutputStereoWhenAccepted)
{
    const struct
    {
        juce::File bundle;
        int outputs;
    } cases[] = { { qzhosting::synthBundle(), 2 }, { qzhosting::monoBundle(), 1 } };
    for (const auto& c : cases)
    {
        qzd::InstrumentSlot slot;
        Outcome o;
        ASSERT_TRUE(loadAndWait(slot, qzhosting::describe(c.bundle), o));
        ASSERT_TRUE(o.ok) << o.status;
        EXPECT_EQ(slot.instance->getTotalNumInputChannels(), 0);
        EXPECT_EQ(slot.instance->getTotalNumOutputChannels(), c.outputs);
        EXPECT_EQ(slot.instance->getSampleRate(), 48000.0);
        EXPECT_EQ(slot.instance->getBlockSize(), 512);
    }
}

TEST(InstrumentSlot, SupersededLoadsAreHarmless)
{
    const auto synth = qzhosting::describe(qzhosting::synthBundle());
    const auto mono = qzhosting::describe(qzhosting::monoBundle());

    { // two loads in quick succession: only the second arrives
        qzd::InstrumentSlot slot;
        Outcome first, second;
        slot.load(synth, {}, record(first));
        slot.load(mono, {}, record(second));
        ASSERT_TRUE(qztest::pumpUntil([&] { return second.calls > 0; }, 10000));
        // The first load may finish after the second; this gives its late result a chance to
        // arrive and be wrongly accepted.
        qztest::pumpFor(50);
        EXPECT_EQ(first.calls, 0);
        EXPECT_EQ(slot.desc.name, "QZ Fixture Mono");
        // One swap means that the synth was never put in the slot, not even briefly before the
        // mono instrument.
        EXPECT_EQ(slot.swapCount.load(), 1);
        EXPECT_EQ(slot.status, second.status);
    }
    { // a load followed at once by an unload ends empty
        qzd::InstrumentSlot slot;
        Outcome o;
        slot.load(synth, {}, record(o));
        slot.unload();
        // Gives the abandoned load time to complete, so that a result which ignored the unload
        // would refill the slot and fail the checks below.
        qztest::pumpFor(300);
        EXPECT_EQ(o.calls, 0);
        EXPECT_EQ(slot.instance, nullptr);
        EXPECT_EQ(slot.status, "Nessuno strumento");
        EXPECT_FALSE(slot.loading);
    }
    { // a slot destroyed with a load in flight
        // Declared before the slot and outside its lifetime, so the count can still be read once
        // the slot is gone.
        Outcome o;
        auto slot = std::make_unique<qzd::InstrumentSlot>();
        slot->load(synth, {}, record(o));
        slot.reset();
        qztest::pumpFor(300);
        EXPECT_EQ(o.calls, 0);
    }
}

TEST(InstrumentSlot, FailedLoadKeepsThePreviousInstrument)
{
    qzd::InstrumentSlot slot;
    Outcome o;
    ASSERT_TRUE(loadAndWait(slot, qzhosting::describe(qzhosting::synthBundle()), o));
    // Remembered as an address so that the check after the failure proves it is the same instance,
    // not a reloaded copy of the same plug-in.
    auto* kept = slot.instance.get();

    Outcome failed;
    ASSERT_TRUE(loadAndWait(slot, missingBundle(), failed));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(slot.instance.get(), kept);
    EXPECT_EQ(slot.desc.name, "QZ Fixture Synth");
    EXPECT_EQ(slot.swapCount.load(), 1);
    // The state meant for the failed load must be dropped, or it would linger beside an instrument
    // it doesn't belong to.
    EXPECT_TRUE(slot.pendingState.isEmpty());
}

TEST(InstrumentSlot, BlacklistedBundleIsNeverOpened)
{
    // Starts from an empty home so that data left there by other tests has no influence.
    qzhosting::clearHome();
    const auto synth = qzhosting::describe(qzhosting::synthBundle());
    qzd::PluginCatalog catalog;
    {
        // The inner scope releases the catalog lock before the load starts.
        const juce::ScopedLock sl(catalog.lock);
        catalog.list.addToBlacklist(synth.fileOrIdentifier);
    }
    qzd::InstrumentSlot slot;
    Outcome o;
    ASSERT_TRUE(loadAndWait(slot, synth, o));
    EXPECT_FALSE(o.ok);
    // Compares just the start of the text, leaving whatever follows the reason open.
    EXPECT_TRUE(o.status.startsWith("Non riesco a caricare QZ Fixture Synth: plug-in escluso")) << o.status;
    EXPECT_EQ(slot.instance, nullptr);
}

TEST(InstrumentSlot, StateRoundTripThroughAFreshInstance)
{
    const auto synth = qzhosting::describe(qzhosting::synthBundle());
    qzd::InstrumentSlot first;
    Outcome o;
    ASSERT_TRUE(loadAndWait(first, synth, o));
    // Parameter values are normalised to the range 0 to 1. Both are set explicitly, so the second
    // instance can be checked against known numbers.
    parameterNamed(*first.instance, "Level")->setValueNotifyingHost(0.2f);
    parameterNamed(*first.instance, "Shape")->setValueNotifyingHost(1.0f);
    const auto saved = first.getState();
    ASSERT_FALSE(saved.isEmpty());

    qzd::InstrumentSlot second;
    Outcome o2;
    ASSERT_TRUE(loadAndWait(second, synth, o2, saved));
    EXPECT_NEAR(parameterNamed(*second.instance, "Level")->getValue(), 0.2f, 1e-6);
    EXPECT_NEAR(parameterNamed(*second.instance, "Shape")->getValue(), 1.0f, 1e-6);
    // Saving again must give the same bytes, so a load followed by a save doesn't alter the stored
    // state.
    EXPECT_EQ(second.getState(), saved);
    EXPECT_TRUE(second.pendingState.isEmpty());
}

TEST(InstrumentSlot, StateDuringALoadIsTheStateGivenToIt)
{
    qzd::InstrumentSlot slot;
    Outcome o;
    ASSERT_TRUE(loadAndWait(slot, qzhosting::describe(qzhosting::synthBundle()), o));
    const auto old = slot.getState();

    // The 16 bytes are the text without its terminating zero. The content needs no meaning, since
    // it is compared before the load completes.
    juce::MemoryBlock wanted("not a real state", 16);
    Outcome o2;
    slot.load(qzhosting::describe(qzhosting::monoBundle()), wanted, record(o2));
    EXPECT_NE(slot.instance, nullptr); // the old instrument still plays
    // In mid-load the slot answers with the state waiting for the new instrument, not that of the
    // one still playing. A save at this moment thus keeps what was asked for.
    EXPECT_EQ(slot.getState(), wanted);
    EXPECT_NE(slot.getState(), old);
    ASSERT_TRUE(qztest::pumpUntil([&] { return o2.calls > 0; }, 10000));
    // Just the end of the load matters here; whether the mono instrument accepted these bytes
    // isn't checked.
    EXPECT_FALSE(slot.loading);
}

TEST(InstrumentSlot, SwappingInNothingEmptiesTheSlotOnce)
{
    qzd::InstrumentSlot slot;
    int swaps = 0;
    bool lockedDuringSwap = false;
    slot.onSwap = [&]
    {
        ++swaps;
        lockedDuringSwap = slot.lock.tryEnter(); // recursive: held by this thread
        // The lock counts its entries, so a successful tryEnter needs its own exit or this thread
        // would still hold it after the swap.
        if (lockedDuringSwap)
            slot.lock.exit();
    };
    Outcome o;
    ASSERT_TRUE(loadAndWait(slot, qzhosting::describe(qzhosting::synthBundle()), o));
    // Set by hand to a value other than -1, so the reset made by the unload becomes visible.
    slot.lastTouched = 3;
    slot.unload();
    // One swap for the load and one for the unload.
    EXPECT_EQ(swaps, 2);
    EXPECT_TRUE(lockedDuringSwap);
    EXPECT_EQ(slot.swapCount.load(), 2);
    EXPECT_EQ(slot.lastTouched.load(), -1);
    EXPECT_EQ(slot.instance, nullptr);
    EXPECT_TRUE(slot.desc.name.isEmpty());
    EXPECT_EQ(slot.status, "Nessuno strumento");
}

TEST(InstrumentSlot, GestureStartsAreRecordedAndEndsIgnored)
{
    qzd::InstrumentSlot slot;
    Outcome o;
    ASSERT_TRUE(loadAndWait(slot, qzhosting::describe(qzhosting::synthBundle()), o));
    auto& params = slot.instance->getParameters();
    // Index 2 is used below, so the test stops here if there are fewer than three parameters.
    ASSERT_GE(params.size(), 3);

    params[2]->beginChangeGesture();
    EXPECT_EQ(slot.lastTouched.load(), 2);
    EXPECT_EQ(slot.touchCount.load(), 1);
    params[2]->endChangeGesture();
    EXPECT_EQ(slot.lastTouched.load(), 2);
    EXPECT_EQ(slot.touchCount.load(), 1);
    // Touching the same parameter again leaves lastTouched at 2; just the counter, going from 1 to
    // 2, reveals the new gesture.
    params[2]->beginChangeGesture();
    params[2]->endChangeGesture();
    EXPECT_EQ(slot.touchCount.load(), 2);
}

// An active instance asked for a larger block must really be prepared for it: the audio path
// hands it blocks of the new size (the sanitizer build sees an overrun otherwise).
TEST(InstrumentSlot, RepreparingALoadedInstrumentSizesItForTheNewBlock)
{
    qzd::InstrumentSlot slot;
    // Loads at 64 frames first, so the later call for 2048 has to enlarge an instrument that is
    // already prepared.
    slot.prepare(48000.0, 64);
    Outcome o;
    ASSERT_TRUE(loadAndWait(slot, qzhosting::describe(qzhosting::synthBundle()), o));
    slot.prepare(44100.0, 2048);
    ASSERT_EQ(slot.scratch.getNumSamples(), 2048);

    // Refers to the first two of the scratch buffer's 16 channels without copying, so the
    // instrument writes straight into the slot's own memory.
    juce::AudioBuffer<float> view(slot.scratch.getArrayOfWritePointers(), 2, 2048);
    view.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, (juce::uint8) 127), 0);
    slot.instance->processBlock(view, midi);
    // Looks at frames 1024 to 2047, far past the old 64, so sound confined to the start of the
    // block wouldn't pass.
    EXPECT_GT(view.getMagnitude(0, 1024, 1024), 0.01f);
    EXPECT_EQ(slot.instance->getSampleRate(), 44100.0);
}
