// What the application shell and a plug-in host see of the host: name, programs, MIDI flags,
// buses, tail; and the state a freshly built host starts from.
#include "StubInstrument.h"
#include "host/QZDornaProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Buses are added in list order, so a position in the list is the bus index; an empty list means
// no bus at all on that side, which differs from one disabled bus.
juce::AudioProcessor::BusesLayout layoutOf(std::initializer_list<Set> ins, std::initializer_list<Set> outs)
{
    juce::AudioProcessor::BusesLayout l;
    for (const auto& s : ins)
        l.inputBuses.add(s);
    for (const auto& s : outs)
        l.outputBuses.add(s);
    return l;
}

// The slot takes ownership of the instance. A null instance empties the slot, even though the stub
// description is still passed along.
void putIn(qzd::InstrumentSlot& slot, std::unique_ptr<juce::AudioPluginInstance> instance)
{
    slot.swapIn(std::move(instance), qzhost::stubDescription());
}
} // namespace

TEST(HostSurface, NameProgramsAndMidi)
{
    QZDornaProcessor host;
    EXPECT_EQ(host.getName(), "QZ-Dorna");
    EXPECT_EQ(host.getNumPrograms(), 1);
    EXPECT_EQ(host.getCurrentProgram(), 0);
    // With a single program, 3 is out of range: the call must leave the current program at 0.
    // Renaming below is likewise ignored, and any index, even 5, reads back the same name.
    host.setCurrentProgram(3);
    EXPECT_EQ(host.getCurrentProgram(), 0);
    EXPECT_EQ(host.getProgramName(0), "QZ-Dorna");
    EXPECT_EQ(host.getProgramName(5), "QZ-Dorna");
    host.changeProgramName(0, "altro");
    EXPECT_EQ(host.getProgramName(0), "QZ-Dorna");
    EXPECT_TRUE(host.acceptsMidi());
    EXPECT_FALSE(host.producesMidi());
    EXPECT_FALSE(host.isMidiEffect());
    EXPECT_TRUE(host.hasEditor());

    EXPECT_EQ(host.getBusCount(true), 0);
    // An assertion that stops the test, because the lines after it dereference bus 0.
    ASSERT_EQ(host.getBusCount(false), 1);
    EXPECT_EQ(host.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(host.getBus(false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ(host.getTotalNumInputChannels(), 0);
}

TEST(HostSurface, BusRuleTakesStereoOrMonoOutAndNoInput)
{
    QZDornaProcessor host;
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool ok;
    };
    // Each refused case breaks the rule in one way. The two enabled inputs are paired with outputs
    // that pass on their own, so only the input can be the cause, while a disabled input bus
    // counts as no input. A disabled output is refused just as a missing one is.
    const Case cases[] = {
        { "stereo out, no input", layoutOf({}, { Set::stereo() }), true },
        { "mono out", layoutOf({}, { Set::mono() }), true },
        { "disabled input bus", layoutOf({ Set::disabled() }, { Set::stereo() }), true },
        { "5.1 out", layoutOf({}, { Set::create5point1() }), false },
        { "enabled stereo input", layoutOf({ Set::stereo() }, { Set::stereo() }), false },
        { "enabled mono input", layoutOf({ Set::mono() }, { Set::mono() }), false },
        { "no output bus", layoutOf({}, {}), false },
        { "disabled output", layoutOf({}, { Set::disabled() }), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.isBusesLayoutSupported(c.layout), c.ok) << c.what;
}

TEST(HostSurface, TailIsTheLongestOfTheInstrumentAndBothSlots)
{
    QZDornaProcessor host;
    // With both slots empty the tail is the instrument's own 8 seconds, the floor for the steps
    // that follow.
    EXPECT_DOUBLE_EQ(host.getTailLengthSeconds(), 8.0);
    putIn(host.slots[0], std::make_unique<qzhost::StubInstrument>(0, 3.0));
    // A 3 second stub is shorter than 8, so nothing changes; the 12 second one in the other slot
    // then wins, which shows that the longest is taken rather than the sum (8 + 3 + 12 would be
    // 23).
    EXPECT_DOUBLE_EQ(host.getTailLengthSeconds(), 8.0);
    putIn(host.slots[1], std::make_unique<qzhost::StubInstrument>(0, 12.0));
    EXPECT_DOUBLE_EQ(host.getTailLengthSeconds(), 12.0);
    // Emptying slot 1 must drop its 12 seconds at once. Slot 0 still holds its 3 second stub, so
    // the result falls back to 8.
    putIn(host.slots[1], nullptr);
    EXPECT_DOUBLE_EQ(host.getTailLengthSeconds(), 8.0);
}

// Checks a host that has had nothing loaded, restored or prepared, so each value comes from
// construction alone. Later tests lean on these, such as the counters starting at 0.
TEST(HostConstruction, StartsFromItsInitialValues)
{
    QZDornaProcessor host;
    EXPECT_EQ(host.statusCounter.load(), 0);
    EXPECT_EQ(host.targetsCounter.load(), 0);
    EXPECT_EQ(host.touchedCounter.load(), 0);
    for (int m = 0; m < 8; ++m)
    {
        const auto& macro = host.macros[(size_t) m];
        EXPECT_EQ(macro.name, "MACRO " + juce::String(m + 1));
        EXPECT_EQ(macro.last, -2.0f);
        // Every target slot starts unassigned: no parameter, no identifier and the full range from
        // 0 to 1.
        for (const auto& t : macro.targets)
        {
            EXPECT_EQ(t.kind, 0);
            EXPECT_TRUE(t.pid.isEmpty() && t.label.isEmpty());
            EXPECT_EQ(t.lo, 0.0f);
            EXPECT_EQ(t.hi, 1.0f);
            EXPECT_EQ(t.param, nullptr);
            EXPECT_FALSE(t.dirty.load());
        }
        // Parameter ids count from 1 while the array counts from 0, so entry 0 must be the very
        // object registered as "macro1".
        EXPECT_EQ(host.macroParams[(size_t) m], host.apvts.getParameter("macro" + juce::String(m + 1)));
    }
    EXPECT_EQ(host.page.load() + host.shownEq.load() + host.selectedMacro.load(), 0);
    EXPECT_TRUE(host.presetName.isEmpty());
    EXPECT_EQ(host.sampleRate, 48000.0);
    EXPECT_EQ(host.blockSize, 512);
    EXPECT_EQ(host.feedMode, -1);
    for (int lane = 0; lane < 2; ++lane)
    {
        // Covers 2 x 16 x 128 = 4096 entries over both lanes. ASSERT stops at the first wrong one
        // instead of reporting thousands.
        for (int ch = 0; ch < 16; ++ch)
            for (int key = 0; key < 128; ++key)
                ASSERT_EQ(host.noteMap[lane][ch][key], -1);
        EXPECT_FALSE(host.captured[lane].load());
        EXPECT_EQ(host.capturedSwap[lane], -1);
        EXPECT_EQ(host.requestedSwap[lane], -1);
        EXPECT_EQ(host.capturedTouch[lane], 0);
        EXPECT_TRUE(host.captureStatus[lane].isEmpty());
        const auto& capturer = host.capturers[(size_t) lane];
        EXPECT_EQ(capturer.getThreadName(), "QZ-Dorna cattura");
        EXPECT_FALSE(capturer.isThreadRunning());
        // The slot's swap callback must already be connected, as the counters depend on it when an
        // instrument is swapped in.
        EXPECT_TRUE(static_cast<bool>(host.slots[(size_t) lane].onSwap));
    }
    EXPECT_EQ(host.slots[0].letter, "A");
    EXPECT_EQ(host.slots[1].letter, "B");
    EXPECT_EQ(host.touchedKind.load(), 0);
    EXPECT_EQ(host.touchedIndex.load(), -1);
    // Stops here when null, since the next line dereferences it.
    ASSERT_NE(host.alive, nullptr);
    EXPECT_TRUE(*host.alive);
    EXPECT_TRUE(host.isTimerRunning());
    // The interval is in milliseconds, so the timer fires about 30 times a second.
    EXPECT_EQ(host.getTimerInterval(), 33);

    // Every cached pointer is found, with its kind.
    for (const auto& lane : host.laneParams)
        for (const void* p : { (const void*) lane.on, (const void*) lane.mute, (const void*) lane.solo,
                               (const void*) lane.phase, (const void*) lane.live, (const void*) lane.gain,
                               (const void*) lane.pan, (const void*) lane.oct, (const void*) lane.semi,
                               (const void*) lane.lo, (const void*) lane.hi })
            EXPECT_NE(p, nullptr);
    // Reaches every band of each equaliser; a null pointer here would mean an id that the
    // parameter tree does not know.
    for (const auto& eq : host.eqParams)
    {
        EXPECT_TRUE(eq.on && eq.shape && eq.out && eq.att && eq.rel);
        for (const auto& b : eq.bands)
            EXPECT_TRUE(b.on && b.type && b.slope && b.freq && b.gain && b.q && b.dyn && b.thr && b.range);
    }
    // Non-null is not enough, as a pointer could belong to another lane or band. These spot checks
    // pin the far ends of the arrays: band index 7 of equaliser 2 is "meq8Range", again counted
    // from 1 in the id.
    EXPECT_EQ(host.laneParams[1].hi, host.apvts.getParameter("bHi"));
    EXPECT_EQ(host.eqParams[2].bands[7].range, host.apvts.getParameter("meq8Range"));
    EXPECT_EQ(host.masterGainParam, host.apvts.getParameter("mGain"));
    for (const auto& raw : host.sorvelRaw)
        EXPECT_TRUE(raw.isResolved());
    // Each reads its own parameter, as that parameter's value moves.
    const std::pair<int, const char*> named[] { { QZDornaProcessor::rawMorph, "morph" },
                                                { QZDornaProcessor::rawSpread, "gSpread" } };
    for (const auto& [raw, id] : named)
    {
        auto* p = host.sorvel->apvts.getParameter(id);
        // setValue takes the normalised 0.25, while the raw reader returns plain units, so the
        // expected value goes through convertFrom0to1. Using two ids shows that each reader
        // follows its own parameter.
        p->setValue(0.25f);
        EXPECT_FLOAT_EQ(host.sorvelRaw[(size_t) raw].get(), p->convertFrom0to1(0.25f)) << id;
    }

    // The instrument is set up for the host's initial rate and block, with no input.
    EXPECT_EQ(host.sorvel->getSampleRate(), 48000.0);
    EXPECT_EQ(host.sorvel->getBlockSize(), 512);
    EXPECT_EQ(host.sorvel->getTotalNumInputChannels(), 0);
    EXPECT_EQ(host.sorvel->getTotalNumOutputChannels(), 2);
}

TEST(HostConstruction, HostsShareOneCatalogue)
{
    auto first = std::make_unique<QZDornaProcessor>();
    // Kept as an address, so the comparisons below test identity and not equal contents.
    auto* shared = &*first->catalog;
    {
        QZDornaProcessor second;
        EXPECT_EQ(&*second.catalog, shared);
    }
    // The second host is gone by now; its destruction must leave the first host's catalogue in
    // place and usable.
    EXPECT_EQ(&*first->catalog, shared);
    EXPECT_NO_FATAL_FAILURE((void) first->catalog->instruments());
}

// Each swap adds exactly one to both counters, and it does so before swapIn returns, since no
// message loop turns in between. Using slot 1 and then slot 0 covers the callbacks of both.
TEST(HostConstruction, SwappingAnInstrumentRefreshesStatusAndTargets)
{
    QZDornaProcessor host;
    host.slots[1].swapIn(std::make_unique<qzhost::StubInstrument>(), qzhost::stubDescription());
    EXPECT_EQ(host.statusCounter.load(), 1);
    EXPECT_EQ(host.targetsCounter.load(), 1);
    // Emptying a slot counts as a swap too, even though slot 0 held nothing before.
    host.slots[0].swapIn(nullptr, {});
    EXPECT_EQ(host.statusCounter.load(), 2);
    EXPECT_EQ(host.targetsCounter.load(), 2);
}
