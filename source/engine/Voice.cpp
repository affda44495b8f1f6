// Starting a voice: the samples of both slots, their pitch and level, the readers, envelopes,
// glide, drift, velocity response and the per-voice tone filter.
#include "engine/Voice.h"

#include "engine/LoopWrap.h"

#include <algorithm>
#include <cmath>

namespace sg
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
// Three drift rates in hertz, from about two cycles in four seconds up to a quick flutter;
// startDrift turns each into an angle per frame.
constexpr double kDriftHz[3] = { 0.55, 6.3, 0.13 };

inline bool hasSamples(const KeyMap* map) noexcept { return map != nullptr && !map->samples.empty(); }

const Sample* sampleAt(const KeyMap& map, int selected) noexcept
{
    // Must come before the clamp, whose upper bound would otherwise be -1 and lie below the lower
    // one.
    if (map.samples.empty())
        return nullptr;
    const int i = std::clamp(selected, 0, (int) map.samples.size() - 1);
    return map.samples[(size_t) i].get();
}

// Guards the two lookups below; a sample without a valid index plays with neutral values, 0 cents
// and a gain of 1.
inline bool overrideIndex(const OverrideSet* ov, const Sample& s) noexcept
{
    return ov != nullptr && s.index >= 0 && s.index < kOverrideSlots;
}

inline float overrideCents(const OverrideSet* ov, const Sample& s) noexcept
{
    // Row 1 holds cents and row 0 decibels. Relaxed loads are enough because each value is used
    // alone and orders no other memory.
    return overrideIndex(ov, s) ? (*ov)[1][s.index].load(std::memory_order_relaxed) : 0.0f;
}

inline float overrideGain(const OverrideSet* ov, const Sample& s) noexcept
{
    return overrideIndex(ov, s) ? std::pow(10.0f, (*ov)[0][s.index].load(std::memory_order_relaxed) / 20.0f) : 1.0f;
}

inline float normalisation(bool on, const Sample& s) noexcept
{
    // Brings the peak to 0.891, so a peak of 0.5 gets a gain of 1.782. Very quiet samples stop at
    // 40, and nearly silent ones are left as they are.
    return on && s.peak > 1e-5f ? std::min(0.891f / s.peak, 40.0f) : 1.0f;
}

// The settings slot A plays a given sample with: straight playback of the whole sample.
SlotP plainSlot() noexcept { return SlotP {}; }

struct SlotPitch
{
    // Both are sample frames per output frame; baseRate corrects only the sampling rate, while
    // rate adds the transposition.
    double rate = 1.0, baseRate = 1.0;
    float gain = 1.0f;
};

// Note 72 on a sample rooted at 60, with Key on and no other offsets, gives 12 semitones and a
// factor of 2. A 44100 Hz sample in a 48000 Hz engine then reads at 1.8375 frames per output
// frame. The sample's own cents are subtracted to cancel its detuning, whereas override cents are
// added.
SlotPitch slotPitch(const Sample& s, int note, const SlotP& slot, bool tuningFix, const OverrideSet* ov,
                    float level, double engineRate) noexcept
{
    const double semitones = slot.Vari + (slot.Key ? note - s.note : 0) - (tuningFix ? s.cents / 100.0 : 0.0)
                             + overrideCents(ov, s) / 100.0;
    SlotPitch out;
    out.baseRate = s.sampleRate / engineRate;
    out.rate = std::exp2(semitones / 12.0) * out.baseRate;
    out.gain = level * overrideGain(ov, s) * normalisation(slot.Norm, s);
    return out;
}
} // namespace

// A sample in the request wins, then slot A's own map if it has samples, then the library piano.
// Overrides and tuning correction are chosen with the source, so they must change together.
void Voice::chooseSampleA(const VoiceStart& request, const Library& lib, const Sources& sources, const Params& p,
                          int midiVel, bool& tuningFix) noexcept
{
    if (request.sample != nullptr)
    {
        ovA = nullptr;
        tuningFix = false;
        readerA.sample = request.sample;
        return;
    }
    const KeyMap* map = &lib.piano;
    ovA = sources.ovLibrary;
    tuningFix = p.tuned;
    if (p.srcA == 1 && hasSamples(sources.mapA))
    {
        map = sources.mapA;
        ovA = sources.ovA;
        tuningFix = true;
    }
    if (p.slotA.Single)
        readerA.sample = sampleAt(*map, p.slotA.selected);
    else
    {
        // The generator is advanced only when the map picks, so Single also changes the random
        // values that later steps of the start receive.
        const uint32_t r = rng.next();
        readerA.sample = map->pick(note, midiVel, r, p.variation, p.slotA.Spread);
    }
}

// Expects noteB to be set and sampleB to be null. Where no case finds a sample, sampleB stays null
// and the slot is silent.
void Voice::chooseSampleB(const Library& lib, const Sources& sources, const Params& p, int midiVel,
                          bool& tuningFix) noexcept
{
    tuningFix = false;
    ovB = nullptr;
    if (p.srcB < 0)
    {
        muteB = true;
        return;
    }
    muteB = !playB;
    if (!playB)
        return;
    const SlotP& slot = p.slotB;
    auto choose = [&](const KeyMap& map, int pickVelocity, uint32_t random) {
        return slot.Single ? sampleAt(map, slot.selected) : map.pick(noteB, pickVelocity, random, 0, slot.Spread);
    };
    // Only raises the flag; pickWaves finds the two samples afterwards.
    if (p.srcB == 0)
        waveBlend = !lib.moog.empty();
    else if (p.srcB == 1)
        sampleB = choose(lib.sub, 100, 0);
    else if (p.srcB >= 2 && p.srcB <= 15)
    {
        // Sources 2 to 15 map to entries 0 to 13, and the size check covers a library that holds
        // fewer.
        const auto i = (size_t) (p.srcB - 2);
        if (i < lib.e7.size())
            sampleB = choose(lib.e7[i], midiVel, 0);
    }
    else if (p.srcB == srcOwnMap && hasSamples(sources.mapB))
    {
        ovB = sources.ovB;
        tuningFix = true;
        const uint32_t r = slot.Single ? 0u : rng.next();
        sampleB = choose(*sources.mapB, midiVel, r);
    }
}

// Spreads waveNow over the wave maps and keeps the two neighbours. With 5 maps and 0.6, x is 2.4:
// maps 2 and 3 with a blend of 0.4. At 1.0 both are the last map and the blend is 0.
void Voice::pickWaves(const Library& lib) noexcept
{
    const int n = (int) lib.moog.size();
    if (!waveBlend || n <= 0)
        return;
    const float x = (float) (n - 1) * waveNow;
    const int i = std::clamp((int) std::floor(x), 0, n - 1);
    const int j = std::min(i + 1, n - 1);
    waveFrac = x - (float) i;
    sampleB = lib.moog[(size_t) i].pick(noteB, 100, 0, 0, spreadB);
    sampleB2 = lib.moog[(size_t) j].pick(noteB, 100, 0, 0, spreadB);
}

namespace
{
// A sample whose tuning, root note or recording rate gives no playable read speed stays silent:
// its read position would run off to infinity.
void dropUnplayable(SlotReader& reader) noexcept
{
    // Clearing the pointer is enough, since a reader without a sample outputs zero and reports
    // itself done.
    if (reader.sample != nullptr && !(playableRate(reader.rate) && playableRate(reader.baseRate)))
        reader.sample = nullptr;
    if (reader.sample2 != nullptr && !playableRate(reader.rate2))
        reader.sample2 = nullptr;
}
} // namespace

void Voice::setupReaders(const VoiceStart& request, const Params& p, double engineRate, bool tuneA,
                         bool tuneB) noexcept
{
    if (const Sample* s = readerA.sample)
    {
        // A sample given by the request plays at its recorded pitch: only the sampling rates are
        // matched, with no transposition, override or normalisation.
        if (givenSample)
            readerA.rate = readerA.baseRate = s->sampleRate / engineRate;
        else
        {
            const SlotPitch sp = slotPitch(*s, note, p.slotA, tuneA, ovA, p.pianoLvl, engineRate);
            readerA.rate = sp.rate;
            readerA.baseRate = sp.baseRate;
            readerA.gain = sp.gain;
        }
        if (givenSample)
            readerA.gain = p.pianoLvl;
    }
    if (sampleB != nullptr)
    {
        readerB.sample = sampleB;
        const SlotPitch sp = slotPitch(*sampleB, noteB, p.slotB, tuneB, ovB, levelB, engineRate);
        readerB.rate = sp.rate;
        readerB.baseRate = sp.baseRate;
        readerB.gain = sp.gain;
    }
    if (waveBlend && sampleB2 != nullptr)
    {
        readerB.sample2 = sampleB2;
        // Uses the second wave's own root note, so both waves sound at the same pitch even when
        // their roots differ. The reader's gain comes from sampleB and covers the blend of both.
        const double semis = p.slotB.Vari + (p.slotB.Key ? noteB - sampleB2->note : 0);
        readerB.rate2 = std::exp2(semis / 12.0) * sampleB2->sampleRate / engineRate;
        readerB.blend = waveFrac;
    }
    // Must precede the reverse calculation, which divides by readerA.rate.
    dropUnplayable(readerA);
    dropUnplayable(readerB);
    readerA.noteOffset = note - 60;
    readerB.noteOffset = noteB - 60;

    // Working copies, so forcing the granular mode for this voice leaves the shared parameters
    // untouched.
    SlotP slotA = givenSample ? plainSlot() : p.slotA;
    SlotP slotB = p.slotB;
    if (request.granular)
        slotA.Mode = slotB.Mode = mode::grani;

    const Sample* a = readerA.sample;
    if (request.reverse && a != nullptr)
    {
        // Starts as far in as the note will travel back. One second at 48000 Hz, rate 0.5 and
        // startOffset 100 begins at frame 24100, and the gate below becomes 48200 frames, just the
        // time needed to reach frame 0.
        const double startFrame =
            std::min(request.reverseLength * engineRate * readerA.rate + a->startOffset, (double) a->frames - 2.0);
        readerA.setupReverse(startFrame, engineRate);
        // Never negative: a reverse voice only ends through this gate.
        gateLeft = gateLen =
            std::max((int64_t) (request.reverseLength * engineRate + a->startOffset / readerA.rate), (int64_t) 0);
    }
    else
        readerA.setup(slotA, engineRate, rng);
    readerB.setup(slotB, engineRate, rng);
}

// Each drift oscillator starts at a random phase in 0 to 1, taken from the upper 24 bits of the
// generator, so voices with different seeds do not drift in step. sampleRate must already be set.
void Voice::startDrift() noexcept
{
    rng.next();
    driftPhase[0] = (rng.x >> 8) * (1.0 / 16777216.0);
    rng.next();
    driftPhase[1] = (rng.x >> 8) * (1.0 / 16777216.0);
    rng.next();
    driftPhase[2] = (rng.x >> 8) * (1.0 / 16777216.0);
    for (int i = 0; i < 3; ++i)
    {
        driftCos[i] = std::cos(2.0 * kPi * driftPhase[i]);
        driftSin[i] = std::sin(2.0 * kPi * driftPhase[i]);
        // The angle covered in one frame; with its cosine and sine stored, the oscillator can be
        // turned by multiplication instead of new trigonometric calls.
        const double w = 2.0 * kPi * kDriftHz[i] / sampleRate;
        driftRotCos[i] = std::cos(w);
        driftRotSin[i] = std::sin(w);
    }
}

// The lower limits keep every stage longer than zero. A reverse note fades in over half its
// length, at most 20 ms, so a length of 0.01 s gives 5 ms.
void Voice::startEnvelopes(const VoiceStart& request, const Params& p, double sr) noexcept
{
    // A reverse note that starts late may have almost no length left: its attack keeps the
    // shortest attack of every other note instead of reaching zero or below.
    const float attack = std::max(request.reverse ? std::min(0.5f * (float) request.reverseLength, 0.02f) : p.aA,
                                  0.0005f);
    ampEnv.begin(attack, std::max(p.aD, 0.001f), p.aS, std::max(p.aR, 0.002f), sr, ampFrames);
    filterEnv.begin(std::max(p.fA, 0.0005f), std::max(p.fD, 0.001f), p.fS, std::max(p.fR, 0.002f), sr,
                    filterFrames);
}

// A tone frequency in the request overrides the felt setting and leaves feltLen at zero. Without
// one, the filter runs only for the library piano with some felt. Needs velocity, note and
// givenSample from start.
void Voice::startToneFilter(const VoiceStart& request, const Params& p, double sr) noexcept
{
    toneOn = p.felt > 0.01f && !givenSample && p.srcA == 0;
    for (float& s : toneState)
        s = 0.0f;
    feltLen = feltPos = 0;
    if (request.tone > 0.0f)
    {
        toneOn = true;
        toneCoef = (float) std::exp(-2.0 * kPi * std::min(0.45 * sr, (double) request.tone) / sr);
        return;
    }
    if (!toneOn)
        return;
    const double ln12k = std::log(12000.0);
    // Moves on a logarithmic scale from 12000 Hz without felt down to a velocity-dependent cutoff
    // with full felt. At felt 1, velocity 1 and note 60 that is 2250 Hz, and it doubles every 30
    // semitones.
    const double fc = std::exp(std::pow((double) p.felt, 0.7)
                                   * (std::log(std::pow((double) velocity, 1.5) * 2000.0 + 250.0) - ln12k)
                               + ln12k)
                      * std::exp2((note - 60) / 30.0);
    // The cutoff is held between 200 Hz and 0.45 of the sampling rate, which stays below half the
    // rate.
    toneCoef = fc < 200.0 ? (float) std::exp(-2.0 * kPi * 200.0 / sr)
                          : (float) std::exp(-2.0 * kPi * std::min(0.45 * sr, fc) / sr);
    feltLen = request.reverse ? 0 : (int32_t) (p.felt * 0.014 * sr);
}

void Voice::clearFilters() noexcept
{
    resetFilterStates();
    filterCountdown = synthCountdown = 0;
    // NaN compares unequal to every number, so no first cutoff can be mistaken for one already in
    // use.
    mainOctaves = synthOctaves = std::numeric_limits<double>::quiet_NaN();
    mainInputs = {};
    released = false;
    fading = false;
    fadeLevel = 1.0f;
}

// Prepares a voice for reuse, and the order matters: the seed comes before all random choices,
// noteB and levelB before the steps that use them, and the samples before the readers.
void Voice::start(const VoiceStart& request, const Library& lib, const Sources& sources, const Params& p,
                  double engineRate, uint64_t voiceSerial) noexcept
{
    key = request.key;
    generated = request.generated;
    serial = voiceSerial;
    sampleRate = engineRate;
    const uint32_t mixed = request.seed * 0x9E3779B1u + 12345u;
    // Equal seeds give equal sequences, and a mix that happens to be zero is replaced so the
    // generator does not start from zero.
    rng.x = mixed == 0 ? 1u : mixed;
    note = request.note;
    velocity = request.velocity;
    reverse = request.reverse;
    granular = request.granular;
    givenSample = request.sample != nullptr;
    playA = givenSample || p.slotA.On;
    playB = p.slotB.On && !givenSample;
    finished = false;
    gain = request.gain;
    curve = request.curve;
    waveBlend = false;
    sampleB = sampleB2 = nullptr;
    waveFrac = 0.0f;
    // -1 stands apart from a gate of zero frames. It must be set before setupReaders, which
    // replaces it for a reverse note.
    gateLeft = request.duration > 0.0 ? (int64_t) (engineRate * request.duration) : -1;
    gateLen = 0;
    // Maps pan from -1 to 1 onto a quarter turn, so the summed power stays constant; the centre
    // gives about 0.707 on both sides.
    const float angle = (request.pan + 1.0f) * (float) (kPi / 4.0);
    panL = std::cos(angle);
    panR = std::sin(angle);
    // Current, from and to values start equal, so nothing is left of a movement from the previous
    // note.
    morphNow = morphFrom = morphTo = std::clamp(request.morph, 0.0f, 1.0f);
    waveNow = waveFrom = waveTo = std::clamp(request.wave, 0.0f, 1.0f);
    const int midiVel = std::clamp((int) std::lround(request.velocity * 127.0f), 1, 127);

    // Fresh readers drop the samples, positions and grains of the last note; setupReaders fills
    // only what this one uses.
    readerA = SlotReader {};
    readerB = SlotReader {};

    noteB = note + 12 * p.octB;
    spreadB = p.slotB.Spread;
    bool tuneA = false, tuneB = false;
    chooseSampleA(request, lib, sources, p, midiVel, tuneA);
    chooseSampleB(lib, sources, p, midiVel, tuneB);

    levelB = std::pow(10.0f, p.bLevel / 20.0f);
    // Reader A obeys the level of the map in slot A's place, whatever it reads; reader B only
    // when it reads slot B's own map.
    levelOfA = std::clamp(sources.levelOfMapA, 0, kNoSlotLevel);
    levelOfB = p.srcB == srcOwnMap ? std::clamp(sources.levelOfMapB, 0, kNoSlotLevel) : kNoSlotLevel;
    // Only the address is kept, so the library must outlive the voice's use of it.
    library = &lib;
    keyB = p.slotB.Key;
    variB = p.slotB.Vari;
    pickWaves(lib);
    setupReaders(request, p, engineRate, tuneA, tuneB);

    const SlotP& leading = playA ? p.slotA : p.slotB;
    oneShot = !reverse && !generated && !givenSample && leading.Loop == loop::oneShot;

    wowA = p.slotA.Wow;
    wowB = p.slotB.Wow;
    startDrift();

    glide = request.glide;
    // A glide lasts at least one frame, so its length is zero only when there is no glide.
    glideLeft = glideLen = glide != 0.0f ? std::max((int32_t) (p.pgTime * engineRate), (int32_t) 1) : 0;

    startEnvelopes(request, p, engineRate);
    clearFilters();
    // velAmp blends between no velocity effect and a full curve. Felt flattens the curve: at full
    // velAmp, velocity 0.5 gives about 0.33 without felt and 0.54 with felt at 1.
    velGain = (1.0f - p.velAmp) + p.velAmp * std::pow(velocity, 1.6f * (1.0f - 0.45f * p.felt));
    startToneFilter(request, p, engineRate);
    level = velocity;
}

// Ends nothing at once: both envelopes enter their release, with the same frame steps they were
// begun with.
void Voice::release() noexcept
{
    released = true;
    ampEnv.enterRelease(ampFrames);
    filterEnv.enterRelease(filterFrames);
}
} // namespace sg
