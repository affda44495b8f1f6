#pragma once
// The built-in instrument's sound generator: 64 voices, the generator seeds, the arpeggiator
// and cells, two LFOs and the beat clock that drives them. The instrument processor owns one,
// copies the settings and sources into it every block, feeds it notes and renders it between
// MIDI events. Everything here runs on the audio thread except the display members, which the
// editor reads without locks.
#include "engine/CellPattern.h"
#include "engine/Params.h"
#include "engine/Rng.h"
#include "engine/Voice.h"
#include "engine/VoiceGroups.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

namespace sg
{
// Kinds of note log entries, named in the editor's legend "nota", "eco", "reverse", "grani", "effetto".
namespace logKind { enum : int { note = 0, echo = 1, reverse = 2, grains = 3, effect = 4 }; }

// One entry of the editor's note log; the fields are written relaxed, the count with release.
struct LogEntry
{
    std::atomic<float> beat { 0.0f };
    std::atomic<int> note { 0 };
    std::atomic<int> kind { 0 };
    std::atomic<float> velocity { 0.0f };
};

// The display record of one voice. sampleA/sampleB identify samples for comparison with the
// samples of a map the reader holds; they are never to be followed once the voice is idle.
struct VoiceView
{
    std::atomic<const Sample*> sampleA { nullptr };
    std::atomic<const Sample*> sampleB { nullptr };
    std::atomic<float> posA { -1.0f };
    std::atomic<float> posB { -1.0f };
    std::atomic<float> level { 0.0f };
    std::atomic<float> progress { 0.0f };
    std::atomic<int> stage { 0 };
};

struct EchoEvent
{
    double beat = 0.0;
    VoiceStart start;
};

struct PendingOff
{
    double beat = 0.0;
    int key = 0;
};

struct Seed
{
    bool active = false;
    int key = 60;
    float velocity = 0.8f;
    int note = 60;
    int64_t nextStep = 0;
    int count = 0;
    bool held = true;
    int serial = 0;
    double startBeat = 0.0;
    int seqPos = 0;
    std::vector<int> steps; // room for the longest pattern is reserved at construction
};

// The seven scale steps of the ten "Scale" choices (row 0, chromatic, holds the major steps).
extern const int scaleTable[10][7];

// Semitones of the nine interval switches "iUni", "i3m", "i3M", "i4", "i5", "i8", "i5d", "i8d", "i15".
extern const int intervalSemis[9];

class Engine
{
public:
    static constexpr int kMaxVoices = 64;
    static constexpr int kSeeds = 32;
    static constexpr int kLogSize = 256;
    static constexpr int kCellCols = 16;
    static constexpr int kArpNotes = 32;
    static constexpr size_t kMaxEchoes = 1024;
    static constexpr size_t kMaxPendingOffs = 512;
    static constexpr int64_t kNoStep = std::numeric_limits<int64_t>::min();
    // Voices render a voice at a time over stretches of at most this many frames.
    static constexpr int kChunk = 256;

    struct Lfo
    {
        float random = 0.0f;
        float previous = 0.0f;
        int cycle = -1;
        Rng rng { 2528103030u };
    };

    // Lengths of the block's divisions, recomputed at the start of every render, and the clock's next look.
    struct Clock
    {
        double genBeats = 0.5;
        double revBeats = 1.0;
        double morphBeats = 1.0;
        double cellBeats = 1.0;
        double lfo1Beats = 1.0, lfo2Beats = 2.0;
        bool lfo1Used = false, lfo2Used = false; // some amount of the LFO is not zero
        double grainFrames = 0.0;
        double samplesPerBeat = 24000.0;
        double beatStep = 0.0; // beats per frame
        int64_t lookahead = 2; // generator steps scheduled ahead so reverse notes can start early
        double wake = 0.0;     // no step can be due before this beat
    };

    Params params;
    Sources sources;
    // Slot A's and slot B's level (0 silences the slot), set before a block; sounding voices
    // glide to a new level over 20 ms, and take it at once while nothing sounds.
    float slotLevelTarget[2] = { 1.0f, 1.0f };
    LogEntry eventLog[kLogSize];
    std::atomic<uint32_t> eventCount { 0 }; // unsigned: the ring index never goes negative
    VoiceView voiceViews[kMaxVoices];
    std::atomic<const Sample*> lastSampleA { nullptr }; // compare only: the sample may be freed later
    std::atomic<const Sample*> lastSampleB { nullptr };
    std::atomic<uint16_t> cellsShown[8];
    CellPattern cellsPattern; // the grid's and a restore's edits, taken at the next block
    std::atomic<int> cellColumn { -1 };
    const Library* library = nullptr;
    double sampleRate = 48000.0;
    double beat = 0.0;
    double bpm = 120.0;
    bool synced = false;
    bool sustain = false;
    float pitchBend = 0.0f;
    Voice voices[kMaxVoices];
    std::array<Seed, kSeeds> seeds;
    int seedSteal = 0;
    int seedSerial = 0;
    std::vector<EchoEvent> echoes;
    std::vector<PendingOff> pendingOffs;
    bool keyHeld[128] = {};
    bool pedalHeld[128] = {};
    int noteOnCount = 0;
    float lastVelocity = 0.8f;
    int lastNote = -1;
    Rng rng { 3007227691u };
    Lfo lfo1, lfo2;
    int64_t lastMorphStep = -1;
    uint64_t voiceSerial = 0;
    int arpNotes[kArpNotes] = {};
    float arpVelocities[kArpNotes] = {};
    int arpOrder[kArpNotes] = {};
    int arpCount = 0;
    int arpSerial = 0;
    uint64_t arpCounter = 0;
    int64_t lastArpStep = kNoStep;
    bool arpWasOn = false;
    uint16_t cells[8];
    int64_t lastCellStep = kNoStep;
    uint64_t cellGeneration = 0;
    uint32_t cellsPatternSeen = 0;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Silences the engine for a new sample rate: voices idle, seeds inactive, queues and the
    // arp list emptied (their storage kept).
    void prepare(double newSampleRate);

    // A note-on: the dry note, the reverse of the played note and a generator seed.
    void play(int note, float velocity, bool generate, int key);
    // An arpeggiator note with its own length in beats.
    void arpPlay(int note, float velocity, double lengthBeats);
    // Finds a voice (polyphony limit, stealing) and starts it.
    void startVoice(const VoiceStart& start);
    // Releases the played voices and the seeds of a key.
    void releaseKey(int key);
    // All notes off / all sound off: releases every voice, ends seeds, empties queues, arp list and held keys.
    void allNotesOff();
    // Places the clock at a new song position, moving everything that waits for a beat.
    void relocate(double position);

    // The note degree scale steps from note in the settings' scale and key.
    int degreeNote(int note, int degree) const noexcept;

    // Adds n samples into left and right and advances the beat.
    void render(float* left, float* right, int n) noexcept;

    // Voices sounding; inside render, as of the last frame the voices were brought up to.
    int countActive() const noexcept;

    void logEvent(double atBeat, int note, int kind, float velocity) noexcept;
    bool canQueueEcho() const noexcept { return echoes.size() < kMaxEchoes; }
    bool canQueuePendingOff() const noexcept { return pendingOffs.size() < kMaxPendingOffs; }

private:
    FrameContext frame;
    Clock clock;

    // Rendering runs the clock frame by frame (looking at the generator, queues, arpeggiator, cells,
    // morph and LFO cycles only on the frames where a step may be due, EngineClock.cpp), but the
    // voices a voice at a time over a stretch of frames: a voice's state then stays in the cache and
    // its frames overlap in the processor. Whatever looks at or changes the voices first brings every
    // voice up to the current frame (syncVoices), so each voice sees the same events at the same frame
    // and every random draw comes in the same order as if all voices moved frame by frame. The frames'
    // modulation is worked out from their beats just before sounding voices render them (fillMods).
    FrameMod mods[kChunk];
    double beats[kChunk]; // each frame's beat
    int modsFrame = 0;    // frames of the chunk whose modulation is worked out or needed by no voice
    VoiceGroups groups;
    float mixL[kChunk], mixR[kChunk];
    int chunkFrame = 0;  // the frame of the chunk the clock is at
    int voicesFrame = 0; // frames of the chunk every voice has rendered
    bool rendering = false;
    float modPitch = 0.0f;
    double modRatio = 1.0;

    // A linear glide of one slot level, stepped once per frame.
    struct LevelGlide
    {
        float now = 1.0f, target = 1.0f, step = 0.0f;
        int left = 0;
    };
    LevelGlide slotGlides[2];

    void startBlock() noexcept;
    void renderChunk(float* left, float* right, int n) noexcept;
    void aimSlotLevels() noexcept;
    void stepSlotLevels(int n) noexcept;
    void syncVoices() noexcept;
    void renderVoices(int from, int to) noexcept;
    void startDueEchoes() noexcept;
    void releaseDueOffs() noexcept;

    // The clock (EngineClock.cpp).
    void startClock() noexcept;
    void runClock(int n) noexcept;
    void stepEvents() noexcept;
    double nextEventBeat() const noexcept;
    double nextArpBeat() const noexcept;
    void stepMorph() noexcept;
    void stepLfoCycle(Lfo& lfo, double division) noexcept;
    static float lfoValue(const Lfo& lfo, double atBeat, double division, int shape) noexcept;
    void modulate(FrameMod& mod, double atBeat) noexcept;
    void fillMods(int upTo) noexcept;
    void publishVoiceViews() noexcept;
    void makeSeed(int note, float velocity, int key);
    void playReverseOfNote(int note, float velocity, int key);
    // The octave a reverse note moves by ("revOct"); the random choice draws from rng.
    int reverseOctaveShift() noexcept;
    // Turns a voice start into a reverse note of the given length, at the reverse level and tone.
    void makeReverse(VoiceStart& vs, double lengthBeats) const noexcept;
    bool legatoHeld() noexcept;
    void drawMorphWave(VoiceStart& vs) noexcept;

    // The generator, arpeggiator and cells, each stepped on every frame the clock looks at.
    void stepGenerator() noexcept;
    void stepArpeggiator() noexcept;
    void stepCells() noexcept;

    // Generator steps (Generator.cpp).
    struct StepPitch;
    bool continueSeed(Seed& s) noexcept;
    void takeSeedStep(Seed& s, int64_t step) noexcept;
    double stepTime(int64_t step) noexcept;
    bool sequencePitch(Seed& s, StepPitch& pitch) noexcept;
    int mutateDegree(const Seed& s, int index, int degree) noexcept;
    void randomPitch(const Seed& s, StepPitch& pitch) noexcept;
    int drawInterval() noexcept;
    int snapToScale(int note, int root) const noexcept;
    bool applyRandomNoteOctaveRest(const Seed& s, StepPitch& pitch) noexcept;
    void drawEchoVoice(const Seed& s, VoiceStart& vs) noexcept;
    void scheduleStep(double t, float v, VoiceStart& vs) noexcept;
    bool scheduleEffectHit(double t, float v, VoiceStart& vs) noexcept;
    bool scheduleReverse(double t, float v, VoiceStart& vs) noexcept;
    void scheduleEcho(double t, float v, VoiceStart& vs) noexcept;
    void queueEcho(double startBeat, const VoiceStart& vs) noexcept;

    // Arpeggiator and cells (ArpCells.cpp).
    int64_t arpStepIndex(double a) const noexcept;
    int arpIndex(uint64_t counter, int total) noexcept;
    void evolveCells(int width) noexcept;
    bool cellBaseNote(int& base) const noexcept;
    void playCellColumn(int column, int base, double divisionBeats) noexcept;
};
} // namespace sg
