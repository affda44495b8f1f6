/*
 * Gives callers an engine and an effect chain of the expected shape that make no sound.
 * Engine::render leaves both audio buffers untouched; it copies an edited cell pattern to the
 * displayed cells and moves the beat clock on. EffectChain passes audio through unchanged, and
 * readParams ignores its tree. The aliases in qzsg bind the rest of the program to these types.
 */
#pragma once
// Temporary stand-ins for the engine, the parameter reader and the effect chain until those
// land; removed as each arrives.
#include "engine/Library.h"
#include "engine/Params.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace qzsg::standin
{
using sg::KeyMap;
using sg::Library;
using sg::Params;

struct Sources
{
    const KeyMap* mapA = nullptr;
    const KeyMap* mapB = nullptr;
    const std::atomic<float>* ovLibrary = nullptr;
    const std::atomic<float>* ovA = nullptr;
    const std::atomic<float>* ovB = nullptr;
};
struct Envelope
{
    int32_t stage = 0;
};
struct Voice
{
    int32_t key = 0;
    bool generated = false, released = false, oneShot = false;
    uint64_t serial = 0;
    Envelope ampEnv, filterEnv;
    uint64_t ampFrames = 0, filterFrames = 0;
};
struct Seed
{
    bool active = false, held = true;
    int key = 60;
    int64_t nextStep = 0;
};
struct EchoEvent
{
    double beat = 0;
};
struct PendingOff
{
    double beat = 0;
    int key = 0;
};
class Engine
{
public:
    Engine()
    {
        // Both arrays get the same rows while both versions are 0, so the first render copies
        // nothing until the pattern's version changes.
        const uint16_t initial[8] = { 0x0101, 0x0000, 0x0410, 0x0002, 0x0007, 0x2000, 0x0000, 0x8080 };
        for (int r = 0; r < 8; ++r)
            cellsShown[r] = cellsPattern[r] = initial[r];
    }
    void prepare(double sr) { sampleRate = sr; }
    void render(float*, float*, int n)
    {
        // Testing for inequality means several edits between two renders cost one copy, which
        // takes the latest rows.
        if (cellsPatternVersion != cellsVersionSeen)
        {
            cellsVersionSeen = cellsPatternVersion;
            for (int r = 0; r < 8; ++r)
                cellsShown[r] = cellsPattern[r];
        }
        // At 120 bpm and 48000 Hz, 480 frames add 480 * 120 / (60 * 48000) = 0.02 beats. The
        // sample rate must not be zero.
        beat += n * bpm / (60.0 * sampleRate);
    }
    int cellsVersionSeen = 0;
    void play(int, float, bool, int) {}

    Params params;
    Sources sources;
    std::atomic<uint16_t> cellsShown[8];
    uint16_t cellsPattern[8];
    int cellsPatternVersion = 0;
    const Library* library = nullptr;
    double sampleRate = 48000, beat = 0, bpm = 120;
    bool synced = false, sustain = false;
    float pitchBend = 0;
    Voice voices[64];
    std::array<Seed, 32> seeds;
    std::vector<EchoEvent> echoes;
    std::vector<PendingOff> pendingOffs;
    bool keyHeld[128] {}, pedalHeld[128] {};
    int noteOnCount = 0;
    float lastVelocity = 0.8f;
    int arpNotes[32] {};
    float arpVelocities[32] {};
    int arpOrder[32] {};
    int arpCount = 0, arpSerial = 0;
    // INT64_MIN is below every other step number, negative ones included. Compare with it rather
    // than subtract it, since the difference can overflow.
    int64_t lastMorphStep = -1, lastArpStep = INT64_MIN, lastCellStep = INT64_MIN;
};
inline sg::Params readParams(const juce::AudioProcessorValueTreeState&) { return {}; }

class EffectChain
{
public:
    void prepare(double, int) {}
    void process(float*, float*, int, bool, double, double) {}
};
} // namespace qzsg::standin

namespace qzsg
{
using SorvelEngine = standin::Engine;
using standin::EffectChain;
inline sg::Params readParams(const juce::AudioProcessorValueTreeState& tree) { return standin::readParams(tree); }
} // namespace qzsg
