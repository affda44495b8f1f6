// MIDI into the instrument: learning controllers, the controller map driving parameters,
// and the real-time rule of the block processing.
#include "SorvelFixture.h"

#include "support/AllocationCounter.h"

using namespace sorveltest;

namespace
{
// Feeds MIDI blocks to a processor and checks which parameter a controller reaches, when listeners
// hear of it, what a block allocates and what sound comes out. Most tests go through Played, which
// prepares the processor for 512 samples at 48 kHz and whose cc sends one controller event per
// block. Controllers take effect inside processBlock, but listeners are told only in
// notifyControllerChanges, which the listener test calls by hand. The playback test builds its own
// processor, because it sets parameters before preparing.
struct Played
{
    QZSorvelProcessor p;
    juce::AudioBuffer<float> buffer { 2, 512 };

    Played() { p.prepareToPlay(48000.0, 512); }

    void block(const juce::MidiBuffer& in, int n = 512)
    {
        // processBlock takes a buffer it may change, so it gets a copy and the caller's events
        // stay as they were.
        juce::MidiBuffer midi(in);
        // The last argument keeps the existing memory when the new size fits. Nothing is cleared,
        // so the buffer may still hold the samples of an earlier block.
        buffer.setSize(buffer.getNumChannels(), n, false, false, true);
        p.processBlock(buffer, midi);
    }
    void cc(int controller, int value, int channel = 1)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, controller, value), 0);
        block(midi);
    }
};
} // namespace

TEST(SorvelMidiLearn, ArmedParameterTakesTheNextLearnableController)
{
    Played t;
    // Parameter 12 starts out on controller 1, so that learning controller 7 has an older
    // assignment to remove.
    t.p.ccMap[1] = 12;
    t.p.learnParam = 12;
    const int counter = t.p.learnCounter.load();
    t.cc(7, 127, 5); // any channel
    EXPECT_EQ(t.p.ccMap[1].load(), -1); // the parameter loses its other controllers
    EXPECT_EQ(t.p.ccMap[7].load(), 12);
    EXPECT_EQ(t.p.learnParam.load(), -1);
    EXPECT_EQ(t.p.learnCounter.load(), counter + 1);
    // The message that teaches the controller also moves the parameter in the same block: 127
    // becomes 1.0.
    EXPECT_EQ(t.p.getParameters()[12]->getValue(), 1.0f);

    // Learn is no longer armed, so this message only drives the parameter and the counter stays
    // put.
    t.cc(7, 0);
    EXPECT_EQ(t.p.getParameters()[12]->getValue(), 0.0f);
    EXPECT_EQ(t.p.learnCounter.load(), counter + 1);
}

TEST(SorvelMidiLearn, ReservedControllersLeaveLearnArmed)
{
    for (int controller : { 0, 32, 64, 120, 121, 122, 123, 124, 125, 126, 127 })
    {
        // A new instrument for each controller, so that no assignment or armed state carries over
        // from the one before.
        Played t;
        t.p.learnParam = 20;
        const int counter = t.p.learnCounter.load();
        t.cc(controller, 100);
        EXPECT_EQ(t.p.learnParam.load(), 20) << controller;
        EXPECT_EQ(t.p.learnCounter.load(), counter) << controller;
        EXPECT_EQ(t.p.ccMap[controller].load(), -1) << controller;
    }
}

TEST(SorvelMidiLearn, MappedControllersDriveTheirParameter)
{
    Played t;
    const int morph = t.p.parameterIndex("morph");
    // No entry is written first: the test relies on a new processor already mapping controller 1
    // to morph.
    t.cc(1, 127);
    EXPECT_EQ(t.p.getParameters()[morph]->getValue(), 1.0f);
    t.p.ccMap[0] = morph; // a loaded map may use controller 0 even though it cannot be learnt
    t.cc(0, 0);
    EXPECT_EQ(t.p.getParameters()[morph]->getValue(), 0.0f);
    t.p.ccMap[5] = 100000; // an entry naming no parameter is ignored
    t.cc(5, 64);
}

namespace
{
// Counts the two routes of a change apart, since listeners of a parameter and listeners of the
// processor are called separately. Gestures are not counted.
struct HeardChanges : juce::AudioProcessorParameter::Listener, juce::AudioProcessorListener
{
    void parameterValueChanged(int, float) override { ++byParameter; }
    void parameterGestureChanged(int, bool) override {}
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++byProcessor; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    int byParameter = 0, byProcessor = 0;
};
} // namespace

// A controller moves its parameter on the audio thread and tells no one there: the engine plays
// the value from the next block, and the listeners (the tree's own copy, an editor, the host)
// hear of it once, from the timer.
TEST(SorvelMidiLearn, ControllersTellListenersFromTheTimerNotTheAudioThread)
{
    Played t;
    const int morph = t.p.parameterIndex("morph");
    auto* param = t.p.getParameters()[morph];
    // This is the tree's own copy of the value, which follows the parameter through a listener. It
    // therefore lags behind getValue() until the changes are announced.
    auto* cell = t.p.apvts.getRawParameterValue("morph");
    HeardChanges heard;
    param->addListener(&heard);
    t.p.addListener(&heard);
    for (const int value : { 127, 0, 64 })
    {
        SCOPED_TRACE(value);
        // Read again for each value, because the copy still holds the previous one: in the second
        // round it is 1.0 and must stay so while the parameter already reads 0.
        const float told = cell->load();
        const int before = heard.byParameter;
        t.cc(1, value);
        EXPECT_EQ(param->getValue(), (float) value / 127.0f);
        EXPECT_EQ(heard.byParameter, before);
        EXPECT_EQ(cell->load(), told);
        // The engine's parameters are compared only after this empty block, as a controller's
        // value is due there from the block that follows it.
        t.block({});
        EXPECT_FLOAT_EQ(t.p.engine.params.morph, (float) value / 127.0f);

        t.p.notifyControllerChanges();
        EXPECT_EQ(heard.byParameter, before + 1);
        EXPECT_EQ(heard.byProcessor, before + 1);
        EXPECT_FLOAT_EQ(cell->load(), (float) value / 127.0f);
        // With no controller in between, a second call must stay silent, or listeners would hear
        // the same change at every tick.
        t.p.notifyControllerChanges();
        EXPECT_EQ(heard.byParameter, before + 1);
    }
    // heard is destroyed before t, so both registrations must end here or the processor would keep
    // pointers to a dead listener.
    t.p.removeListener(&heard);
    param->removeListener(&heard);
}

TEST(SorvelRealtime, BlocksAllocateNothingAfterPreparation)
{
    Played t;
    t.p.setExternalMap(0, makeMap(12));
    t.p.setExternalMap(1, makeMap(5));
    juce::AudioBuffer<float> live(2, 512);
    live.clear();
    t.p.liveInput = &live;

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 3);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, 0.5f), 40);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 12000), 41);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 50);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 90), 60);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 300);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 400);
    midi.addEvent(juce::MidiMessage::allNotesOff(1), 511);
    // Controller 64 comes first in the buffer but cannot be learnt, so controller 1 at sample 60
    // is the one that takes parameter 30. This happens in the block that is not counted.
    t.p.learnParam = 30;
    t.block(midi); // settles first-block work (clock placement)

    // The events reach up to sample 511, so every size below 512 also has events past its end, and
    // a size of 0 has nothing but such events.
    for (int n : { 512, 1, 17, 256, 511, 0 })
    {
        // The copy and the resize come before the counter is made, so their own allocations are
        // not charged to the block.
        juce::MidiBuffer copy(midi);
        t.buffer.setSize(2, n, false, false, true);
        qztest::AllocationCounter counter;
        t.p.processBlock(t.buffer, copy);
        EXPECT_EQ(counter.count(), 0) << "block of " << n;
    }
    // live goes out of scope before t, so the processor must let go of it first.
    t.p.liveInput = nullptr;
}

TEST(SorvelRealtime, BlocksLargerThanPreparedAndMonoOutputStillWork)
{
    Played t;
    // Eight times the 512 samples the processor was prepared for.
    t.block({}, 4096);
    juce::AudioBuffer<float> mono(1, 2048);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 5000); // beyond the block: handled at its end
    t.p.processBlock(mono, midi);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_TRUE(std::isfinite(mono.getSample(0, i)));
}

namespace
{
// One second of a 440 Hz sine at full scale recorded at root note 69.
std::shared_ptr<sg::KeyMap> sineMap()
{
    auto map = std::make_shared<sg::KeyMap>();
    auto s = std::make_shared<sg::Sample>();
    s->name = "sine.wav";
    s->note = 69;
    s->sampleRate = 48000.0;
    s->frames = 48000;
    s->channels = 1;
    // Turns the stored 16-bit values back into -1 to 1: 32767 becomes 1.0, which matches the peak
    // set below.
    s->scale = 1.0f / 32767.0f;
    for (int i = 0; i < s->frames; ++i)
        s->data.push_back((int16_t) std::lround(32767.0 * std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0)));
    s->peak = 1.0f;
    map->samples.push_back(s);
    map->index();
    return map;
}

// Frequency from the zero crossings of a stretch of a channel.
double crossingsFrequency(const float* x, int n, double rate)
{
    int first = -1, last = -1, count = 0;
    for (int i = 1; i < n; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++count;
        }
    // The crossings enclose one period fewer than their number: 44 of them spanning 4691 samples
    // at 48 kHz give 43 * 48000 / 4691, about 440 Hz. Fewer than two enclose no period and give 0,
    // which also avoids dividing by zero.
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}
} // namespace

TEST(SorvelPlayback, ANoteSoundsAtItsPitchThroughTheWholeInstrument)
{
    struct Case { int note; double hz; };
    // The sample's root is note 69, so 81 lies twelve semitones up and doubles the pitch, while 64
    // lies five down and gives about 329.6 Hz.
    const Case cases[] = { { 69, 440.0 }, { 81, 880.0 }, { 64, 440.0 * std::pow(2.0, -5.0 / 12.0) } };
    for (const auto& c : cases)
    {
        QZSorvelProcessor p;
        // These are plain values in each parameter's own units, such as 20000 for cutoff, and not
        // the 0 to 1 that a host uses.
        for (const auto& [id, v] : std::vector<std::pair<const char*, float>> {
                 { "genOn", 0 }, { "revOn", 0 }, { "dlyOn", 0 }, { "lofiOn", 0 }, { "felt", 0 }, { "morph", 0 },
                 { "morphRnd", 0 }, { "i5", 0 }, { "i8", 0 }, { "aA", 0.001f }, { "aS", 1 }, { "cutoff", 20000 } })
            qzsg::setPlainNotifying(p.apvts, id, v);
        p.prepareToPlay(48000.0, 4800);
        p.setExternalMap(0, sineMap());
        juce::AudioBuffer<float> buffer(2, 4800);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, c.note, (juce::uint8) 127), 0);
        p.processBlock(buffer, midi);
        juce::MidiBuffer none;
        p.processBlock(buffer, none); // a steady stretch after the attack

        // One percent is far less than a semitone, which is about six, so a neighbouring note
        // would fail.
        EXPECT_NEAR(crossingsFrequency(buffer.getReadPointer(0), 4800, 48000.0), c.hz, c.hz * 0.01) << c.note;
        const float peak = buffer.getMagnitude(0, 0, 4800);
        EXPECT_GT(peak, 0.05f) << c.note;
        EXPECT_LT(peak, 1.0f) << c.note; // under the limiter's ceiling
        // The second block overwrote the buffer, so outPeak is compared with the peak of that last
        // block alone.
        EXPECT_NEAR(p.outPeak[0].load(), peak, 1e-6f);
        EXPECT_GT(p.outRing.write.load(), 0);
    }
}
