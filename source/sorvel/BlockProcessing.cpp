// The instrument's audio callback: settings and sources for the block, the host's clock, the
// sample-accurate MIDI loop with the engine rendered between events, the live input, the
// effect chain and the values the editor reads. Allocates nothing after preparation.
#include "sorvel/SorvelProcessor.h"

#include "engine/Tables.h"
#include "sorvel/ParamWrites.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double clockJumpBeats = 0.05;
constexpr int stageIdle = 0;
constexpr int stageRelease = 4;
constexpr int arpCapacity = 32;

template <typename Voice>
bool isActive(const Voice& v) { return v.ampEnv.stage != stageIdle; }

template <typename Voice>
void enterRelease(Voice& v)
{
    v.released = true;
    if (v.ampEnv.stage != stageIdle)
    {
        v.ampEnv.stage = stageRelease;
        v.ampFrames = 0;
    }
    if (v.filterEnv.stage != stageIdle)
    {
        v.filterEnv.stage = stageRelease;
        v.filterFrames = 0;
    }
}

bool learnable(int controller) { return controller <= 119 && controller != 0 && controller != 32 && controller != 64; }
} // namespace

void QZSorvelProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    buffer.clear();
    ensureWorkBuffers(n);
    attachLibrary();
    keyboardState.processNextMidiBuffer(midi, 0, n, true);

    engine.params = qzsg::readParams(apvts);
    placeSources();
    const auto time = placeClock();

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1) : spareRight.getWritePointer(1);
    if (buffer.getNumChannels() < 2)
        juce::FloatVectorOperations::clear(right, n);

    int rendered = 0;
    for (const auto event : midi)
    {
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
    lastHostPos = engine.beat;

    addLiveInput(left, right, n);
    beatPos = (float) engine.beat;

    effects.process(left, right, n, buffer.getNumChannels() < 2, time.bpm, time.beat);
    publishVoiceState();
    blockCounter.fetch_add(1, std::memory_order_release);
}

void QZSorvelProcessor::ensureWorkBuffers(int n)
{
    // Only a block longer than every one before it reaches the allocations.
    if (workIn.getNumSamples() < n)
        workIn.setSize(2, n, false, false, true);
    if (workOut.getNumSamples() < n || workOut.getNumChannels() != 2)
        workOut.setSize(2, n, false, false, true);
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

void QZSorvelProcessor::placeSources()
{
    auto& p = engine.params;
    auto& sources = engine.sources;
    sources.mapA = slotMapPtrs[0].load(std::memory_order_acquire);
    sources.mapB = slotMapPtrs[1].load(std::memory_order_acquire);
    p.slotA.selected = selectedSample[0].load();
    p.slotB.selected = selectedSample[1].load();

    const bool usableA = sources.mapA != nullptr && sourceActive[0].load();
    const bool usableB = sources.mapB != nullptr && sourceActive[1].load();
    p.srcA = 1;
    p.genFx = 0.0f;
    p.srcB = -1;
    sources.ovA = overrideSet(1);
    float gain = laneGain[0].load();

    if (usableA && usableB)
    {
        p.srcB = sg::srcOwnMap;
        const float db = 20.0f * std::log10(std::max(laneGain[1].load(), 0.0001f));
        p.bLevel += std::max(db, -100.0f);
    }
    else if (!usableA && usableB)
    {
        // Slot B plays in slot A's place, with its own settings and lane gain.
        p.slotA = p.slotB;
        sources.mapA = sources.mapB;
        sources.ovA = overrideSet(2);
        gain = laneGain[1].load();
    }
    else if (!usableA)
    {
        p.slotA.On = false;
    }
    p.pianoLvl *= gain;
    blockMaps[0] = usableA || usableB ? sources.mapA : nullptr;
    blockMaps[1] = usableA && usableB ? sources.mapB : nullptr;
}

QZSorvelProcessor::BlockTime QZSorvelProcessor::placeClock()
{
    double tempo = 120.0, position = lastHostPos;
    bool playing = false;
    if (auto* head = getPlayHead())
        if (const auto pos = head->getPosition())
        {
            if (const auto bpm = pos->getBpm())
                tempo = *bpm;
            if (const auto ppq = pos->getPpqPosition(); ppq && pos->getIsPlaying())
            {
                position = *ppq;
                lastHostPos = position;
                playing = true;
            }
        }

    engine.bpm = tempo > 1.0 ? tempo : 120.0;
    if (!engine.synced || std::abs(position - engine.beat) > clockJumpBeats)
    {
        engine.beat = position;
        const double g = sg::divisionBeats(engine.params.genDiv);
        for (auto& seed : engine.seeds)
            if (seed.active)
                seed.nextStep = (int64_t) std::floor(position / g + 1.0e-6) + 1;
        engine.echoes.clear();
        for (auto& off : engine.pendingOffs)
            off.beat = position;
        engine.lastMorphStep = -1;
        engine.lastArpStep = std::numeric_limits<int64_t>::min();
        engine.lastCellStep = std::numeric_limits<int64_t>::min();
    }
    else
    {
        engine.beat = position;
    }
    engine.synced = true;
    hostBpm = (float) tempo;
    hostPlaying = playing;
    return { juce::jlimit(20.0, 400.0, tempo), position };
}

void QZSorvelProcessor::handleMidi(const juce::MidiMessageMetadata& event)
{
    if (event.numBytes < 1)
        return;
    const auto* d = event.data;
    const int status = d[0] & 0xf0;
    const int data1 = event.numBytes > 1 ? d[1] & 0x7f : 0;
    const int data2 = event.numBytes > 2 ? d[2] & 0x7f : 0;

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
    engine.keyHeld[note] = true;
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
        releaseKey(note);
}

void QZSorvelProcessor::handleController(int controller, int value)
{
    if (controller == 120 || controller == 123)
        silenceAll();
    else if (controller == 64 && value >= 64)
        engine.sustain = true;
    else if (controller == 64)
        releasePedal();
    else
        learnAndApply(controller, value);
}

void QZSorvelProcessor::silenceAll()
{
    for (auto& v : engine.voices)
        if (!v.released)
            enterRelease(v);
    for (auto& seed : engine.seeds)
        seed.active = false;
    engine.echoes.clear();
    engine.pendingOffs.clear();
    engine.arpCount = 0;
    std::fill(std::begin(engine.keyHeld), std::end(engine.keyHeld), false);
    std::fill(std::begin(engine.pedalHeld), std::end(engine.pedalHeld), false);
}

void QZSorvelProcessor::releasePedal()
{
    engine.sustain = false;
    for (int note = 0; note < 128; ++note)
    {
        if (engine.params.arpOn)
        {
            if (!engine.keyHeld[note] && !engine.params.arpLatch)
                arpRemove(note);
        }
        else if (engine.pedalHeld[note])
        {
            engine.pedalHeld[note] = false;
            if (!engine.keyHeld[note])
                releaseKey(note);
        }
    }
}

void QZSorvelProcessor::releaseKey(int key)
{
    for (auto& v : engine.voices)
        if (isActive(v) && v.key == key && !v.generated && !v.released && !v.oneShot)
            enterRelease(v);
    for (auto& seed : engine.seeds)
        if (seed.active && seed.key == key)
        {
            seed.held = false;
            if (engine.params.genHeld)
                seed.active = false;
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
        if (held == 1)
            e.arpCount = 0; // a new chord replaces the latched one
    }
    for (int i = 0; i < e.arpCount; ++i)
        if (e.arpNotes[i] == note)
        {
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
        for (auto& entry : ccMap)
        {
            int expected = armed;
            entry.compare_exchange_strong(expected, -1);
        }
        ccMap[controller].exchange(armed);
        learnParam.exchange(-1);
        ++learnCounter;
    }
    const int index = ccMap[controller].load();
    const auto& params = getParameters();
    if (index >= 0 && index < params.size() && params[index] != nullptr)
        qzsg::setNormalisedNotifying(*params[index], (float) value / 127.0f);
}

void QZSorvelProcessor::addLiveInput(float* left, float* right, int n)
{
    const auto* live = liveInput;
    if (live == nullptr || n <= 0 || live->getNumChannels() < 2 || live->getNumSamples() < n)
        return;
    juce::FloatVectorOperations::add(left, live->getReadPointer(0), n);
    juce::FloatVectorOperations::add(right, live->getReadPointer(1), n);
}

void QZSorvelProcessor::publishVoiceState()
{
    int active = 0;
    for (int k = 0; k < numVoices; ++k)
    {
        const auto& v = engine.voices[k];
        if (!isActive(v))
        {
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
            seenSerial[k] = v.serial;
            voiceMaps[k][0].store(blockMaps[0], std::memory_order_relaxed);
            voiceMaps[k][1].store(blockMaps[1], std::memory_order_relaxed);
        }
    }
    activeVoices = active;
}
