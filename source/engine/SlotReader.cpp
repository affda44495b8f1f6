#include "engine/SlotReader.h"

#include "engine/SampleRead.h"
#include "engine/Tables.h"

#include <algorithm>
#include <cmath>

namespace sg
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Bounds that can meet or cross on very short samples: the lower bound wins instead of failing.
inline double clampLowWins(double x, double lo, double hi) noexcept { return std::max(lo, std::min(x, hi)); }

inline int64_t floorStep(double beat, double division) noexcept
{
    return (int64_t) std::floor(beat / division + 1e-9);
}

inline int nonNegativeMod(int64_t k, int m) noexcept
{
    const auto r = (int) (k % m);
    return r < 0 ? r + m : r;
}
} // namespace

void Grain::begin(int32_t length) noexcept
{
    on = true;
    age = 0;
    len = length;
    const double c = std::cos(2.0 * kPi / (double) length);
    winCos = 1.0;
    winPrev = c; // cos of the step before age 0
    winTwiceCos = 2.0 * c;
}

void Grain::advanceWindow() noexcept
{
    const double next = winTwiceCos * winCos - winPrev;
    winPrev = winCos;
    winCos = next;
}

uint16_t rhythmPattern(int choice) noexcept
{
    static constexpr uint16_t masks[8] = { 0xFFFF, 0x5555, 0x4925, 0x2491, 0x0489, 0xDDDD, 0xAAAA, 0x6D2B };
    return masks[std::clamp(choice, 0, 7)];
}

void SlotReader::setRegion(const SlotP& p) noexcept
{
    const double n = (double) sample->frames;
    const double lastFrame = std::max(n - 2.0, 0.0);
    start = std::min(std::clamp((double) p.Start, 0.0, 0.98) * n, lastFrame);
    end = std::clamp((double) p.End, 0.02, 1.0) * (n - 2.0);
    if (end < start + 64.0)
        end = std::min(start + 64.0, n - 2.0);
    if (end < start) // only for samples too short to hold the region
        end = start;
}

void SlotReader::setLoops() noexcept
{
    loopOn = false;
    sampleLoop = false;
    const bool regionLoop = loopMode == loop::loop || loopMode == loop::autoLoop;
    if (regionLoop)
    {
        loopOn = dirMode != dir::pingPong && end - start >= kShortestLoopRegion;
        if (!loopOn)
            return;
        if (loopMode == loop::loop)
        {
            loopStart = start;
            loopEnd = end;
            loopXfade = std::max(std::min(0.5 * (end - start), 0.01 * sample->sampleRate), 8.0);
        }
        else
        {
            loopStart = start + 0.45 * (end - start);
            loopEnd = end;
            loopXfade = std::max(0.35 * (loopEnd - loopStart), 8.0);
        }
        return;
    }
    sampleLoop = loopMode == loop::classico && sample->loopStart >= 0 && sample->loopStart + 64 < sample->loopEnd
                 && end + 2.0 >= (double) sample->loopEnd;
}

void SlotReader::placeAtRegionStart() noexcept
{
    dir = dirMode == dir::backward ? -1 : +1;
    pos = dirMode == dir::backward ? end : start;
}

void SlotReader::setup(const SlotP& p, double rateOfEngine, Rng& rng) noexcept
{
    mode = p.Mode;
    loopMode = p.Loop;
    dirMode = p.Dir;
    finished = sample == nullptr;
    if (sample == nullptr)
        return;

    setRegion(p);
    fadeIn = sample->sampleRate * p.Fin;
    fadeOut = sample->sampleRate * p.Fout;
    setLoops();
    placeAtRegionStart();

    pos2 = (sample2 != nullptr && sample2->frames > 0)
               ? pos / (double) std::max(sample->frames, 1) * (double) sample2->frames
               : 0.0;
    head = pos;
    engineRate = rateOfEngine;

    for (auto& g : grains)
        g.on = false;
    grainsOn = 0;
    spawnLeft = 0;
    lastTick = kNoTick;
    rng.next();
    sliceDone = true;
    gate = mode == mode::ritmo ? 0.0f : 1.0f;
    gateLeft = -1;
    gateOpen = true;
    tailLeft = 0;
    accent = 1.0f;
}

void SlotReader::setupReverse(double startFrame, double rateOfEngine) noexcept
{
    mode = mode::classico;
    loopMode = loop::classico;
    dirMode = dir::backward;
    reverseNote = true;
    finished = sample == nullptr;
    if (sample == nullptr)
        return;
    start = 0.0;
    end = std::max((double) sample->frames - 2.0, 0.0);
    fadeIn = fadeOut = 0.0;
    loopOn = sampleLoop = false;
    dir = -1;
    pos = head = startFrame;
    pos2 = 0.0;
    engineRate = rateOfEngine;
    for (auto& g : grains)
        g.on = false;
    grainsOn = 0;
    gate = 1.0f;
    gateOpen = true;
    gateLeft = -1;
    tailLeft = 0;
}

float SlotReader::fadeGain(double x) const noexcept
{
    const bool backward = dir < 1;
    if (loopOn || reverseNote)
    {
        if (fadeIn > 1.0 && !reverseNote)
            return (float) std::min((backward ? end - x : x - start) / fadeIn, 1.0);
        return 1.0f;
    }
    const double travelled = backward ? end - x : x - start;
    const double remaining = backward ? x - start : end - x;
    double g = fadeIn > 1.0 ? std::clamp(travelled / fadeIn, 0.0, 1.0) : 1.0;
    if (fadeOut > 1.0)
        g *= std::clamp(remaining / fadeOut, 0.0, 1.0);
    return (float) g;
}

void SlotReader::wrap(double& p, int32_t& d) noexcept
{
    const bool forward = d > 0;
    if (loopOn)
    {
        if (forward && p >= loopEnd)
            p = p - loopEnd + loopStart + loopXfade;
        else if (!forward && p <= loopStart)
            p = loopEnd - loopXfade - (loopStart - p);
        return;
    }
    if (dirMode == dir::pingPong)
    {
        if (p >= end)
        {
            p = end - (p - end);
            d = -1;
        }
        else if (p <= start)
        {
            p = start + (start - p);
            d = +1;
        }
        return;
    }
    if (forward && sampleLoop)
    {
        const double length = (double) (sample->loopEnd - sample->loopStart);
        while (p >= (double) sample->loopEnd)
            p -= length;
        return;
    }
    if (reverseNote)
    {
        if (p <= 0.0)
        {
            p = 0.0;
            finished = true;
        }
        return;
    }
    if ((forward && p >= end) || (!forward && p <= start))
        finished = true;
}

void SlotReader::classic(float& left, float& right, double step, double pitch) noexcept
{
    if (finished)
    {
        left = right = 0.0f;
        return;
    }
    StereoValue v = readInside(*sample, pos);

    if (loopOn)
    {
        const bool forward = dir > 0;
        const double x0 = loopEnd - loopXfade;
        const double x1 = loopStart + loopXfade;
        if ((forward && pos > x0) || (!forward && pos < x1))
        {
            const double into = forward ? pos - x0 : x1 - pos;
            const StereoValue w = readInside(*sample, forward ? into + loopStart : loopEnd - into);
            const double angle = into / loopXfade * (kPi * 0.5);
            const auto c = (float) std::cos(angle), s = (float) std::sin(angle);
            v.left = v.left * c + w.left * s;
            v.right = v.right * c + w.right * s;
        }
    }

    if (sample2 != nullptr && sample2 != sample && blend > 0.001f)
    {
        const StereoValue w = readInside(*sample2, pos2);
        v.left = v.left * (1.0f - blend) + w.left * blend;
        v.right = v.right * (1.0f - blend) + w.right * blend;
    }

    const float g = fadeGain(pos);
    left = v.left * g;
    right = v.right * g;

    pos += step * dir;
    wrap(pos, dir);

    if (sample2 != nullptr)
    {
        pos2 += dir * pitch * rate2;
        if (sample2->hasOwnLoop() && pos2 >= sample2->loopEnd)
        {
            const double length = (double) (sample2->loopEnd - sample2->loopStart);
            while (pos2 >= sample2->loopEnd)
                pos2 -= length;
        }
        if (pos2 < 0.0)
            pos2 = 0.0;
    }
}

void SlotReader::tick(float& left, float& right, double pitch, const Params& params, const Tempo& tempo, Rng& rng,
                      float sprayMod, double syncFrames, float grainMix) noexcept
{
    left = right = 0.0f;
    if (sample == nullptr)
        return;
    const double step = rate * pitch;
    switch (mode)
    {
        case mode::stretch: stretch(left, right, step, params, rng); break;
        case mode::grani: cloud(left, right, step, params, rng, sprayMod, syncFrames); break;
        case mode::slice: slice(left, right, step, params, tempo, rng); break;
        case mode::ritmo: ritmo(left, right, step, params, tempo, rng); break;
        default:
        {
            const float m = std::clamp(grainMix, 0.0f, 1.0f);
            if (m < 1.0f)
            {
                float l = 0.0f, r = 0.0f;
                classic(l, r, step, pitch);
                left = l * (1.0f - m);
                right = r * (1.0f - m);
            }
            else if (!finished)
            {
                pos += dir * step;
                wrap(pos, dir);
            }
            if (m > 0.0f)
            {
                float l = 0.0f, r = 0.0f;
                cloud(l, r, step, params, rng, sprayMod, syncFrames);
                left += l * m;
                right += r * m;
            }
            break;
        }
    }
    left *= gain;
    right *= gain;
}

Grain* SlotReader::freeGrain() noexcept
{
    if (grainsOn >= kGrains)
        return nullptr;
    for (auto& g : grains)
        if (!g.on)
            return &g;
    return nullptr;
}

void SlotReader::stretch(float& left, float& right, double step, const Params& params, Rng& rng) noexcept
{
    const int32_t len = std::max((int32_t) (params.stSize * 0.001 * engineRate), (int32_t) 64);
    const double n = (double) sample->frames;
    if (!finished && spawnLeft-- <= 1)
    {
        spawnLeft = len / 4;
        if (Grain* g = freeGrain())
        {
            g->begin(len);
            g->reverse = false;
            g->step = step;
            g->gpos = clampLowWins(head + len * (2.0 * rng.unit() - 1.0) * 0.02 * step, 0.0, n - 2.0);
            g->gainL = g->gainR = 1.0f;
            ++grainsOn;
        }
    }

    float sumL = 0.0f, sumR = 0.0f;
    if (grainsOn > 0)
    {
        const FrameSource src(*sample);
        for (auto& g : grains)
        {
            if (!g.on)
                continue;
            const float w = g.window();
            const StereoValue v = src.read(g.gpos);
            sumL += v.left * w;
            sumR += v.right * w;
            g.gpos += g.step;
            g.advanceWindow();
            if (++g.age >= g.len)
            {
                g.on = false;
                --grainsOn;
            }
        }
    }
    const float fg = 0.5f * fadeGain(head);
    left = sumL * fg;
    right = sumR * fg;

    if (!finished)
    {
        head += dir * params.stSpeed * baseRate;
        wrap(head, dir);
    }
}

void SlotReader::startTail(float gainOfTail) noexcept
{
    tailPos = pos;
    tailDir = dir;
    tailLeft = kTailFrames;
    tailGain = gainOfTail;
}

void SlotReader::addTail(float& left, float& right, double step) noexcept
{
    if (tailLeft <= 0)
        return;
    const StereoValue v = readInside(*sample, tailPos);
    const float g = (float) tailLeft / (float) kTailFrames * tailGain;
    left += v.left * g;
    right += v.right * g;
    tailPos += step * tailDir;
    if (--tailLeft <= 0)
        tailGain = 1.0f;
}

void SlotReader::startSlice(int s, const Params& params, Rng& rng) noexcept
{
    const int n = std::clamp(params.slN, 1, 64);
    const double length = (end - start) / n;
    sliceStart = start + s * length;
    sliceEnd = sliceStart + length;
    const bool forward = (dirMode != dir::backward) != (params.slRev > rng.unit());
    dir = forward ? +1 : -1;
    pos = forward ? sliceStart : sliceEnd - 1.0;
    sliceDone = false;
}

void SlotReader::slice(float& left, float& right, double step, const Params& params, const Tempo& tempo,
                       Rng& rng) noexcept
{
    const int64_t k = params.slAuto ? floorStep(tempo.beat, divisionBeats(params.slDiv)) : 0;
    const int n = std::clamp(params.slN, 1, 64);
    if (lastTick == kNoTick)
    {
        lastTick = k;
        sliceBase = nonNegativeMod(noteOffset, n);
        sliceCount = 1;
        if (!sliceDone)
            startTail(1.0f);
        startSlice(sliceBase, params, rng);
    }
    else if (k != lastTick)
    {
        lastTick = k;
        int s = 0;
        if (params.slOrder == 1)
            s = (int) (rng.next() % (uint32_t) n);
        else if (params.slOrder == 2)
        {
            const int period = params.slN < 2 ? 1 : 2 * n - 2;
            const int q = sliceCount % period;
            s = q < n ? q : 2 * n - 2 - q;
        }
        else
            s = (sliceCount + sliceBase) % n;
        ++sliceCount;
        if (!sliceDone)
            startTail(1.0f);
        startSlice(s, params, rng);
    }

    if (!sliceDone)
    {
        const StereoValue v = readInside(*sample, pos);
        const double f = 0.003 * sample->sampleRate;
        const double edges = f > 0.0 ? std::clamp((pos - sliceStart) / f, 0.0, 1.0)
                                            * std::clamp((sliceEnd - pos) / f, 0.0, 1.0)
                                      : 1.0;
        left = v.left * (float) edges;
        right = v.right * (float) edges;
        pos += dir * step;
        if ((dir > 0 && pos >= sliceEnd) || (dir < 0 && pos <= sliceStart))
            sliceDone = true;
    }
    addTail(left, right, step);
}

void SlotReader::hit(float hitAccent, double gateFrames) noexcept
{
    if (!finished && gate > 0.001f)
        startTail(gate * accent);
    finished = false;
    placeAtRegionStart();
    gate = 0.0f;
    gateOpen = true;
    gateLeft = (int64_t) gateFrames;
    accent = hitAccent;
}

void SlotReader::ritmo(float& left, float& right, double step, const Params& params, const Tempo& tempo,
                       Rng& rng) noexcept
{
    const double d = divisionBeats(params.rtDiv);
    const int64_t k = floorStep(tempo.beat, d);
    const double gateFrames = std::max(params.rtGate, 0.01f) * d * tempo.samplesPerBeat;
    if (lastTick == kNoTick)
    {
        lastTick = k;
        hit(1.0f, gateFrames);
    }
    else if (k != lastTick)
    {
        lastTick = k;
        const bool stepSet = ((rhythmPattern(params.rtPat) >> nonNegativeMod(k, 16)) & 1u) != 0;
        if (stepSet && params.rtProb > rng.unit())
            hit(nonNegativeMod(k, 4) == 0 ? 1.0f : 0.78f, gateFrames);
    }

    if (!finished && gate > 0.0001f)
    {
        float l = 0.0f, r = 0.0f;
        classic(l, r, step, 1.0);
        left = l * gate * accent;
        right = r * gate * accent;
    }
    if (gateOpen)
    {
        gate = std::min(gate + (float) (1.0 / (0.002 * engineRate)), 1.0f);
        if (gateLeft >= 0 && gateLeft-- <= 1)
            gateOpen = false;
    }
    else
        gate = std::max(gate - (float) (1.0 / (0.004 * engineRate)), 0.0f);
    addTail(left, right, step);
}

bool SlotReader::isDone() const noexcept
{
    if (sample == nullptr)
        return true;
    if (mode == mode::slice || mode == mode::ritmo)
        return false;
    return finished && grainsOn == 0 && tailLeft <= 0;
}

float SlotReader::viewPosition() const noexcept
{
    if (sample == nullptr)
        return -1.0f;
    const double frames = sample->frames < 2 ? 1.0 : (double) sample->frames;
    const bool scans = mode == mode::stretch || mode == mode::grani;
    return (float) ((scans ? head : pos) / frames);
}
} // namespace sg
