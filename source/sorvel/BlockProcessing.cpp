// The instrument's audio callback: settings and sources for the block, the host's clock, the
// sample-accurate MIDI loop with the engine rendered between events, the live input, the
// effect chain and the values the editor reads. Allocates nothing after preparation.
#include "sorvel/SorvelProcessor.h"

#include "engine/Tables.h"
#include "sorvel/HostClock.h"

#include <cmath>

namespace
{
// Smaller gaps between the host's position and the engine's beat are taken over in place; larger
// ones go through relocate. At 120 BPM a beat lasts half a second, so 0.05 beats is 25 ms.
constexpr double clockJumpBeats = 0.05;
constexpr int arpCapacity = sg::Engine::kArpNotes;

// Controllers 0 and 32 are MIDI bank select, 64 is the sustain pedal, and 120 upwards are channel
// mode messages; none of these may be bound to a parameter.
bool learnable(int controller) { return controller <= 119 && controller != 0 && controller != 32 && controller != 64; }
} // namespace

void QZSorvelProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    buffer.clear();
    ensureWorkBuffers(n);
    attachLibrary();
    keyboardState.processNextMidiBuffer(midi, n);

    // Must come before placeSources, which overwrites some of these fields; reading the parameters
    // later would undo its slot choices.
    engine.params = qzsg::readParams(paramReader);
    placeSources();
    const auto time = placeClock();

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1) : spareRight.getWritePointer(1);
    // With one output channel the engine still renders a pair. buffer.clear() did not reach the
    // spare channel, so it is cleared here.
    if (buffer.getNumChannels() < 2)
        juce::FloatVectorOperations::clear(right, n);

    int rendered = 0;
    for (const auto event : midi)
    {
        // Positions outside the block are pulled to its edges. With n = 512, events at 100 and 300
        // give renders of 100, 200 and 212 samples; an event stamped 600 is handled at 512, after
        // all of them.
        const int at = juce::jlimit(0, n, event.samplePosition);
        if (at > rendered)
        {
            engine.render(left + rendered, right + rendered, at - rendered);
            rendered = at;
        }
        if (libraryAttached)
            handleMidi(event);
    }
    if (rendered < n)
        engine.render(left + rendered, right + rendered, n - rendered);
    // Without a playing host, placeClock starts the next block from this value. It equals
    // engine.beat then, so the free-running clock does not relocate.
    lastHostPos = engine.beat;

    // Mixed in before the effect chain, so the live input gets the same effects as the engine's
    // sound.
    addLiveInput(left, right, n);
    beatPos = (float) engine.beat;

    effects.process(left, right, n, sg::FxTime { time.bpm, time.beat }, buffer.getNumChannels() < 2);
    publishOutput(n);
    publishVoiceState();
    // Raised last with release order: a reader that acquires the new count also sees the values
    // published above.
    blockCounter.fetch_add(1, std::memory_order_release);
}

// A growth neither keeps nor clears the old samples, so whoever uses the buffer must clear it
// first.
void QZSorvelProcessor::ensureWorkBuffers(int n)
{
    // Only a block longer than every one before it reaches the allocation.
    if (spareRight.getNumSamples() < n || spareRight.getNumChannels() != 2)
        spareRight.setSize(2, n, false, false, true);
}

void QZSorvelProcessor::attachLibrary()
{
    if (!libraryAttached && libraryHolder->ready.load())
    {
        engine.library = &libraryHolder->library;
        libraryAttached = true;
    }
}

// Sorts the two slots into four cases: both usable, A alone, B alone (moved into A's place) or
// neither (slot A switched off). A slot is usable when it has a map and its lane is active.
void QZSorvelProcessor::placeSources()
{
    auto& p = engine.params;
    auto& sources = engine.sources;
    sources.mapA = slotMapPtrs[0].load(std::memory_order_acquire);
    sources.mapB = slotMapPtrs[1].load(std::memory_order_acquire);
    p.slotA.selected = selectedSample[0].load();
    p.slotB.selected = selectedSample[1].load();

    const bool activeA = sourceActive[0].load(), activeB = sourceActive[1].load();
    const bool usableA = sources.mapA != nullptr && activeA;
    const bool usableB = sources.mapB != nullptr && activeB;
    p.srcA = 1;
    p.genFx = 0.0f;
    p.srcB = -1;
    sources.ovA = &sampleOverrides[1];
    sources.levelOfMapA = 0;
    sources.levelOfMapB = 1;

    if (usableA && usableB)
        p.srcB = sg::srcOwnMap;
    else if (!usableA && usableB)
    {
        // Slot B plays in slot A's place, with its own settings and lane gain.
        p.slotA = p.slotB;
        sources.mapA = sources.mapB;
        sources.ovA = &sampleOverrides[2];
        // Index 1 keeps lane B's gain, slotLevelTarget[1], on the map that now stands in A's
        // place.
        sources.levelOfMapA = 1;
    }
    else if (!usableA)
    {
        p.slotA.On = false;
    }
    // The lane gains and audibility act on the notes already sounding too, not only on new ones.
    engine.slotLevelTarget[0] = activeA ? laneGain[0].load() : 0.0f;
    engine.slotLevelTarget[1] = activeB ? laneGain[1].load() : 0.0f;
    // Keeps the maps really in play for publishVoiceState. With B alone, entry 0 is B's map and
    // entry 1 is null, although sources.mapB still points to it.
    blockMaps[0] = usableA || usableB ? sources.mapA : nullptr;
    blockMaps[1] = usableA && usableB ? sources.mapB : nullptr;
}

QZSorvelProcessor::BlockTime QZSorvelProcessor::placeClock()
{
    double tempo = 120.0, position = lastHostPos;
    bool playing = false;
    // Without a sane position the clock runs on by itself, as with a host that gives none; the
    // engine plays 120 BPM at 1 BPM or less.
    if (auto* head = getPlayHead())
        if (const auto raw = head->getPosition())
        {
            const auto pos = qzsg::saneClock(*raw);
            if (const auto bpm = pos.getBpm())
                tempo = *bpm;
            // A stopped host still sets the tempo, but its position is ignored and the beat runs
            // on from lastHostPos.
            if (const auto ppq = pos.getPpqPosition(); ppq && pos.getIsPlaying())
            {
                position = *ppq;
                lastHostPos = position;
                playing = true;
            }
        }

    engine.bpm = tempo > 1.0 ? tempo : 120.0;
    // The first block always relocates. After that, with the engine at beat 8.00, a host at 8.02
    // is simply followed, while a loop back to 4.00 relocates.
    if (!engine.synced || std::abs(position - engine.beat) > clockJumpBeats)
        engine.relocate(position);
    else
        engine.beat = position;
    engine.synced = true;
    hostBpm = (float) tempo;
    hostPlaying = playing;
    // The limits apply to the effects only: a tempo of 10 here leaves the engine at 10 and gives
    // the effects 20.
    return { juce::jlimit(20.0, 400.0, tempo), position };
}

void QZSorvelProcessor::handleMidi(const juce::MidiMessageMetadata& event)
{
    if (event.numBytes < 1)
        return;
    const auto* d = event.data;
    // Drops the channel, so all sixteen play alike.
    const int status = d[0] & 0xf0;
    const int data1 = event.numBytes > 1 ? d[1] & 0x7f : 0;
    const int data2 = event.numBytes > 2 ? d[2] & 0x7f : 0;

    // A note-on with velocity 0 falls through to the note-off branch. Pitch bend joins two 7-bit
    // halves and divides by 8192: 64 and 0 give 0, 0 and 0 give -1, 127 and 127 give just under 1,
    // each times bendRange.
    if (status == 0x90 && event.numBytes >= 3 && data2 > 0)
        handleNoteOn(data1, (float) data2 / 127.0f);
    else if ((status == 0x80 || status == 0x90) && event.numBytes >= 3)
        handleNoteOff(data1);
    else if (status == 0xe0 && event.numBytes >= 3)
        engine.pitchBend = (float) (((data2 * 128) + data1) - 8192) * 0.0001220703125f * engine.params.bendRange;
    else if (status == 0xb0 && event.numBytes >= 3)
        handleController(data1, data2);
}

void QZSorvelProcessor::handleNoteOn(int note, float velocity)
{
    if (engine.library == nullptr || !engine.library->loaded)
        return;
    // Set before arpAdd, which counts the held keys with this one included.
    engine.keyHeld[note] = true;
    // A key struck again under the pedal is held by the finger; its next note-off marks it for the
    // pedal anew.
    if (engine.sustain)
        engine.pedalHeld[note] = false;
    ++engine.noteOnCount;
    engine.lastVelocity = velocity;
    if (engine.params.arpOn)
        arpAdd(note, velocity);
    else
        engine.play(note, velocity, true, note);
}

void QZSorvelProcessor::handleNoteOff(int note)
{
    engine.keyHeld[note] = false;
    if (engine.params.arpOn)
    {
        if (!engine.params.arpLatch && !engine.sustain)
            arpRemove(note);
    }
    else if (engine.sustain)
        engine.pedalHeld[note] = true;
    else
        engine.releaseKey(note);
}

void QZSorvelProcessor::handleController(int controller, int value)
{
    // Tested before learning, so these messages and the pedal never reach learnAndApply.
    if (controller == 120 || controller == 123)
        engine.allNotesOff();
    else if (controller == 64 && value >= 64)
        engine.sustain = true;
    else if (controller == 64)
        releasePedal();
    else
        learnAndApply(controller, value);
}

void QZSorvelProcessor::releasePedal()
{
    engine.sustain = false;
    for (int note = 0; note < 128; ++note)
    {
        // With the arpeggiator on, note-offs under the pedal leave no pedalHeld mark, so the notes
        // to drop are those whose key is up. arpRemove ignores notes not in the list.
        if (engine.params.arpOn)
        {
            if (!engine.keyHeld[note] && !engine.params.arpLatch)
                arpRemove(note);
        }
        else if (engine.pedalHeld[note])
        {
            engine.pedalHeld[note] = false;
            if (!engine.keyHeld[note])
                engine.releaseKey(note);
        }
    }
}

void QZSorvelProcessor::arpAdd(int note, float velocity)
{
    auto& e = engine;
    if (e.params.arpLatch)
    {
        int held = 0;
        for (bool k : e.keyHeld)
            held += k ? 1 : 0;
        // One held key means the new note is the first after all were let go. Latched 60, 64, 67
        // give way to a new 62; a 65 struck while 62 is held joins it.
        if (held == 1)
            e.arpCount = 0; // a new chord replaces the latched one
    }
    for (int i = 0; i < e.arpCount; ++i)
        if (e.arpNotes[i] == note)
        {
            // A repeated note keeps its place and order number, so the list never holds
            // duplicates.
            e.arpVelocities[i] = velocity;
            return;
        }
    if (e.arpCount >= arpCapacity)
        return;
    e.arpNotes[e.arpCount] = note;
    e.arpVelocities[e.arpCount] = velocity;
    e.arpOrder[e.arpCount] = e.arpSerial++;
    ++e.arpCount;
}

void QZSorvelProcessor::arpRemove(int note)
{
    auto& e = engine;
    for (int i = 0; i < e.arpCount; ++i)
        if (e.arpNotes[i] == note)
        {
            // The three arrays shift together to stay aligned and without gaps: removing 64 from
            // 60, 64, 67 leaves 60, 67.
            for (int j = i + 1; j < e.arpCount; ++j)
            {
                e.arpNotes[j - 1] = e.arpNotes[j];
                e.arpVelocities[j - 1] = e.arpVelocities[j];
                e.arpOrder[j - 1] = e.arpOrder[j];
            }
            --e.arpCount;
            return;
        }
}

void QZSorvelProcessor::learnAndApply(int controller, int value)
{
    const int armed = learnParam.load();
    if (armed >= 0 && learnable(controller))
    {
        // Frees whichever controller drove this parameter before, so a parameter answers to one
        // controller at a time.
        for (auto& entry : ccMap)
        {
            // A failed exchange overwrites expected with the value found, so each entry needs a
            // fresh copy.
            int expected = armed;
            entry.compare_exchange_strong(expected, -1);
        }
        ccMap[controller].exchange(armed);
        learnParam.exchange(-1);
        ++learnCounter;
    }
    // Read after learning, so the message that teaches the controller also moves the parameter.
    const int index = ccMap[controller].load();
    const auto& params = getParameters();
    if (index < 0 || index >= params.size() || params[index] == nullptr)
        return;
    // The engine reads the parameter's own value from the next block on; its listeners hear of
    // it from the timer (notifyControllerChanges), never from this thread.
    params[index]->setValue((float) value / 127.0f);
    // The parameter's own flag is set before the general one, so a reader that acquires the
    // general flag finds it.
    controllerMoved[(size_t) index].store(true, std::memory_order_release);
    anyControllerMoved.store(true, std::memory_order_release);
}

void QZSorvelProcessor::addLiveInput(float* left, float* right, int n)
{
    const auto* live = liveInput;
    if (live == nullptr || n <= 0 || live->getNumChannels() < 2 || live->getNumSamples() < n)
        return;
    juce::FloatVectorOperations::add(left, live->getReadPointer(0), n);
    juce::FloatVectorOperations::add(right, live->getReadPointer(1), n);
}

void QZSorvelProcessor::publishOutput(int n)
{
    // The output stage keeps its own ring; the editor reads this processor's copy of it.
    const auto& out = effects.output();
    // The copy takes its write position from the other ring, so both must have the same size.
    static_assert(qzsg::OutputStage::ringSize == ringSize);
    outRing.copyNewest(out.outRing, out.outRingWrite.load(std::memory_order_relaxed), n);
    for (int ch = 0; ch < 2; ++ch)
    {
        const float peak = out.outPeak[ch].load(std::memory_order_relaxed);
        outPeak[ch].store(peak, std::memory_order_relaxed);
        outMeter[ch].raise(peak);
    }
}

void QZSorvelProcessor::publishVoiceState()
{
    int active = 0;
    for (int k = 0; k < numVoices; ++k)
    {
        const auto& v = engine.voices[k];
        if (!v.isActive())
        {
            // Makes the next start count as new, whatever its serial.
            voiceTagged[k] = false;
            voiceMaps[k][0].store(nullptr, std::memory_order_relaxed);
            voiceMaps[k][1].store(nullptr, std::memory_order_relaxed);
            continue;
        }
        ++active;
        // A voice (re)started in this block reads this block's maps; one still sounding from
        // earlier keeps the maps it started with.
        if (!voiceTagged[k] || v.serial != seenSerial[k])
        {
            voiceTagged[k] = true;
            // A voice restarted within one block looks active at both ends; only its changed
            // serial shows that it needs the new maps.
            seenSerial[k] = v.serial;
            voiceMaps[k][0].store(blockMaps[0], std::memory_order_relaxed);
            voiceMaps[k][1].store(blockMaps[1], std::memory_order_relaxed);
        }
    }
    activeVoices = active;
}
