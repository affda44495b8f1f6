/*
 * Renders a single note one stereo frame at a time, with the sums kept in double and coefficients
 * worked out directly from their formulas. The constructor fixes what a note decides once:
 * samples, rates, gains, gate length, and the order in which random numbers are drawn. After that
 * a caller takes a Mod from clockFrame() and hands it to frame(), once per output frame, because
 * the beat and the morph target move only in the former while the morph position, envelopes,
 * filters and fades move only in the latter. Envelope, Svf and Ladder are small state holders that
 * the voice steps itself.
 */
#pragma once
// A slow, plain voice in double precision, written from the voice rules alone: the start of a
// note (sample choice, rates, gains, envelopes, glide, drift, tone filter) and its chain frame
// by frame (morph, readers, synth filter, felt, main filters, envelopes, gate, fades, swell,
// pan). It also runs the few clock duties the voice meets: the beat, the morph steps and the
// deterministic LFO shapes. Maps hold one sample each, so a pick is that sample.
#include "ReferenceReader.h"

#include "engine/Library.h"
#include "engine/Voice.h"

#include <cassert>

namespace reference
{
// The envelope record keeps its level and steps in float, as the voice stores them: where a
// stage ends depends on that rounding, and at the shortest times one frame is audible.
struct Envelope
{
    // Stages run 0 idle, 1 attack, 2 decay, 3 sustain, 4 release. Only a release can lead back to
    // 0, so a note with zero sustain stays in stage 3, silent but not idle.
    int stage = 0;
    float level = 0.0f, sustain = 0.0f, attackStep = 0.0f, decayCoef = 0.0f, releaseCoef = 0.0f;

    // Times are in seconds and must be above zero, since each one divides; the voice clamps them
    // before calling. A 0.0005 s attack at 48000 Hz gives a step of 1/24.
    void start(double attack, double decay, double sustainLevel, double release, double sr)
    {
        sustain = (float) sustainLevel;
        attackStep = (float) (1.0 / (attack * sr));
        // exp(-4.6) is about 0.01, so the stated time is how long the level takes to cover 99 % of
        // the distance to its target.
        decayCoef = (float) (1.0 - std::exp(-4.6 / (decay * sr)));
        releaseCoef = (float) (1.0 - std::exp(-4.6 / (release * sr)));
        stage = 1;
    }

    void advance()
    {
        switch (stage)
        {
            case 1:
                level = (float) ((double) level + attackStep);
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = 2;
                }
                break;
            case 2:
                level = (float) (level + ((double) sustain - level) * decayCoef);
                // An exponential approach never lands exactly, so the stage ends within 1e-4 of
                // the sustain and the next frame snaps onto it.
                if (std::abs((double) level - sustain) < 1e-4)
                    stage = 3;
                break;
            case 3: level = sustain; break;
            case 4:
                level = (float) (level - (double) level * releaseCoef);
                // From full level this threshold is reached after about 2.5 times the release
                // time, since ln(100000) / 4.6 is 2.5. The voice goes idle on that frame, not when
                // the nominal time is over.
                if (level < 1e-5f)
                {
                    level = 0.0f;
                    stage = 0;
                }
                break;
            default: break;
        }
    }

    // The release starts from whatever level has been reached, even in mid-attack. An idle
    // envelope stays idle, so a late release cannot restart it.
    void release()
    {
        if (stage != 0)
            stage = 4;
    }
};

// Trapezoidal state-variable filter for one channel.
struct Svf
{
    // Integrator memories, carried from frame to frame. Each channel needs its own instance, and
    // run() must be called once per frame.
    double s1 = 0.0, s2 = 0.0;
    struct Out
    {
        double low, band, high;
    };
    // g is tan(pi * fc / sr) and k is the damping, where 2 means no resonance and values near 0
    // ring strongly. The three outputs come from the same solved step, so low + k * band + high
    // equals the input.
    Out run(double x, double g, double k)
    {
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double w = x - s2;
        const double band = a1 * s1 + a2 * w;
        const double low = s2 + a2 * s1 + a3 * w;
        s1 = 2.0 * band - s1;
        s2 = 2.0 * low - s2;
        return { low, band, x - k * band - low };
    }
};

// Four-pole ladder on the same warped gain, one channel.
struct Ladder
{
    double s[4] = { 0, 0, 0, 0 };
    double run(double x, double g, double k)
    {
        const double G = g / (1.0 + g);
        // S is the part of the fourth stage's output that comes from stored state alone. With it
        // the feedback loop can be solved in closed form on the next line, with neither a
        // one-frame delay nor iteration.
        const double S = (G * G * G * s[0] + G * G * s[1] + G * s[2] + s[3]) / (1.0 + g);
        double in = (x - k * S) / (1.0 + k * G * G * G * G);
        for (double& state : s)
        {
            const double e = (in - state) * G;
            const double y = e + state;
            state = y + e;
            in = y;
        }
        // Feedback lowers the gain at low frequencies to 1 / (1 + k), and this factor gives part
        // of it back: at k = 3.6 the result is 2.8 / 4.6, about 0.61, instead of 0.22.
        return in * (1.0 + 0.5 * k);
    }
};

struct Voice
{
    // What the voice's frame sees from the block: offsets of LFO 1 and pitch bend, LFO 2, the beat.
    struct Mod
    {
        // Cutoff is in octaves and pitch in semitones; morph is added to the 0 to 1 morph
        // position.
        double cutoffOctaves = 0.0, morphOffset = 0.0, pitchOffset = 0.0, grainOffset = 0.0, panOffset = 0.0;
        Tempo tempo;
    };

    // Held by reference, so the parameters must outlive the voice, and those read in frame() or
    // clockFrame() take effect while the note sounds. The start request below is a copy.
    const sg::Params& p;
    double sr;
    Draws rng;
    sg::VoiceStart vs;
    // released latches the first key-up or gate end so the envelopes are released once; finished
    // latches the end of the material, which starts the short fade.
    bool playA = false, playB = false, muteB = false, oneShot = false, finished = false, released = false;
    bool fading = false, synthOn = false, toneOn = false, active = true;
    double fadeLevel = 1.0;
    Reader a, b;
    int noteB = 60;
    double panL = 0, panR = 0, velGain = 1, toneCoef = 0, toneState[4] = { 0, 0, 0, 0 };
    // Length and position, in frames, of the fade-in that goes with the felt tone. A length of 0
    // leaves the onset alone.
    int feltLen = 0, feltPos = 0;
    double morphNow = 0, morphFrom = 0, morphTo = 0;
    int morphGlideLen = 0, morphGlidePos = 0;
    double drift[3] = { 0, 0, 0 };
    double glide = 0;
    int glideLeft = 0, glideLen = 0;
    // Frames until the gate closes, with -1 for no gate. gateLen is set for reversed notes only
    // and is the span of their swell.
    int64_t gateLeft = -1, gateLen = 0;
    Envelope amp, filter;
    int filterCountdown = 0, synthCountdown = 0;
    double lpG = 0, hpG = 0, synthG = 0;
    bool lpBypass = false, hpBypass = false;
    Svf hp[2], main1[2], main2[2], synthSvf[2];
    Ladder ladder[2], synthLadder[2];

    // Clock state: the beat and the morph division's last step.
    double beat = 0.0;
    // Starts at a value no real step can have, so the first clockFrame() always opens a morph
    // step.
    int64_t lastMorphStep = std::numeric_limits<int64_t>::min();

    Voice(const sg::VoiceStart& request, const sg::Library& lib, const sg::Sources& src, const sg::Params& params,
          double rate)
        : p(params), sr(rate), vs(request)
    {
        // The generator never starts from zero. From here on the order of draws is part of the
        // result: sample choice for A, then for B, then the setup of both readers, then the three
        // drift phases. Moving one shifts the numbers that all later steps receive.
        const uint32_t seeded = request.seed * 0x9E3779B1u + 12345u;
        rng.x = seeded == 0 ? 1u : seeded;
        const int midiVel = std::clamp((int) std::lround(vs.velocity * 127.0), 1, 127);
        (void) midiVel; // one sample per map: the velocity cannot change the choice
        // A sample given in the request takes over side A whatever the slot switch says, and
        // silences side B.
        playA = vs.sample != nullptr || p.slotA.On;
        playB = p.slotB.On && vs.sample == nullptr;

        const sg::Sample* sa = vs.sample;
        const sg::OverrideSet* ovA = nullptr;
        bool tuneA = false;
        if (sa == nullptr)
        {
            const sg::KeyMap* map = &lib.piano;
            ovA = src.ovLibrary;
            tuneA = p.tuned;
            // The own map of side A is used only when it holds something; otherwise the choice
            // stays with the piano map. Tuning is then always applied, whereas the piano map
            // follows the tuned parameter.
            if (p.srcA == 1 && src.mapA != nullptr && !src.mapA->samples.empty())
            {
                map = src.mapA;
                ovA = src.ovA;
                tuneA = true;
            }
            sa = choose(*map, p.slotA, true);
        }
        a.sample = sa;

        noteB = vs.note + 12 * p.octB;
        muteB = p.srcB < 0 || !playB;
        const sg::Sample* sb = nullptr;
        const sg::OverrideSet* ovB = nullptr;
        bool tuneB = false;
        if (p.srcB >= 0 && playB)
        {
            // If neither branch matches, or the own map is empty, side B keeps a null sample and
            // counts as already ended.
            if (p.srcB == 1)
                sb = choose(lib.sub, p.slotB, false);
            else if (p.srcB == sg::srcOwnMap && src.mapB != nullptr && !src.mapB->samples.empty())
            {
                sb = choose(*src.mapB, p.slotB, true);
                ovB = src.ovB;
                tuneB = true;
            }
        }
        b.sample = sb;
        if (sa != nullptr)
            place(a, *sa, vs.note, vs.sample != nullptr ? sg::SlotP {} : p.slotA, tuneA, ovA, p.pianoLvl,
                  vs.sample != nullptr);
        if (sb != nullptr)
            place(b, *sb, noteB, p.slotB, tuneB, ovB, std::pow(10.0, p.bLevel / 20.0), false);
        a.noteOffset = vs.note - 60;
        b.noteOffset = noteB - 60;

        // Working copies, so that forcing the granular mode below leaves the shared parameters
        // untouched. A given sample gets default slot settings.
        sg::SlotP slotA = vs.sample != nullptr ? sg::SlotP {} : p.slotA, slotB = p.slotB;
        if (vs.granular)
            slotA.Mode = slotB.Mode = 2;
        gateLeft = vs.duration > 0.0 ? (int64_t) (sr * vs.duration) : -1;
        if (vs.reverse && sa != nullptr)
        {
            a.setupReverse(vs.reverseLength, sr);
            // Needs a.rate, so place() has to run first. The start offset is counted in sample
            // frames, and dividing by the rate turns it into output frames.
            gateLeft = gateLen = (int64_t) (vs.reverseLength * sr + sa->startOffset / a.rate);
        }
        else
            a.setup(slotA, sr, rng);
        b.setup(slotB, sr, rng);

        // The loop setting of the leading side decides: A if it plays, otherwise B. Reversed,
        // generated and given-sample notes are never one-shots.
        oneShot = !vs.reverse && !vs.generated && vs.sample == nullptr
                  && (playA ? p.slotA.Loop : p.slotB.Loop) == 1;
        drift[0] = rng.rand();
        drift[1] = rng.rand();
        drift[2] = rng.rand();
        glide = vs.glide;
        glideLeft = glideLen = glide != 0.0 ? std::max((int) (p.pgTime * sr), 1) : 0;

        // The lower bounds keep the envelope steps finite. A reversed note uses at most half its
        // length as attack, so a 0.03 s one gets 0.015 s instead of 0.02 s.
        const double attack = vs.reverse ? std::min(0.5 * vs.reverseLength, 0.02) : std::max((double) p.aA, 0.0005);
        amp.start(attack, std::max((double) p.aD, 0.001), p.aS, std::max((double) p.aR, 0.002), sr);
        filter.start(std::max((double) p.fA, 0.0005), std::max((double) p.fD, 0.001), p.fS,
                     std::max((double) p.fR, 0.002), sr);
        // velAmp blends between a fixed gain of 1 and the velocity curve, and felt flattens that
        // curve. With velAmp 1 and velocity 0.5, the gain is about 0.33 at felt 0 and about 0.54
        // at felt 1.
        velGain = (1.0 - p.velAmp) + p.velAmp * std::pow((double) vs.velocity, 1.6 * (1.0 - 0.45 * p.felt));
        startTone(vs.sample == nullptr && p.srcA == 0);

        morphNow = morphFrom = morphTo = std::clamp((double) vs.morph, 0.0, 1.0);
        // Equal-power law, 0.707 on each side at the centre. frame() multiplies by the square root
        // of 2, so a centred note passes at unity.
        panL = std::cos((vs.pan + 1.0) * kPi / 4.0);
        panR = std::sin((vs.pan + 1.0) * kPi / 4.0);
        synthOn = vs.sample == nullptr && !muteB && p.srcB != sg::srcOwnMap;
    }

    const sg::Sample* choose(const sg::KeyMap& map, const sg::SlotP& slot, bool draws)
    {
        if (map.samples.empty())
            return nullptr;
        assert(map.samples.size() == 1);
        // The number is thrown away, but drawing it keeps the random sequence in step for
        // everything after the choice. An empty map returns earlier and draws nothing.
        if (!slot.Single && draws)
            rng.raw();
        return map.samples[0].get();
    }

    // Sets how fast a reader moves through its sample and how loud it is. level is a linear gain,
    // so decibel settings are converted by the caller.
    void place(Reader& r, const sg::Sample& s, int note, const sg::SlotP& slot, bool tune, const sg::OverrideSet* ov,
               double level, bool given)
    {
        const bool hasOv = ov != nullptr && s.index >= 0 && s.index < sg::kOverrideSlots;
        r.baseRate = s.sampleRate / sr;
        if (given)
            r.rate = r.baseRate;
        else
        {
            // Sum in semitones; cents are divided by 100. A sample at note 60 that is 20 cents
            // sharp, played at note 72 with key tracking and tuning, gives 12 - 0.2 = 11.8, a
            // ratio of about 1.98.
            const double semis = slot.Vari + (slot.Key ? note - s.note : 0) - (tune ? s.cents / 100.0 : 0.0)
                                 + (hasOv ? (*ov)[1][s.index].load() / 100.0 : 0.0);
            r.rate = std::pow(2.0, semis / 12.0) * r.baseRate;
        }
        double g = level * (hasOv ? std::pow(10.0, (*ov)[0][s.index].load() / 20.0) : 1.0);
        // Brings the peak to 0.891, about -1 dB. The cap stops near-silent samples from being
        // blown up: a peak of 0.01 would ask for 89 and gets 40.
        if (slot.Norm && !given && s.peak > 1e-5f)
            g *= std::min(0.891 / s.peak, 40.0);
        r.gain = g;
    }

    // A tone frequency in the request wins over felt and brings no onset fade, because feltLen is
    // set only in the felt branch.
    void startTone(bool pianoSource)
    {
        toneOn = p.felt > 0.01f && pianoSource;
        if (vs.tone > 0.0f)
        {
            toneOn = true;
            toneCoef = std::exp(-2.0 * kPi * std::min(0.45 * sr, (double) vs.tone) / sr);
        }
        else if (toneOn)
        {
            const double v = vs.velocity;
            // Interpolates on a logarithmic scale from 12000 Hz at no felt down to a
            // velocity-dependent frequency at full felt. At felt 1, velocity 1 and note 60 that is
            // 2000 + 250 = 2250 Hz; the last factor adds an octave for every 30 notes upwards.
            const double fc = std::exp(std::pow((double) p.felt, 0.7) * (std::log(std::pow(v, 1.5) * 2000.0 + 250.0)
                                                                         - std::log(12000.0))
                                       + std::log(12000.0))
                              * std::pow(2.0, (vs.note - 60) / 30.0);
            toneCoef = std::exp(-2.0 * kPi * (fc < 200.0 ? 200.0 : std::min(0.45 * sr, fc)) / sr);
            feltLen = vs.reverse ? 0 : (int) (p.felt * 0.014 * sr);
        }
    }

    static double smoothstep(double t) { return t * t * (3.0 - 2.0 * t); }

    // The phase comes straight from the beat, so the shapes stay locked to the clock and hold no
    // state. Shape 1 starts at -1 and peaks at mid-cycle; shape 2 falls from 1 towards -1.
    static double lfoValue(double beatNow, int division, int shape)
    {
        const double x = beatNow / divisionBeats(division);
        const double ph = x - std::floor(x);
        switch (shape)
        {
            case 0: return std::sin(2.0 * kPi * ph);
            case 1: return ph < 0.5 ? 4.0 * ph - 1.0 : 3.0 - 4.0 * ph;
            case 2: return 1.0 - 2.0 * ph;
            default: assert(false && "random shapes are not modelled"); return 0.0;
        }
    }

    // The block's modulation at the current beat, then the clock moves one frame on.
    Mod clockFrame()
    {
        const double m = divisionBeats(p.morphDiv);
        // The beat is a running sum of small steps and may land a hair below a whole division. The
        // 1e-9 keeps such a boundary from being seen one frame late.
        const auto k = (int64_t) std::floor(beat / m + 1e-9);
        if (k != lastMorphStep)
        {
            lastMorphStep = k;
            // The new glide starts from where the morph stands now, so a step that arrives before
            // the last glide is over causes no jump.
            morphFrom = morphNow;
            morphTo = std::clamp((double) p.morph, 0.0, 1.0);
            const double bpm = 120.0;
            // Division length in frames times the glide share, at least 1 because frame() divides
            // by it. A one-beat division with share 0.5 at 48000 Hz gives 12000 frames.
            morphGlideLen = std::max(1, (int) std::max(1.0, p.morphGlide * m * 60.0 / bpm * sr));
            morphGlidePos = 0;
        }
        Mod mod;
        const bool l1 = p.l1Cut != 0.0f || p.l1Morph != 0.0f || p.l1Pitch != 0.0f;
        const double lfo1 = l1 ? lfoValue(beat, p.l1Div, p.l1Shape) : 0.0;
        const double lfo2 = p.l2Pan != 0.0f || p.l2Grain != 0.0f ? lfoValue(beat, p.l2Div, p.l2Shape) : 0.0;
        mod.cutoffOctaves = lfo1 * p.l1Cut * 4.0;
        mod.morphOffset = lfo1 * p.l1Morph * 0.5;
        mod.pitchOffset = lfo1 * p.l1Pitch;
        mod.grainOffset = lfo2 * p.l2Grain;
        mod.panOffset = lfo2 * p.l2Pan;
        mod.tempo = { beat, sr * 60.0 / 120.0 };
        // At the fixed 120 beats per minute one beat lasts sr / 2 frames. The Mod above already
        // holds the beat before this move.
        beat += 120.0 / (60.0 * sr);
        return mod;
    }

    // A one-shot ignores the key-up and plays to its end, though a closing gate can still release
    // it in frame().
    void releaseKey()
    {
        if (active && !released && !oneShot)
        {
            released = true;
            amp.release();
            filter.release();
        }
    }

    // Every influence is added in octaves before the power is taken. Base 1000 Hz, note 72 with
    // full tracking (+1) and envelope 1 at depth 0.5 (+3) give 16000 Hz at velocity 0.7, where the
    // velocity term is zero. The 0.45 * sr ceiling keeps the tangent in the callers finite.
    double cutoff(double base, int note, double keyTrack, double env, double envDepth, double vel, double octaves) const
    {
        const double fc = std::pow(2.0, octaves + std::log2(std::max(base, 20.0)) + (note - 60) * keyTrack / 12.0
                                            + env * envDepth * 6.0 + vel * 2.0 * (vs.velocity - 0.7));
        return fc < 20.0 ? 20.0 : std::min(fc, 0.45 * sr);
    }

    Frame synthFilter(Frame x, double env, const Mod& mod)
    {
        // Coefficients are renewed on the first frame and every eighth one after it, so envelope
        // and LFO move this cutoff in small steps.
        if (synthCountdown-- == 0)
        {
            synthCountdown = 7;
            synthG = std::tan(kPi * cutoff(p.bCut, noteB, p.bKey, env, p.bEnv, p.bVel, mod.cutoffOctaves) / sr);
        }
        if (p.bSlope)
        {
            // Feedback stops at 3.6, below the value of 4 at which a four-pole ladder oscillates
            // by itself.
            const double k = p.bReso < 0.0f ? 0.0 : 3.6 * std::min((double) p.bReso, 1.0);
            return { synthLadder[0].run(x.left, synthG, k), synthLadder[1].run(x.right, synthG, k) };
        }
        const double k = p.bReso < 0.0f ? 2.0 : 2.0 - 1.9 * std::min((double) p.bReso, 1.0);
        return { synthSvf[0].run(x.left, synthG, k).low, synthSvf[1].run(x.right, synthG, k).low };
    }

    // c picks the left or right filter memories, which must never be shared between channels. The
    // high-pass comes first, and a bypassed filter keeps its old state untouched.
    double mainChannel(double x, int c)
    {
        if (!hpBypass)
        {
            const double k = p.hpReso < 0.0f ? 2.0 : 2.0 - 1.9 * std::min((double) p.hpReso, 1.0);
            x = hp[c].run(x, hpG, k).high;
        }
        if (lpBypass)
            return x;
        const double k = p.reso > 1.0f ? 0.05 : (p.reso < 0.0f ? 2.0 : 2.0 - 1.95 * p.reso);
        if (p.fModel == 1 && p.fType == 0)
        {
            if (p.fSlope == 1)
                return ladder[c].run(x, lpG, 3.6 * std::clamp((double) p.reso, 0.0, 1.0));
            // The curve has unit slope for small signals and flattens at 1 / 1.2, about 0.83, so
            // only loud input is coloured.
            return std::tanh(1.2 * main1[c].run(x, lpG, k).low) / 1.2;
        }
        const Svf::Out o = main1[c].run(x, lpG, k);
        // The band output peaks at 1 / k, so multiplying by k holds its peak at unity for any
        // resonance.
        const double y = p.fType == 0 ? o.low : (p.fType == 1 ? o.band * k : o.high);
        if (p.fSlope != 1)
            return y;
        // Damping of the square root of 2 has no peak of its own, which leaves the resonance to
        // the first stage alone.
        const Svf::Out o2 = main2[c].run(y, lpG, std::sqrt(2.0));
        return p.fType == 2 ? o2.high : o2.low;
    }

    Frame mainFilters(Frame x, double env, const Mod& mod)
    {
        // Renewed every fourth frame, starting with the first.
        if (filterCountdown-- == 0)
        {
            filterCountdown = 3;
            const double fc = cutoff(p.cutoff, vs.note, p.fKey, env, p.fEnv, p.fVel, mod.cutoffOctaves);
            lpG = std::tan(kPi * fc / sr);
            // The cutoff is capped at 0.45 * sr, so an open filter does reach this threshold.
            // Resonance must be near zero as well, since a peak would still be heard.
            lpBypass = fc >= 0.44 * sr && p.fType == 0 && p.reso <= 0.02f;
            const double w = p.hpCut < 10.0f ? 10.0 * kPi : std::min((double) p.hpCut, 0.45 * sr) * kPi;
            hpG = std::tan(w / sr);
            hpBypass = p.hpReso < 0.02f && p.hpCut < 21.0f;
        }
        return { mainChannel(x.left, 0), mainChannel(x.right, 1) };
    }

    // One frame of the voice; silence once it has gone idle.
    Frame frame(const Mod& mod)
    {
        if (!active)
            return {};
        if (morphGlidePos < morphGlideLen)
            morphNow = morphFrom + smoothstep((double) morphGlidePos++ / morphGlideLen) * (morphTo - morphFrom);

        double wa = 0.0, wb = 1.0;
        // With B out of play, A passes at full weight and the morph has no effect. If only B
        // plays, the defaults above stand.
        if (vs.sample != nullptr || muteB)
            wa = 1.0, wb = 0.0;
        else if (playA)
        {
            const double m = std::clamp(morphNow + mod.morphOffset, 0.0, 1.0);
            // Cosine and sine keep the summed power constant: both weights are 0.707 at the
            // middle.
            wa = std::cos(m * kPi / 2.0);
            wb = std::sin(m * kPi / 2.0);
        }

        double offset = mod.pitchOffset;
        if (glideLeft > 0)
        {
            const double share = (double) glideLeft / glideLen;
            // The squared share makes the pitch move fast at first and settle gently. A glide of
            // 12 semitones has 3 left at half time.
            offset += glide * share * share;
            --glideLeft;
        }
        // Drift rates in cycles per second. Each phase moves by far less than 1 per frame, so a
        // single subtraction is enough to wrap it.
        const double steps[3] = { 0.55, 6.3, 0.13 };
        for (int i = 0; i < 3; ++i)
        {
            drift[i] += steps[i] / sr;
            if (drift[i] >= 1.0)
                drift[i] -= 1.0;
        }
        const double wobble = 0.22 * std::sin(2 * kPi * drift[0]) + 0.12 * std::sin(2 * kPi * drift[2])
                              + 0.05 * std::sin(2 * kPi * drift[1]);
        const double ratioA = std::pow(2.0, (p.slotA.Wow * wobble + offset) / 12.0);
        const double ratioB = std::pow(2.0, (p.slotB.Wow * wobble * 1.1 + offset) / 12.0);
        const double grainMix = vs.granular ? 1.0 : p.grain;
        const double sync = divisionBeats(p.gDiv) * 60.0 / 120.0 * sr;

        Frame fa, fb;
        // A side with almost no weight is not ticked, so its reader gets no step and uses no
        // random numbers during that frame.
        if (playA && wa > 0.0005)
        {
            fa = a.tick(ratioA, p, mod.tempo, rng, mod.grainOffset, sync, grainMix);
            fa = { fa.left * wa, fa.right * wa };
        }
        if (wb > 0.0005 && b.sample != nullptr)
        {
            fb = b.tick(ratioB, p, mod.tempo, rng, mod.grainOffset, sync, grainMix);
            fb = { fb.left * wb, fb.right * wb };
        }
        filter.advance();
        const double env = filter.level;
        if (synthOn)
            fb = synthFilter(fb, env, mod);
        Frame sum { fa.left + fb.left, fa.right + fb.right };
        if (toneOn)
        {
            auto onePole = [this](double x, double& s) { return s = x + toneCoef * (s - x); };
            // Two one-pole filters in series per channel: states 0 and 2 serve the left, 1 and 3
            // the right.
            sum.left = onePole(onePole(sum.left, toneState[0]), toneState[2]);
            sum.right = onePole(onePole(sum.right, toneState[1]), toneState[3]);
            if (feltPos < feltLen)
            {
                const double f = smoothstep((double) feltPos++ / feltLen);
                sum.left *= f;
                sum.right *= f;
            }
        }
        if (p.fOn)
            sum = mainFilters(sum, env, mod);

        amp.advance();
        if (amp.stage == 0)
            active = false;
        double level = amp.level * velGain;

        // The comparison sees the count before it drops, so a gate of 24000 acts during the
        // 24000th frame. A gate of 0 acts in the first.
        if (gateLeft >= 0 && gateLeft-- <= 1)
        {
            if (vs.reverse)
                fading = true;
            else if (!released)
            {
                released = true;
                amp.release();
                filter.release();
            }
        }
        if (!vs.reverse && !finished)
        {
            const bool endA = !playA || a.sample == nullptr || a.isDone();
            const bool endB = !playB || b.sample == nullptr || muteB || b.isDone();
            // A one-shot ends with its leading side even if the other still sounds; any other note
            // waits for both. Sides that do not play count as ended.
            if ((oneShot && (playA ? endA : endB)) || (endA && endB))
                finished = fading = true;
        }
        if (fading)
        {
            // A linear fade of 4 ms, 192 frames at 48000 Hz, which ends the voice without a click.
            fadeLevel -= 1.0 / (0.004 * sr);
            if (fadeLevel <= 0.0)
            {
                active = false;
                return {};
            }
            level *= fadeLevel;
        }
        // The swell rises with the elapsed share of the gate. At curve 1, half way gives 0.5 to
        // the power 2.5, about 0.18. The clamp holds it at 1 once the count has gone to -1 and the
        // fade is running.
        if (vs.reverse && vs.curve > 0.01f && gateLen >= 1)
            level *= std::pow(std::clamp(1.0 - (double) gateLeft / gateLen, 0.0, 1.0), 2.5 * vs.curve);
        level *= vs.gain;

        const double pan = std::clamp(mod.panOffset, -1.0, 1.0);
        // LFO panning only lowers the opposite side, and at most to half, so neither channel is
        // ever muted by it.
        const double left = (pan > 0.0 ? 1.0 - 0.5 * pan : 1.0) * std::sqrt(2.0);
        const double right = (pan < 0.0 ? 1.0 + 0.5 * pan : 1.0) * std::sqrt(2.0);
        return { sum.left * level * panL * left, sum.right * level * panR * right };
    }
};
} // namespace reference
