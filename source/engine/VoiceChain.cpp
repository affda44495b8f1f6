// The per-sample chain of one voice: morph glide, morph weights, pitch with glide and drift,
// both readers, synth filter on slot B, tone filter, main filters, envelopes, gate, end of
// sample, fade, reverse swell, gain and pan.
#include "engine/Voice.h"

#include "engine/FastMath.h"
#include "engine/SlotReaderFrame.h"

#include <algorithm>
#include <cmath>

namespace sg
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kSqrt2 = 1.41421356f;

inline float clamp01(float x) noexcept { return std::clamp(x, 0.0f, 1.0f); }
inline float smoothstep(float t) noexcept { return t * t * (3.0f - 2.0f * t); }

inline double limitCutoff(double fc, double sr) noexcept { return fc < 20.0 ? 20.0 : std::min(fc, 0.45 * sr); }

inline float resonanceDamping(float reso) noexcept { return reso < 0.0f ? 2.0f : 2.0f - 1.9f * std::min(reso, 1.0f); }
} // namespace

void FrameContext::prepareBlock(const Params& p, double sr) noexcept
{
    params = &p;
    ++serial;
    log2Cutoff = std::log2(std::max(p.cutoff, 20.0f));
    log2SynthCutoff = std::log2(std::max(p.bCut, 20.0f));
    const double w = p.hpCut < 10.0f ? 10.0 * kPi : std::min((double) p.hpCut, 0.45 * sr) * kPi;
    hpCoefs.set((float) std::tan(w / sr), resonanceDamping(p.hpReso));
    hpBypass = p.hpReso < 0.02f && p.hpCut < 21.0f;
    mainDamping = p.reso > 1.0f ? 0.05f : (p.reso < 0.0f ? 2.0f : 2.0f - 1.95f * p.reso);
    ladderResonance = 3.6f * clamp01(p.reso);
    synthDamping = resonanceDamping(p.bReso);
    synthResonance = p.bReso < 0.0f ? 0.0f : 3.6f * std::min(p.bReso, 1.0f);
}

inline float Voice::morphGlideShare(int32_t position) const noexcept
{
    return smoothstep((float) position / (float) morphGlideLen);
}

inline bool Voice::swapsWaveforms() const noexcept
{
    return waveBlend && library != nullptr && !library->moog.empty();
}

inline void Voice::stepMorphGlide() noexcept
{
    if (morphGlidePos >= morphGlideLen)
        return;
    const float s = morphGlideShare(morphGlidePos);
    morphNow = morphFrom + s * (morphTo - morphFrom);
    waveNow = waveFrom + s * (waveTo - waveFrom);
    if ((morphGlidePos & 0xFF) == 0xFF && swapsWaveforms())
    {
        const int k = (int) library->moog.size();
        const float f = waveNow * (float) (k - 1);
        const int lower = std::clamp((int) std::floor(f), 0, k - 1);
        const int upper = std::min(lower + 1, k - 1);
        waveFrac = f - (float) lower;
        auto ratioFor = [this](const Sample& picked) {
            const int n = keyB ? noteB : picked.note;
            return std::exp2((n - picked.note + variB) / 12.0) * picked.sampleRate / sampleRate;
        };
        // A waveform whose read speed cannot be played is not swapped in.
        const Sample* a = library->moog[(size_t) lower].pick(noteB, 100, 0, 0, spreadB);
        if (a != nullptr && a != readerB.sample && playableRate(ratioFor(*a)))
        {
            readerB.sample = a;
            readerB.rate = ratioFor(*a);
        }
        const Sample* b = library->moog[(size_t) upper].pick(noteB, 100, 0, 0, spreadB);
        if (b != nullptr && b != readerB.sample2 && playableRate(ratioFor(*b)))
        {
            readerB.sample2 = b;
            readerB.rate2 = ratioFor(*b);
        }
        readerB.blend = waveFrac;
    }
    ++morphGlidePos;
}

double Voice::driftValue() noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        const double c = driftCos[i] * driftRotCos[i] - driftSin[i] * driftRotSin[i];
        driftSin[i] = driftSin[i] * driftRotCos[i] + driftCos[i] * driftRotSin[i];
        driftCos[i] = c;
    }
    // 0.55 Hz, 0.13 Hz and 6.3 Hz
    return 0.22 * driftSin[0] + 0.12 * driftSin[2] + 0.05 * driftSin[1];
}

void Voice::updateSynthCoefs(const FrameContext& ctx, float cutoffOctaves, float e) noexcept
{
    const Params& p = *ctx.params;
    const double octaves = cutoffOctaves + ctx.log2SynthCutoff + (noteB - 60) * p.bKey / 12.0
                           + e * p.bEnv * 6.0 + p.bVel * 2.0 * (velocity - 0.7);
    if (octaves == synthOctaves && ctx.synthDamping == synthDampingSet && ctx.synthResonance == synthResonanceSet)
        return;
    synthOctaves = octaves;
    synthDampingSet = ctx.synthDamping;
    synthResonanceSet = ctx.synthResonance;
    const double fc = limitCutoff(std::exp2(octaves), sampleRate);
    synthG = (float) std::tan(kPi * fc / sampleRate);
    synthCoefs.set(synthG, ctx.synthDamping);
    synthLadderCoefs.set(synthG, ctx.synthResonance);
}

float Voice::synthFilter(float x, int channel, const Params& p) noexcept
{
    if (p.bSlope)
        return synthLadderState[channel].process(x, synthLadderCoefs);
    return synthSvfState[channel].process(x, synthCoefs).low;
}

void Voice::updateMainCoefs(const FrameContext& ctx, float cutoffOctaves, float e) noexcept
{
    const Params& p = *ctx.params;
    const double octaves = cutoffOctaves + ctx.log2Cutoff + (note - 60) * p.fKey / 12.0 + e * p.fEnv * 6.0
                           + p.fVel * 2.0 * (velocity - 0.7);
    hpCoefs = ctx.hpCoefs;
    hpBypass = ctx.hpBypass;
    if (octaves == mainOctaves && p.fType == mainType && p.reso == mainReso)
        return; // same cutoff as last time: the coefficients stand
    mainOctaves = octaves;
    mainType = p.fType;
    mainReso = p.reso;
    const double fc = limitCutoff(std::exp2(octaves), sampleRate);
    lpG = (float) std::tan(kPi * fc / sampleRate);
    lpBypass = fc >= 0.44 * sampleRate && p.fType == 0 && p.reso <= 0.02f;
    lpCoefs.set(lpG, ctx.mainDamping);
    secondCoefs.set(lpG, kSqrt2);
    ladderCoefs.set(lpG, ctx.ladderResonance);
}

inline void Voice::mainFilters(float& l, float& r, const FinishShape& shape) noexcept
{
    if (!hpBypass)
    {
        l = hpState[0].process(l, hpCoefs).high;
        r = hpState[1].process(r, hpCoefs).high;
    }
    if (lpBypass)
        return;
    if (shape.model == 1 && shape.type == 0)
    {
        if (shape.slope == 1)
        {
            l = ladderState[0].process(l, ladderCoefs);
            r = ladderState[1].process(r, ladderCoefs);
        }
        else
        {
            l = std::tanh(1.2f * svfState[0][0].process(l, lpCoefs).low) / 1.2f;
            r = std::tanh(1.2f * svfState[0][1].process(r, lpCoefs).low) / 1.2f;
        }
        return;
    }
    const SvfOut ol = svfState[0][0].process(l, lpCoefs);
    const SvfOut orr = svfState[0][1].process(r, lpCoefs);
    if (shape.type == 1)
    {
        l = ol.band * lpCoefs.k;
        r = orr.band * lpCoefs.k;
    }
    else if (shape.type == 2)
    {
        l = ol.high;
        r = orr.high;
    }
    else
    {
        l = ol.low;
        r = orr.low;
    }
    if (shape.slope == 1)
    {
        const SvfOut sl = svfState[1][0].process(l, secondCoefs);
        const SvfOut sr = svfState[1][1].process(r, secondCoefs);
        l = shape.type == 2 ? sl.high : sl.low;
        r = shape.type == 2 ? sr.high : sr.low;
    }
}

// Both slots' ends as of the frame just read: done flags rather than the readers themselves, so
// that a stretch can read ahead of the rest of the chain.
inline void Voice::checkEndOfSample(bool doneA, bool doneB) noexcept
{
    const bool endedA = !playA || doneA;
    const bool endedB = !(playB && !muteB) || doneB;
    const bool leadingEnded = playA ? endedA : endedB;
    if ((oneShot && leadingEnded) || (endedA && endedB))
    {
        finished = true;
        fading = true;
    }
}

inline bool Voice::morphs() const noexcept { return !givenSample && !muteB && playA; }

inline void Voice::controlPitch(const FrameMod& mod, FrameControl& c) noexcept
{
    double offset = mod.pitchOffset;
    bool ownPitch = false;
    if (glideLeft > 0)
    {
        const double t = (double) glideLeft / (double) glideLen;
        offset += glide * t * t;
        --glideLeft;
        ownPitch = true;
    }
    const double drift = (wowA != 0.0f || wowB != 0.0f) ? driftValue() : 0.0;
    c.ratioA = (wowA == 0.0f && !ownPitch) ? mod.pitchRatio : fastExp2((wowA * drift + offset) / 12.0);
    c.ratioB = (wowB == 0.0f && !ownPitch) ? mod.pitchRatio : fastExp2((wowB * drift * 1.1 + offset) / 12.0);
}

inline void Voice::fixedWeights(FrameControl& c) const noexcept
{
    const bool onlyB = !givenSample && !muteB && !playA;
    c.weightA = onlyB ? 0.0f : 1.0f;
    c.weightB = onlyB ? 1.0f : 0.0f;
}

inline FrameControl Voice::control(const FrameMod& mod) noexcept
{
    stepMorphGlide();

    FrameControl c;
    if (morphs())
    {
        const float m = clamp01(morphNow + mod.morphOffset);
        if (m != morphWeightsAt)
        {
            morphWeightsAt = m;
            quarterCosSinF(m, morphCos, morphSin);
        }
        c.weightA = morphCos;
        c.weightB = morphSin;
    }
    else
        fixedWeights(c);
    controlPitch(mod, c);
    return c;
}

// The control of a stretch: as control() frame by frame, but the morph weights of a gliding
// morph, which change every frame, in a loop of their own that the compiler can vectorise.
void Voice::controlPass(const FrameMod* mod, PassFrames& pass, int m) noexcept
{
    pitchPass(mod, pass, m);
    float* wa = pass.weight[0];
    float* wb = pass.weight[1];
    if (!morphs())
    {
        float at[kPassFrames];
        morphPositions(mod, at, m); // nothing reads them, but the glide moves on
        FrameControl fixed;
        fixedWeights(fixed);
        for (int k = 0; k < m; ++k)
        {
            wa[k] = fixed.weightA;
            wb[k] = fixed.weightB;
        }
    }
    else
        morphPass(mod, wa, wb, m);
}

// The morph positions of a stretch. A glide's frames are independent of one another (the k-th
// is the glide position plus k), so they run as one loop the compiler can vectorise, with the
// very operations stepMorphGlide performs frame by frame. The waveform swaps stepMorphGlide may
// do on the way never happen in a voice that runs in passes.
inline void Voice::morphPositions(const FrameMod* mod, float* at, int m) noexcept
{
    const int32_t gliding = std::clamp(morphGlideLen - morphGlidePos, 0, m);
    if (gliding > 0)
    {
        const float from = morphFrom, span = morphTo - morphFrom;
        for (int k = 0; k < gliding; ++k)
            at[k] = from + morphGlideShare(morphGlidePos + k) * span;
        const float last = morphGlideShare(morphGlidePos + gliding - 1);
        morphNow = at[gliding - 1];
        waveNow = waveFrom + last * (waveTo - waveFrom);
        morphGlidePos += gliding;
    }
    for (int k = gliding; k < m; ++k)
        at[k] = morphNow;
    for (int k = 0; k < m; ++k)
        at[k] = clamp01(at[k] + mod[k].morphOffset);
}

inline void Voice::morphPass(const FrameMod* mod, float* wa, float* wb, int m) noexcept
{
    float at[kPassFrames];
    morphPositions(mod, at, m);
    bool moves = false;
    for (int k = 0; k < m; ++k)
        moves |= at[k] != morphWeightsAt;
    if (!moves)
    {
        for (int k = 0; k < m; ++k)
        {
            wa[k] = morphCos;
            wb[k] = morphSin;
        }
        return;
    }
    for (int k = 0; k < m; ++k)
        quarterCosSinF(at[k], wa[k], wb[k]);
    morphWeightsAt = at[m - 1];
    morphCos = wa[m - 1];
    morphSin = wb[m - 1];
}

// Pitch and morph are separate states, so each runs as its own loop; without glide or wow
// both slots simply follow the block's pitch.
inline void Voice::pitchPass(const FrameMod* mod, PassFrames& pass, int m) noexcept
{
    if (glideLeft <= 0 && wowA == 0.0f && wowB == 0.0f)
    {
        for (int k = 0; k < m; ++k)
            pass.ratio[0][k] = pass.ratio[1][k] = mod[k].pitchRatio;
        return;
    }
    for (int k = 0; k < m; ++k)
    {
        FrameControl c;
        controlPitch(mod[k], c);
        pass.ratio[0][k] = c.ratioA;
        pass.ratio[1][k] = c.ratioB;
    }
}

inline bool Voice::readsA(const FrameControl& c) const noexcept { return SlotReader::readsAt(playA, c.weightA); }

inline bool Voice::readsB(const FrameControl& c) const noexcept
{
    return SlotReader::readsAt(readerB.sample != nullptr, c.weightB);
}

// One slot's frame through tick: slot 0 is A, 1 is B.
inline void Voice::readSlot(int slot, const FrameControl& c, const FrameContext& ctx, const FrameMod& mod, float& left,
                            float& right, bool& done) noexcept
{
    SlotReader& reader = slot == 0 ? readerA : readerB;
    const float weight = slot == 0 ? c.weightA : c.weightB;
    // Each channel through its own local: a pair of narrow stores read back as one wide load
    // would stall the chain.
    float l = 0.0f, r = 0.0f;
    if (slot == 0 ? readsA(c) : readsB(c))
    {
        reader.tick(l, r, slot == 0 ? c.ratioA : c.ratioB, *ctx.params, mod.tempo, rng, mod.grainOffset,
                    ctx.grainDivFrames, granular ? 1.0f : ctx.params->grain);
        l *= weight;
        r *= weight;
    }
    left = l;
    right = r;
    done = reader.isDone();
}

FinishShape Voice::finishShape(const FrameContext& ctx) const noexcept
{
    const Params& p = *ctx.params;
    FinishShape shape;
    shape.synth = !givenSample && !muteB && p.srcB != srcOwnMap && synthHearsB();
    shape.tone = toneOn;
    shape.filter = p.fOn;
    shape.model = p.fModel;
    shape.type = p.fType;
    shape.slope = p.fSlope;
    return shape;
}

// Everything after the readers: synth filter, tone, main filters, envelopes, gate, end of
// sample, fade, reverse swell, gain and pan.
inline void Voice::finishFrame(const FrameContext& ctx, const FrameMod& mod, const SlotFrame& in,
                               const FinishShape& shape, float& outL, float& outR) noexcept
{
    outL = outR = 0.0f;
    const Params& p = *ctx.params;
    float bL = in.bL, bR = in.bR;

    const float e = filterEnv.advance(filterFrames);

    if (shape.synth)
    {
        if (synthCountdown == 0)
        {
            updateSynthCoefs(ctx, mod.cutoffOctaves, e);
            synthCountdown = 7;
        }
        else
            --synthCountdown;
        bL = synthFilter(bL, 0, p);
        bR = synthFilter(bR, 1, p);
    }

    // Each reader at its slot's present level: a held note follows its lane's mute and gain.
    const float gA = mod.slotLevel[levelOfA], gB = mod.slotLevel[levelOfB];
    float l = in.aL * gA + bL * gB, r = in.aR * gA + bR * gB;

    if (shape.tone)
    {
        l = onePole(onePole(l, toneState[0], toneCoef), toneState[1], toneCoef);
        r = onePole(onePole(r, toneState[2], toneCoef), toneState[3], toneCoef);
        if (feltPos < feltLen)
        {
            const float s = smoothstep((float) feltPos / (float) feltLen);
            l *= s;
            r *= s;
            ++feltPos;
        }
    }

    if (shape.filter)
    {
        if (filterCountdown == 0)
        {
            // The cutoff moves only with the LFO, the filter envelope's share and the block's
            // settings: while none of them moves, the coefficients stand without a look.
            const float envelopeShare = e * p.fEnv;
            if (!(mod.cutoffOctaves == mainInputs.cutoffOctaves && envelopeShare == mainInputs.envelopeShare
                  && ctx.serial == mainInputs.block))
            {
                updateMainCoefs(ctx, mod.cutoffOctaves, e);
                mainInputs = { mod.cutoffOctaves, envelopeShare, ctx.serial };
            }
            filterCountdown = 3;
        }
        else
            --filterCountdown;
        mainFilters(l, r, shape);
    }

    float amp = ampEnv.advance(ampFrames) * velGain;
    if (!isActive())
    {
        level = 0.0f;
        return;
    }

    if (gateLeft >= 0 && gateLeft-- <= 1)
    {
        if (reverse)
            fading = true;
        else if (!released)
            release();
    }

    if (!reverse && !finished)
        checkEndOfSample(in.doneA, in.doneB);

    if (fading)
    {
        fadeLevel -= (float) (1.0 / (0.004 * sampleRate));
        if (fadeLevel <= 0.0f)
        {
            ampEnv.stage = Envelope::idle;
            ampEnv.level = 0.0f;
            level = 0.0f;
            return;
        }
        amp *= fadeLevel;
    }

    if (reverse && curve > 0.01f && gateLen >= 1)
        amp *= std::pow(clamp01(1.0f - (float) gateLeft / (float) gateLen), 2.5f * curve);

    amp *= gain;
    level = amp;

    outL = l * amp * panL * mod.panLeft;
    outR = r * amp * panR * mod.panRight;
    if (!isFiniteSum(outL, outR))
    {
        resetFilterStates();
        outL = outR = 0.0f;
    }
}

void Voice::renderFrame(const FrameContext& ctx, const FrameMod& mod, float& outL, float& outR) noexcept
{
    const FrameControl c = control(mod);
    SlotFrame o;
    readSlot(0, c, ctx, mod, o.aL, o.aR, o.doneA);
    readSlot(1, c, ctx, mod, o.bL, o.bR, o.doneB);
    finishFrame(ctx, mod, o, finishShape(ctx), outL, outR);
}

// A reader's pass over a stretch; Classico without grains, the common case, in a tight loop of its own.
inline void Voice::readPass(int slot, const FrameContext& ctx, const FrameMod* mod, PassFrames& pass, int m) noexcept
{
    SlotReader& reader = slot == 0 ? readerA : readerB;
    float* left = pass.left[slot];
    float* right = pass.right[slot];
    if (reader.sample == nullptr) // a slot without a sample gives silence and has always ended
    {
        std::fill(left, left + m, 0.0f);
        std::fill(right, right + m, 0.0f);
        std::fill(pass.done[slot], pass.done[slot] + m, true);
        return;
    }
    if (!reader.readsPlainly(granular ? 1.0f : ctx.params->grain))
    {
        for (int k = 0; k < m; ++k)
        {
            const FrameControl c { pass.weight[0][k], pass.weight[1][k], pass.ratio[0][k], pass.ratio[1][k] };
            readSlot(slot, c, ctx, mod[k], left[k], right[k], pass.done[slot][k]);
        }
        return;
    }
    const bool plays = slot == 0 ? playA : true; // slot B plays whenever it has a sample
    reader.plainRun(plays, pass.ratio[slot], pass.weight[slot], m, left, right, pass.done[slot]);
}

// Slot B's synth filter only ever hears silence when B has no sample and no waveform can come
// in later: from its cleared state it would stay exactly at zero, so it is left out.
inline bool Voice::synthHearsB() const noexcept
{
    return readerB.sample != nullptr || swapsWaveforms();
}

// Whether the chain may run in passes over a stretch (all frames' pitch and morph, then each
// reader, then the rest) and give what frame by frame gives. It may not when both readers draw
// from the voice's random numbers (their draws would no longer interleave frame by frame) or
// when the morph glide swaps slot B's waveforms while it runs.
bool Voice::runsInPasses(const FrameContext& ctx) const noexcept
{
    if (swapsWaveforms())
        return false;
    const float grainMix = granular ? 1.0f : ctx.params->grain;
    auto draws = [grainMix](const SlotReader& r) {
        return r.sample != nullptr && (r.mode != mode::classico || grainMix > 0.0f);
    };
    return !(playA && draws(readerA) && draws(readerB));
}

// The rest of the chain over a pass from frame `from`. The shape is the same for every frame of
// it; handed a constant, the frame's branches on it fold away.
inline bool Voice::finishPass(const FrameContext& ctx, const FrameMod* mod, const PassFrames& pass,
                              const FinishShape& shape, int from, int m, float* mixL, float* mixR) noexcept
{
    for (int k = from; k < m; ++k)
    {
        const SlotFrame in { pass.left[0][k], pass.right[0][k], pass.left[1][k],
                             pass.right[1][k], pass.done[0][k], pass.done[1][k] };
        float l = 0.0f, r = 0.0f;
        finishFrame(ctx, mod[k], in, shape, l, r);
        mixL[k] += l;
        mixR[k] += r;
        if (!isActive())
            return false;
    }
    return true;
}

void Voice::readAhead(const FrameContext& ctx, const FrameMod* mod, PassFrames& pass, int m) noexcept
{
    controlPass(mod, pass, m);
    readPass(0, ctx, mod, pass, m);
    readPass(1, ctx, mod, pass, m);
}

// The control pass may have run past the end; a new note starts its pitch, drift and morph
// afresh (a glide it takes over runs from its own morph to the same).
bool Voice::finishFrom(const FrameContext& ctx, const FrameMod* mod, const PassFrames& pass, int from, int m,
                       float* mixL, float* mixR) noexcept
{
    const FinishShape shape = finishShape(ctx);
    return shape == kPlainShape ? finishPass(ctx, mod, pass, kPlainShape, from, m, mixL, mixR)
                                : finishPass(ctx, mod, pass, shape, from, m, mixL, mixR);
}

bool Voice::renderFrames(const FrameContext& ctx, const FrameMod* mods, int n, float* mixL, float* mixR) noexcept
{
    for (int f = 0; f < n; ++f)
    {
        float l = 0.0f, r = 0.0f;
        renderFrame(ctx, mods[f], l, r);
        mixL[f] += l;
        mixR[f] += r;
        if (!isActive())
            return false;
    }
    return true;
}

bool Voice::renderStretch(const FrameContext& ctx, const FrameMod* mods, int n, float* mixL, float* mixR) noexcept
{
    if (!runsInPasses(ctx))
        return renderFrames(ctx, mods, n, mixL, mixR);
    PassFrames pass;
    for (int done = 0; done < n; done += kPassFrames)
    {
        const int m = std::min(kPassFrames, n - done);
        readAhead(ctx, mods + done, pass, m);
        if (!finishFrom(ctx, mods + done, pass, 0, m, mixL + done, mixR + done))
            return false;
    }
    return true;
}

void Voice::resetFilterStates() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        hpState[c] = {};
        svfState[0][c] = svfState[1][c] = {};
        ladderState[c] = {};
        synthSvfState[c] = {};
        synthLadderState[c] = {};
    }
    for (float& s : toneState)
        s = 0.0f;
}
} // namespace sg
