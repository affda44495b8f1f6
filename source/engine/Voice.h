#pragma once
// One voice of the engine: a note sounding through the readers of slot A and slot B, morphed
// together, filtered, enveloped and panned. start() turns a request into a ready voice;
// renderFrame() is the per-sample chain.
#include "engine/Envelope.h"
#include "engine/Filters.h"
#include "engine/Library.h"
#include "engine/Params.h"
#include "engine/Rng.h"
#include "engine/SlotReader.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace sg
{
// Per-sample overrides of one sample source: [0][i] a gain in dB, [1][i] a tuning in cents,
// indexed by Sample::index; 0 leaves the sample unchanged.
constexpr int kOverrideSlots = 1024;
using OverrideSet = std::atomic<float>[2][kOverrideSlots];

// Slot levels: 0 slot A's, 1 slot B's; kNoSlotLevel names the constant 1.
constexpr int32_t kNoSlotLevel = 2;

struct VoiceStart
{
    int32_t note = 60;
    float velocity = 0.8f;
    bool reverse = false;
    double reverseLength = 0.5;
    bool granular = false;
    float pan = 0.0f;
    float morph = 0.0f;
    float wave = 0.0f;
    double duration = -1.0;
    int32_t key = 60;
    bool generated = false;
    const Sample* sample = nullptr;
    uint32_t seed = 0;
    float gain = 1.0f;
    float tone = 0.0f;
    float curve = 0.0f;
    float glide = 0.0f;
};

// The sample sources of the current block.
struct Sources
{
    const KeyMap* mapA = nullptr;
    const KeyMap* mapB = nullptr;
    const OverrideSet* ovLibrary = nullptr;
    const OverrideSet* ovA = nullptr;
    const OverrideSet* ovB = nullptr;
    // The slot level each map obeys (see FrameMod::slotLevel): a host that feeds the maps from
    // its lanes sets them, and a map of slot B may stand in slot A's place.
    int32_t levelOfMapA = kNoSlotLevel, levelOfMapB = kNoSlotLevel;
};

// What changes from one frame of the block to the next, the same for every voice: the LFOs,
// pitch bend and the beat.
struct FrameMod
{
    Tempo tempo;
    double pitchRatio = 1.0;    // 2^(pitchOffset / 12)
    float pitchOffset = 0.0f;   // semitones: LFO 1 and pitch bend
    float cutoffOctaves = 0.0f; // LFO 1 onto both filters
    float morphOffset = 0.0f;
    float grainOffset = 0.0f;
    float panLeft = 1.0f, panRight = 1.0f; // the frame's pan factors times sqrt 2
    // Slot A's and slot B's level as they glide to the host's setting, and a constant 1 at
    // kNoSlotLevel for what no slot level governs. Sounding voices follow them frame by frame.
    float slotLevel[3] = { 1.0f, 1.0f, 1.0f };
};

// What stays fixed for the whole block: the settings and what is precomputed from them.
struct FrameContext
{
    const Params* params = nullptr;
    const Library* library = nullptr;
    double grainDivFrames = 0.0;
    float log2Cutoff = 0.0f;
    float log2SynthCutoff = 0.0f;
    bool hpBypass = true;
    SvfCoefs hpCoefs;
    float mainDamping = 2.0f;
    float ladderResonance = 0.0f;
    float synthDamping = 2.0f;
    float synthResonance = 0.0f;
    uint64_t serial = 0; // counts the blocks prepared, from 1

    void prepareBlock(const Params& p, double sampleRate) noexcept;
};

// A frame's pitch ratios and morph weights of both slots.
struct FrameControl
{
    float weightA, weightB;
    double ratioA, ratioB;
};

// What both readers gave for a frame, weighted, and whether each had ended after it.
struct SlotFrame
{
    float aL, aR, bL, bR;
    bool doneA, doneB;
};

constexpr int kPassFrames = 128;

// Which parts of the chain after the readers a voice runs, fixed for a stretch: slot B's synth
// filter, the tone filter, the main filter and its model, type and slope.
struct FinishShape
{
    bool synth = false, tone = false, filter = true;
    int32_t model = 0, type = 0, slope = 0;

    constexpr bool operator==(const FinishShape& o) const noexcept
    {
        return synth == o.synth && tone == o.tone && filter == o.filter && model == o.model && type == o.type
               && slope == o.slope;
    }
};

// The default sound: the main 12 dB low-pass, nothing else.
constexpr FinishShape kPlainShape {};

// A stretch of a voice read ahead, slot by slot ([0] slot A, [1] slot B): each frame's pitch
// ratio and morph weight, then what the reader gave and whether it had ended after that frame.
struct PassFrames
{
    double ratio[2][kPassFrames];
    float weight[2][kPassFrames];
    float left[2][kPassFrames], right[2][kPassFrames];
    bool done[2][kPassFrames];
};

struct Voice
{

    int32_t key = -1;
    bool generated = false;
    uint64_t serial = 0;
    float level = 0.0f;
    double sampleRate = 48000.0;
    Rng rng;
    int32_t note = 60;
    float velocity = 0.0f;
    bool reverse = false;
    bool granular = false;
    bool givenSample = false;
    bool playA = false;
    bool playB = false;
    bool oneShot = false;
    bool finished = false;
    SlotReader readerA, readerB;
    const OverrideSet* ovA = nullptr;
    const OverrideSet* ovB = nullptr;
    const Sample* sampleB = nullptr;
    const Sample* sampleB2 = nullptr;
    const Library* library = nullptr;
    int32_t noteB = 60;
    int32_t spreadB = 1;
    bool waveBlend = false;
    bool keyB = true;
    float variB = 0.0f;
    float waveFrac = 0.0f;
    float levelB = 1.0f;
    float panL = 0.70710678f, panR = 0.70710678f;
    float velGain = 1.0f;
    float gain = 1.0f;
    float curve = 0.0f;
    bool muteB = false;
    int32_t levelOfA = kNoSlotLevel, levelOfB = kNoSlotLevel; // the slot level each reader obeys
    bool toneOn = false;
    float toneCoef = 0.0f;
    float toneState[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t feltLen = 0, feltPos = 0;
    float morphNow = 0.0f, morphFrom = 0.0f, morphTo = 0.0f;
    float waveNow = 0.0f, waveFrom = 0.0f, waveTo = 0.0f;
    int32_t morphGlideLen = 0, morphGlidePos = 0;
    float wowA = 0.0f, wowB = 0.0f;
    double driftPhase[3] = { 0.0, 0.0, 0.0 };
    float glide = 0.0f;
    int32_t glideLeft = 0, glideLen = 0;
    int64_t gateLeft = -1;
    int64_t gateLen = 0;
    Envelope ampEnv;
    uint64_t ampFrames = 0;
    Envelope filterEnv;
    uint64_t filterFrames = 0;

    bool released = false;
    bool fading = false;
    float fadeLevel = 1.0f;

    // The drift's three sines as rotating phasors (cos, sin of 2 pi driftPhase) and their steps.
    double driftCos[3] = { 1.0, 1.0, 1.0 }, driftSin[3] = { 0.0, 0.0, 0.0 };
    double driftRotCos[3] = { 1.0, 1.0, 1.0 }, driftRotSin[3] = { 0.0, 0.0, 0.0 };

    SvfState hpState[2];
    SvfState svfState[2][2]; // [stage][channel]
    LadderState ladderState[2];
    SvfState synthSvfState[2];
    LadderState synthLadderState[2];
    float lpG = 0.0f, hpG = 0.0f, synthG = 0.0f;
    bool lpBypass = false, hpBypass = false;
    SvfCoefs hpCoefs, lpCoefs, secondCoefs, synthCoefs;
    LadderCoefs ladderCoefs, synthLadderCoefs;
    int32_t filterCountdown = 0, synthCountdown = 0;
    // The inputs the filter coefficients were last computed from; NaN forces a computation.
    double mainOctaves = std::numeric_limits<double>::quiet_NaN(), synthOctaves = mainOctaves;
    // What the main filter's cutoff was last worked out from; a block serial of 0 never matches.
    struct CutoffInputs
    {
        float cutoffOctaves = 0.0f, envelopeShare = 0.0f;
        uint64_t block = 0;
    } mainInputs;
    int32_t mainType = -1;
    float mainReso = 0.0f, synthDampingSet = 0.0f, synthResonanceSet = 0.0f;
    float morphWeightsAt = -1.0f, morphCos = 1.0f, morphSin = 0.0f; // weights of the last morph position

    bool isActive() const noexcept { return ampEnv.stage != Envelope::idle; }

    void start(const VoiceStart& request, const Library& lib, const Sources& sources, const Params& params,
               double engineRate, uint64_t voiceSerial) noexcept;

    // Adds nothing; writes this voice's stereo sample for the frame the modulation belongs to.
    void renderFrame(const FrameContext& ctx, const FrameMod& mod, float& outL, float& outR) noexcept;

    // Adds the voice's next n frames into mix; stops early, returning false, when the voice ends.
    bool renderStretch(const FrameContext& ctx, const FrameMod* mods, int n, float* mixL, float* mixR) noexcept;

    // Release of the key: both envelopes enter release, unless idle.
    void release() noexcept;

    // The parts of a stretch, a pass of at most kPassFrames frames at a time (renderStretch runs
    // them for one voice; the engine's voice groups run the rest of the chain of several voices
    // side by side). Whether the voice may run in passes at all; then the pass's pitch, morph
    // and reader frames; then the rest of the chain from frame `from`, added into mix, false
    // once the voice has ended; or, when it may not run in passes, the whole chain frame by frame.
    bool runsInPasses(const FrameContext& ctx) const noexcept;
    void readAhead(const FrameContext& ctx, const FrameMod* mod, PassFrames& pass, int m) noexcept;
    bool finishFrom(const FrameContext& ctx, const FrameMod* mod, const PassFrames& pass, int from, int m,
                    float* mixL, float* mixR) noexcept;
    bool renderFrames(const FrameContext& ctx, const FrameMod* mods, int n, float* mixL, float* mixR) noexcept;
    FinishShape finishShape(const FrameContext& ctx) const noexcept;
    // The main filters' coefficients for a cutoff's inputs: the LFO's octaves and the filter envelope.
    void updateMainCoefs(const FrameContext& ctx, float cutoffOctaves, float e) noexcept;

private:
    void chooseSampleA(const VoiceStart& request, const Library& lib, const Sources& sources, const Params& p,
                       int midiVel, bool& tuningFix) noexcept;
    void chooseSampleB(const Library& lib, const Sources& sources, const Params& p, int midiVel,
                       bool& tuningFix) noexcept;
    void pickWaves(const Library& lib) noexcept;
    void setupReaders(const VoiceStart& request, const Params& p, double engineRate, bool tuneA, bool tuneB) noexcept;
    void startDrift() noexcept;
    void startEnvelopes(const VoiceStart& request, const Params& p, double engineRate) noexcept;
    void startToneFilter(const VoiceStart& request, const Params& p, double engineRate) noexcept;
    void clearFilters() noexcept;
    void resetFilterStates() noexcept;

    // The always-inlined steps run for every frame of every voice; a call each would cost more than they do.
    [[gnu::always_inline]] void stepMorphGlide() noexcept;
    // The morph glide's share of the way at a glide position: smoothstep of position / length.
    float morphGlideShare(int32_t position) const noexcept;
    // Whether the morph glide may swap slot B's waveforms (wave blend with the waveforms loaded).
    bool swapsWaveforms() const noexcept;
    double driftValue() noexcept;
    float synthFilter(float x, int channel, const Params& p) noexcept;
    void updateSynthCoefs(const FrameContext& ctx, float cutoffOctaves, float e) noexcept;
    [[gnu::always_inline]] void mainFilters(float& l, float& r, const FinishShape& shape) noexcept;
    [[gnu::always_inline]] void checkEndOfSample(bool doneA, bool doneB) noexcept;
    [[gnu::always_inline]] FrameControl control(const FrameMod& mod) noexcept;
    bool morphs() const noexcept;
    [[gnu::always_inline]] void controlPitch(const FrameMod& mod, FrameControl& c) noexcept;
    void fixedWeights(FrameControl& c) const noexcept;
    void controlPass(const FrameMod* mod, PassFrames& pass, int m) noexcept;
    void pitchPass(const FrameMod* mod, PassFrames& pass, int m) noexcept;
    void morphPass(const FrameMod* mod, float* weightA, float* weightB, int m) noexcept;
    void morphPositions(const FrameMod* mod, float* at, int m) noexcept;
    bool readsA(const FrameControl& c) const noexcept;
    bool readsB(const FrameControl& c) const noexcept;
    [[gnu::always_inline]] void readSlot(int slot, const FrameControl& c, const FrameContext& ctx,
                                         const FrameMod& mod, float& left, float& right, bool& done) noexcept;
    [[gnu::always_inline]] bool finishPass(const FrameContext& ctx, const FrameMod* mod, const PassFrames& pass,
                                           const FinishShape& shape, int from, int m, float* mixL,
                                           float* mixR) noexcept;
    [[gnu::always_inline]] void finishFrame(const FrameContext& ctx, const FrameMod& mod, const SlotFrame& in,
                                            const FinishShape& shape, float& outL, float& outR) noexcept;
    bool synthHearsB() const noexcept;
    void readPass(int slot, const FrameContext& ctx, const FrameMod* mod, PassFrames& pass, int m) noexcept;
};
} // namespace sg
