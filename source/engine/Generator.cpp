// The generator: every active seed takes the steps that are due and schedules its echoes.
// Each step draws from the engine's generator in one fixed order, so a seed's stream of
// echoes is reproducible from the engine's state.
#include "engine/Engine.h"

#include "engine/StepMath.h"
#include "engine/Tables.h"

#include <algorithm>
#include <cmath>

namespace sg
{
const int intervalSemis[9] = { 0, 3, 4, 5, 7, 12, -7, -12, 24 };

namespace
{
constexpr float kSilentVelocity = 0.03f;
constexpr int kLowestNote = 21, kHighestNote = 108;

float clamp01(float x) noexcept { return std::clamp(x, 0.0f, 1.0f); }

} // namespace

struct Engine::StepPitch
{
    int note = 60;
    float accent = 1.0f;
};

void Engine::stepGenerator() noexcept
{
    const double g = clock.genBeats;
    const int64_t ahead = clock.lookahead;
    for (auto& s : seeds)
    {
        while (s.active && (double) (s.nextStep - ahead) * g <= beat + 1e-9)
        {
            const int64_t k = s.nextStep++;
            if (!continueSeed(s))
                break;
            takeSeedStep(s, k);
        }
    }
}

// Ends a seed whose key was let go (with "genHeld") or whose repeats are used up; every step
// that is taken counts, whether it sounds or not.
bool Engine::continueSeed(Seed& s) noexcept
{
    if ((params.genHeld && !s.held) || s.count >= params.genReps)
    {
        s.active = false;
        return false;
    }
    ++s.count;
    return true;
}

void Engine::takeSeedStep(Seed& s, int64_t step) noexcept
{
    if (!(params.genProb > rng.unit()))
        return;
    const double t = stepTime(step);

    StepPitch pitch;
    if (params.genMode == 1 && !s.steps.empty())
    {
        if (!sequencePitch(s, pitch))
            return;
    }
    else
        randomPitch(s, pitch);
    if (!applyRandomNoteOctaveRest(s, pitch))
        return;

    const int range = 12 * std::max(1, params.genRange);
    int n = pitch.note;
    while (n > s.key + range)
        n -= 12;
    while (n < s.key - range)
        n += 12;
    n = std::clamp(n, kLowestNote, kHighestNote);
    s.note = n;

    const float decay = std::pow(10.0f, -(float) s.count * params.genDecay / 20.0f);
    const float v = decay * s.velocity * pitch.accent * (1.0f - params.genVelRnd * rng.unit());
    if (v < kSilentVelocity)
        return;

    VoiceStart vs;
    vs.note = n;
    vs.velocity = std::min(v, 1.0f);
    drawEchoVoice(s, vs);
    scheduleStep(t, v, vs);
}

// The step's musical time: on the grid, odd steps swung, then humanised in milliseconds.
double Engine::stepTime(int64_t step) noexcept
{
    const double g = clock.genBeats;
    double t = (double) step * g;
    if ((step & 1) != 0)
        t += params.genSwing * 0.5 * g;
    if (params.genHuman > 0.0f)
        t += rng.bipolar() * params.genHuman * 0.001 * bpm / 60.0;
    return t;
}

// The next degree of the seed's own sequence, possibly mutated; false for a rest.
bool Engine::sequencePitch(Seed& s, StepPitch& pitch) noexcept
{
    const int count = (int) s.steps.size();
    const int i = (int) floorMod(s.seqPos, count);
    ++s.seqPos;
    int d = s.steps[(size_t) i];
    if (params.seqMut > 0.0f && params.seqMut > rng.unit())
    {
        d = mutateDegree(s, i, d);
        if (params.seqEvolve)
            s.steps[(size_t) i] = d;
    }
    if (d == patternRest)
        return false;
    pitch.note = degreeNote(s.key, d);
    pitch.accent = i == 0 ? 1.0f : 1.0f - 0.4f * params.accent;
    return true;
}

int Engine::mutateDegree(const Seed& s, int index, int d) noexcept
{
    const bool rest = d == patternRest;
    switch (rng.next() % 6u)
    {
        case 0: return rest ? 1 : d + 1;
        case 1: return rest ? -1 : d - 1;
        case 2: return (rest ? 4 : d) + (rng.unit() < 0.5f ? 2 : -2);
        case 3:
            if (rest)
                return 7;
            return d + (rng.unit() < 0.5f ? 7 : -7);
        case 4: return patternRest;
        default:
        {
            const int count = (int) s.steps.size();
            return s.steps[(size_t) ((index + count - 1) % count)];
        }
    }
}

void Engine::randomPitch(const Seed& s, StepPitch& pitch) noexcept
{
    const int base = params.genWalk ? s.note : s.key;
    int n = base + drawInterval();
    if (params.scale >= 1)
        n = snapToScale(n, s.key);
    pitch.note = n;
    pitch.accent = 1.0f;
}

// An interval of the enabled switches, chosen by weight.
int Engine::drawInterval() noexcept
{
    const bool enabled[9] = { params.iUni, params.i3m, params.i3M, params.i4, params.i5,
                              params.i8,   params.i5d, params.i8d, params.i15 };
    float total = 0.0f;
    int last = -1;
    for (int i = 0; i < 9; ++i)
        if (enabled[i])
        {
            total += params.intervalWeights[i];
            last = i;
        }
    if (last < 0)
        return 0;
    float x = rng.unit() * total;
    for (int i = 0; i < 9; ++i)
    {
        if (!enabled[i])
            continue;
        x -= params.intervalWeights[i];
        if (x <= 0.0f)
            return intervalSemis[i];
    }
    return intervalSemis[last]; // rounding left a crumb of x: the walk ended on the last switch
}

// The scale tone nearest to the note, the lower one on a tie.
int Engine::snapToScale(int note, int root) const noexcept
{
    const int* steps = scaleTable[std::clamp(params.scale, 0, 9)];
    const int keyClass = params.key >= 1 ? std::clamp(params.key, 1, 12) - 1 : (int) floorMod(root, 12);
    const int octave = note - (int) floorMod(note - keyClass, 12);
    int best = octave;
    int bestDistance = 1 << 30;
    for (int shift = -12; shift <= 12; shift += 12)
        for (int i = 0; i < 7; ++i)
        {
            const int candidate = octave + shift + steps[i];
            const int distance = std::abs(candidate - note);
            if (distance < bestDistance || (distance == bestDistance && candidate < best))
            {
                best = candidate;
                bestDistance = distance;
            }
        }
    return best;
}

// Random degree, random octave and random rest; false when the step rests.
bool Engine::applyRandomNoteOctaveRest(const Seed& s, StepPitch& pitch) noexcept
{
    if (params.noteRnd > 0.0f && params.noteRnd > rng.unit())
        pitch.note = degreeNote(s.key, (int) (rng.next() % 15u) - 7);
    if (params.octRnd > 0.0f && params.octRnd > rng.unit())
        pitch.note += rng.unit() < 0.5f ? 12 : -12;
    return !(params.restRnd > 0.0f && params.restRnd > rng.unit());
}

void Engine::drawEchoVoice(const Seed& s, VoiceStart& vs) noexcept
{
    rng.next(); // the first of the five draws is unused; it stays so that a given state yields the same echoes
    vs.wave = params.wave + params.waveRnd * rng.bipolar();
    vs.seed = rng.next();
    vs.pan = rng.bipolar() * params.genPan;
    vs.morph = clamp01(params.morph + (params.morphRnd + params.genJump) * rng.bipolar() * 0.7f);
    vs.key = s.key;
    vs.generated = true;
}

void Engine::scheduleStep(double t, float v, VoiceStart& vs) noexcept
{
    if (scheduleEffectHit(t, v, vs))
        return;
    if (scheduleReverse(t, v, vs))
        return;
    scheduleEcho(t, v, vs);
}

bool Engine::scheduleEffectHit(double t, float v, VoiceStart& vs) noexcept
{
    const bool haveFx = library != nullptr && !library->fx.empty();
    if (!(params.genFx > 0.0f && haveFx && params.genFx > rng.unit()))
        return false;
    const Sample* hit = library->fx[(size_t) (rng.next() % (uint32_t) library->fx.size())].get();
    vs.sample = hit;
    if (hit != nullptr)
        vs.note = hit->note;
    vs.duration = 1.5 * clock.genBeats * 60.0 / bpm + 0.3;
    queueEcho(t, vs);
    logEvent(t, vs.note, logKind::effect, v);
    return true;
}

// A reverse note that swells into the step; only when its start has not passed already.
bool Engine::scheduleReverse(double t, float v, VoiceStart& vs) noexcept
{
    const bool wanted = params.genRev > rng.unit();
    const double r = clock.revBeats;
    const double start = t - r;
    if (!wanted || start < beat - 2.0 * bpm / (60.0 * sampleRate))
        return false;
    vs.note += reverseOctaveShift();
    vs.duration = -1.0;
    makeReverse(vs, r);
    queueEcho(start, vs);
    logEvent(t, vs.note, logKind::reverse, v);
    return true;
}

// A plain echo or grain hit, started 4 ms early, with an optional ratchet half a step later.
void Engine::scheduleEcho(double t, float v, VoiceStart& vs) noexcept
{
    const double g = clock.genBeats;
    const double spb = 60.0 / bpm;
    vs.granular = params.genGrain > rng.unit();
    const double gate = params.genGate * g * spb * (1.0 + 0.8 * params.gateRnd * rng.bipolar());
    vs.duration = std::max(0.03, gate) * (vs.granular ? 1.5 : 1.0);
    const int kind = vs.granular ? logKind::grains : logKind::echo;
    const double start = std::max(t - 0.004 * bpm / 60.0, beat);
    queueEcho(start, vs);
    logEvent(t, vs.note, kind, v);

    if (!(params.ratchet > 0.0f && params.ratchet > rng.unit() && canQueueEcho()))
        return;
    VoiceStart second = vs;
    second.velocity = vs.velocity * 0.7f;
    second.seed = rng.next();
    second.duration = std::min(vs.duration, 0.75 * g * spb);
    queueEcho(start + 0.5 * g, second);
    logEvent(t + 0.5 * g, vs.note, kind, v * 0.7f);
}

void Engine::queueEcho(double startBeat, const VoiceStart& vs) noexcept
{
    if (canQueueEcho())
        echoes.push_back({ startBeat, vs });
}
} // namespace sg
