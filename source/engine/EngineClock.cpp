// The engine's clock over a chunk of a render. The beat advances frame by frame, but what waits for a beat
// (generator steps, echoes, pending releases, the arpeggiator, the cells, the morph division, the LFOs' cycles) is
// looked at only on the frames where one of them may be due: after each frame it looks at, the clock works out
// the earliest beat at which any of them could change, and the frames before that beat only advance the beat.
// The steps themselves run as they would on every frame, so each happens at the same frame and every random
// draw comes in the same order. A frame's modulation is worked out only when a sounding voice is to render it,
// from the frame's beat and the LFOs' state at that frame.
#include "engine/Engine.h"

#include "engine/Tables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sg
{
namespace
{
constexpr float kSqrt2 = 1.41421356f;
constexpr double kPi = 3.14159265358979323846;
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kStepTolerance = 1e-9; // a division step counts as reached this close before its beat

// The earlier of two beats; one that is not a number wins, so the clock falls back to looking at every frame.
double earlier(double a, double b) noexcept
{
    return (b < a || b != b) ? b : a;
}

// A beat a little before b: the margin is far wider than the rounding of the division that decides a step, so
// a step is never noticed later than frame by frame.
double justBefore(double b) noexcept
{
    return b - 1e-9 * (1.0 + std::abs(b));
}

// The earliest beat at which floor(beat / d + tolerance) can move past `step`.
double nextStepBeat(int64_t step, double d) noexcept
{
    return justBefore(((double) step + 1.0 - kStepTolerance) * d);
}
} // namespace

void Engine::startClock() noexcept
{
    clock.genBeats = divisionBeats(params.genDiv);
    clock.revBeats = divisionBeats(params.genRevDiv);
    clock.morphBeats = divisionBeats(params.morphDiv);
    clock.cellBeats = divisionBeats(params.cellDiv);
    clock.lfo1Beats = divisionBeats(params.l1Div);
    clock.lfo2Beats = divisionBeats(params.l2Div);
    clock.lfo1Used = params.l1Cut != 0.0f || params.l1Morph != 0.0f || params.l1Pitch != 0.0f;
    clock.lfo2Used = params.l2Grain != 0.0f || params.l2Pan != 0.0f;
    clock.grainFrames = divisionBeats(params.gDiv) * 60.0 / bpm * sampleRate;
    clock.samplesPerBeat = sampleRate * 60.0 / bpm;
    clock.beatStep = bpm / (60.0 * sampleRate);
    clock.lookahead = (int64_t) std::ceil(clock.revBeats / clock.genBeats - 1e-9);
    clock.wake = -kNever; // settings and notes may have changed since the last render: look at its first frame
}

void Engine::runClock(int n) noexcept
{
    modsFrame = 0;
    for (chunkFrame = 0; chunkFrame < n; ++chunkFrame)
    {
        beats[chunkFrame] = beat;
        if (!(beat + kStepTolerance < clock.wake))
        {
            stepEvents();
            clock.wake = nextEventBeat();
        }
        beat += clock.beatStep;
    }
}

void Engine::stepEvents() noexcept
{
    stepGenerator();
    startDueEchoes();
    releaseDueOffs();
    if (params.arpOn)
        stepArpeggiator();
    if (params.cellOn)
        stepCells();
    stepMorph();
    stepLfoCycle(lfo1, clock.lfo1Beats);
    stepLfoCycle(lfo2, clock.lfo2Beats);
}

// Every test below is the one its step makes, or one that comes true no later; what the steps change (a new
// seed, echo or pending release, a division index handled) is in place when this runs after them.
double Engine::nextEventBeat() const noexcept
{
    if (!(clock.beatStep > 0.0) || !std::isfinite(beat))
        return -kNever; // a beat that stands still or is lost: every frame is looked at
    double next = kNever;
    for (const auto& s : seeds)
        if (s.active)
            next = earlier(next, (double) (s.nextStep - clock.lookahead) * clock.genBeats);
    for (const auto& e : echoes)
        next = earlier(next, e.beat);
    for (const auto& off : pendingOffs)
        next = earlier(next, off.beat);
    if (params.arpOn)
        next = earlier(next, nextArpBeat());
    if (params.cellOn)
        next = earlier(next, nextStepBeat(lastCellStep, clock.cellBeats));
    next = earlier(next, nextStepBeat(lastMorphStep, clock.morphBeats));
    next = earlier(next, justBefore(((double) lfo1.cycle + 1.0) * clock.lfo1Beats));
    next = earlier(next, justBefore(((double) lfo2.cycle + 1.0) * clock.lfo2Beats));
    return next == next ? next : -kNever;
}

// The arpeggiator's index moves at the next division, or earlier, when an odd step still waits out its swing.
double Engine::nextArpBeat() const noexcept
{
    const double a = divisionBeats(params.arpDiv);
    const auto j = (int64_t) std::floor(beat / a + kStepTolerance);
    double next = ((double) j + 1.0 - kStepTolerance) * a;
    if (lastArpStep == j - 1)
        next = std::min(next, ((double) j + 0.5 * params.arpSwing) * a);
    return justBefore(next);
}

void Engine::stepMorph() noexcept
{
    const double m = clock.morphBeats;
    const auto k = (int64_t) std::floor(beat / m + kStepTolerance);
    if (k == lastMorphStep)
        return;
    lastMorphStep = k;
    syncVoices();
    const double frames = std::max(1.0, (double) params.morphGlide * m * 60.0 / bpm * sampleRate);
    const int32_t len = std::max((int32_t) 1, (int32_t) frames);
    for (auto& v : voices)
    {
        if (!v.isActive())
            continue;
        v.morphFrom = v.morphNow;
        v.waveFrom = v.waveNow;
        v.morphTo = std::clamp(params.morph + params.morphRnd * rng.bipolar(), 0.0f, 1.0f);
        v.waveTo = std::clamp(params.wave + params.waveRnd * rng.bipolar(), 0.0f, 1.0f);
        v.morphGlideLen = len;
        v.morphGlidePos = 0;
    }
}

void Engine::stepLfoCycle(Lfo& lfo, double division) noexcept
{
    const int c = (int) std::floor(beat / division);
    if (c == lfo.cycle)
        return;
    fillMods(chunkFrame); // the frames before this one keep the values of the cycle that ends here
    lfo.previous = lfo.random;
    lfo.random = lfo.rng.bipolar();
    lfo.cycle = c;
}

float Engine::lfoValue(const Lfo& lfo, double atBeat, double division, int shape) noexcept
{
    const double x = atBeat / division;
    const double p = x - std::floor(x);
    switch (shape)
    {
        case 0: return (float) std::sin(2.0 * kPi * p);
        case 1: return (float) (p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        case 2: return (float) (1.0 - 2.0 * p);
        case 3: return lfo.random;
        default:
            return lfo.previous + (lfo.random - lfo.previous) * (float) (0.5 - 0.5 * std::cos(kPi * p));
    }
}

// An LFO whose amounts are all zero adds nothing, so its value is not worked out.
void Engine::modulate(FrameMod& mod, double atBeat) noexcept
{
    const float l1 = clock.lfo1Used ? lfoValue(lfo1, atBeat, clock.lfo1Beats, params.l1Shape) : 0.0f;
    const float l2 = clock.lfo2Used ? lfoValue(lfo2, atBeat, clock.lfo2Beats, params.l2Shape) : 0.0f;
    mod.cutoffOctaves = l1 * params.l1Cut * 4.0f;
    mod.morphOffset = l1 * params.l1Morph * 0.5f;
    const float pitch = l1 * params.l1Pitch + pitchBend;
    if (!(pitch == modPitch))
    {
        modPitch = pitch;
        modRatio = std::exp2((double) pitch / 12.0);
    }
    mod.pitchOffset = pitch;
    mod.pitchRatio = modRatio;
    mod.grainOffset = l2 * params.l2Grain;
    const float pan = std::clamp(l2 * params.l2Pan, -1.0f, 1.0f);
    mod.panLeft = (pan > 0.0f ? 1.0f - 0.5f * pan : 1.0f) * kSqrt2;
    mod.panRight = (pan < 0.0f ? 1.0f + 0.5f * pan : 1.0f) * kSqrt2;
    mod.tempo = { atBeat, clock.samplesPerBeat };
}

// Only a voice that sounds now reads the modulation of frames up to now: a voice started later begins at its
// own frame.
void Engine::fillMods(int upTo) noexcept
{
    if (modsFrame >= upTo)
        return;
    if (std::any_of(std::begin(voices), std::end(voices), [](const Voice& v) { return v.isActive(); }))
        for (int f = modsFrame; f < upTo; ++f)
            modulate(mods[f], beats[f]);
    modsFrame = upTo;
}
} // namespace sg
