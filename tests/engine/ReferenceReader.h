#pragma once
// A slow, plain slot reader in double precision, written from the reading rules alone: one
// frame at a time, no shortcuts, nothing shared with the engine but the sample and settings
// records. The voice reference drives two of these; the engine must match it.
#include "engine/Params.h"
#include "engine/Sample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace reference
{
constexpr double kPi = 3.14159265358979323846;

// The engine's random numbers: 32-bit xorshift; "rand" is the top 24 bits of the new state.
struct Draws
{
    uint32_t x = 1;
    uint32_t raw()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    double rand() { return (double) (raw() >> 8) / 16777216.0; }
};

inline double divisionBeats(int choice)
{
    static const double beats[17] = { 0.0625, 0.125, 1.0 / 12.0, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75,
                                      2.0 / 3.0, 1.0, 1.5, 2.0, 3.0, 4.0, 8.0, 16.0 };
    return beats[std::clamp(choice, 0, 16)];
}

inline int rhythmMask(int choice)
{
    static const int masks[8] = { 0xFFFF, 0x5555, 0x4925, 0x2491, 0x0489, 0xDDDD, 0xAAAA, 0x6D2B };
    return masks[std::clamp(choice, 0, 7)];
}

struct Frame
{
    double left = 0.0, right = 0.0;
};

// Catmull-Rom over four frames around the position; frames outside the sample are silence.
inline Frame readSample(const sg::Sample& s, double position)
{
    const double i = std::floor(position);
    const double t = position - i;
    auto at = [&s](double k) {
        if (k < 0.0 || k >= (double) s.frames)
            return Frame {};
        const auto f = (size_t) k;
        if (s.channels == 2)
            return Frame { s.data[2 * f] * (double) s.scale, s.data[2 * f + 1] * (double) s.scale };
        const double v = s.data[f] * (double) s.scale;
        return Frame { v, v };
    };
    const Frame p0 = at(i - 1.0), p1 = at(i), p2 = at(i + 1.0), p3 = at(i + 2.0);
    auto cubic = [t](double a, double b, double c, double d) {
        return (((0.5 * (d - a) + 1.5 * (b - c)) * t + (a - 2.5 * b + 2.0 * c - 0.5 * d)) * t + 0.5 * (c - a)) * t + b;
    };
    return { cubic(p0.left, p1.left, p2.left, p3.left), cubic(p0.right, p1.right, p2.right, p3.right) };
}

struct Tempo
{
    double beat = 0.0, samplesPerBeat = 24000.0;
};

struct Reader
{
    struct Grain
    {
        bool on = false;
        double gpos = 0.0, step = 1.0;
        int len = 0, age = 0;
        double gainL = 1.0, gainR = 1.0;
        bool reverse = false;
    };

    const sg::Sample* sample = nullptr;
    double rate = 1.0, baseRate = 1.0, gain = 1.0;
    int mode = 0, loopMode = 0, dirMode = 0;
    bool reverseNote = false;
    int noteOffset = 0;
    double start = 0, end = 0, fadeIn = 0, fadeOut = 0, loopStart = 0, loopEnd = 0, loopXfade = 0;
    double engineRate = 48000.0;
    bool loopOn = false, sampleLoop = false, finished = true;
    double pos = 0.0, head = 0.0;
    int dir = 1;
    Grain grains[24];
    int spawnLeft = 0;
    int64_t lastTick = std::numeric_limits<int64_t>::min();
    int sliceCount = 0, sliceBase = 0;
    double sliceStart = 0, sliceEnd = 0;
    bool sliceDone = true;
    double tailPos = 0;
    int tailDir = 1, tailLeft = 0;
    double tailGain = 1.0, gate = 1.0, accent = 1.0;
    int64_t gateLeft = -1;
    bool gateOpen = true;

    int frames() const { return sample->frames; }
    bool ownLoopUsable() const { return sample->loopStart >= 0 && sample->loopStart + 64 < sample->loopEnd; }

    void setup(const sg::SlotP& p, double rateHz, Draws& rng)
    {
        mode = p.Mode;
        loopMode = p.Loop;
        dirMode = p.Dir;
        finished = sample == nullptr;
        if (sample == nullptr)
            return;
        const double n = frames();
        start = std::clamp((double) p.Start, 0.0, 0.98) * n;
        end = std::clamp((double) p.End, 0.02, 1.0) * (n - 2.0);
        if (end < start + 64.0)
            end = std::min(start + 64.0, n - 2.0);
        fadeIn = sample->sampleRate * p.Fin;
        fadeOut = sample->sampleRate * p.Fout;
        if (loopMode == 2 || loopMode == 3)
        {
            loopOn = dirMode != 2;
            sampleLoop = false;
            if (loopOn && loopMode == 2)
            {
                loopStart = start;
                loopEnd = end;
                loopXfade = std::max(std::min(0.5 * (end - start), 0.01 * sample->sampleRate), 8.0);
            }
            else if (loopOn)
            {
                loopStart = start + 0.45 * (end - start);
                loopEnd = end;
                loopXfade = std::max(0.35 * (loopEnd - loopStart), 8.0);
            }
        }
        else
        {
            loopOn = false;
            sampleLoop = loopMode == 0 && ownLoopUsable() && end + 2.0 >= sample->loopEnd;
        }
        dir = dirMode == 1 ? -1 : 1;
        pos = dirMode == 1 ? end : start;
        head = pos;
        engineRate = rateHz;
        spawnLeft = 0;
        rng.raw();
        sliceDone = true;
        gate = mode == 4 ? 0.0 : 1.0;
        gateLeft = -1;
        gateOpen = true;
        tailLeft = 0;
        accent = 1.0;
    }

    // A reverse note reads slot A backwards from a point before the start, to frame 0.
    void setupReverse(double length, double rateHz)
    {
        mode = loopMode = 0;
        dirMode = 1;
        reverseNote = true;
        finished = false;
        start = 0.0;
        end = frames() - 2.0;
        dir = -1;
        pos = head = std::min(length * rateHz * rate + sample->startOffset, frames() - 2.0);
        engineRate = rateHz;
        gate = 1.0;
        gateLeft = -1;
        gateOpen = true;
        tailLeft = 0;
    }

    double fade(double x) const
    {
        const bool back = dir < 1;
        if (loopOn || reverseNote)
            return fadeIn > 1.0 && !reverseNote ? std::min((back ? end - x : x - start) / fadeIn, 1.0) : 1.0;
        const double travelled = back ? end - x : x - start, remaining = back ? x - start : end - x;
        double g = fadeIn > 1.0 ? std::clamp(travelled / fadeIn, 0.0, 1.0) : 1.0;
        if (fadeOut > 1.0)
            g *= std::clamp(remaining / fadeOut, 0.0, 1.0);
        return g;
    }

    void wrap(double& p, int& d)
    {
        if (loopOn)
        {
            if (d > 0 && p >= loopEnd)
                p = p - loopEnd + loopStart + loopXfade;
            else if (d < 0 && p <= loopStart)
                p = loopEnd - loopXfade - (loopStart - p);
        }
        else if (dirMode == 2)
        {
            if (p >= end)
            {
                p = end - (p - end);
                d = -1;
            }
            else if (p <= start)
            {
                p = start + (start - p);
                d = 1;
            }
        }
        else if (d > 0 && sampleLoop)
        {
            while (p >= sample->loopEnd)
                p -= sample->loopEnd - sample->loopStart;
        }
        else if (reverseNote)
        {
            if (p <= 0.0)
            {
                p = 0.0;
                finished = true;
            }
        }
        else if ((d > 0 && p >= end) || (d < 0 && p <= start))
            finished = true;
    }

    Frame inside(double p) const { return p >= 0.0 && p < frames() - 1.0 ? readSample(*sample, p) : Frame {}; }

    Frame classic(double step)
    {
        if (finished)
            return {};
        Frame v = inside(pos);
        if (loopOn)
        {
            double into = -1.0, other = 0.0;
            if (dir > 0 && pos > loopEnd - loopXfade)
            {
                into = pos - (loopEnd - loopXfade);
                other = into + loopStart;
            }
            else if (dir < 0 && pos < loopStart + loopXfade)
            {
                into = loopStart + loopXfade - pos;
                other = loopEnd - into;
            }
            if (into >= 0.0)
            {
                const Frame w = other >= 0.0 && other < frames() ? readSample(*sample, other) : Frame {};
                const double a = into / loopXfade * kPi / 2.0;
                v = { v.left * std::cos(a) + w.left * std::sin(a), v.right * std::cos(a) + w.right * std::sin(a) };
            }
        }
        const double g = fade(pos);
        pos += step * dir;
        wrap(pos, dir);
        return { v.left * g, v.right * g };
    }

    Frame tick(double pitch, const sg::Params& p, const Tempo& tempo, Draws& rng, double sprayMod, double syncFrames,
               double grainMix)
    {
        if (sample == nullptr)
            return {};
        const double step = rate * pitch;
        Frame out;
        switch (mode)
        {
            case 1: out = stretch(step, p, rng); break;
            case 2: out = cloud(step, p, rng, sprayMod, syncFrames); break;
            case 3: out = slice(step, p, tempo, rng); break;
            case 4: out = ritmo(step, p, tempo, rng); break;
            default:
            {
                const double m = std::clamp(grainMix, 0.0, 1.0);
                if (m < 1.0)
                {
                    const Frame c = classic(step);
                    out = { c.left * (1.0 - m), c.right * (1.0 - m) };
                }
                else if (!finished)
                {
                    pos += dir * step;
                    wrap(pos, dir);
                }
                if (m > 0.0)
                {
                    const Frame c = cloud(step, p, rng, sprayMod, syncFrames);
                    out.left += c.left * m;
                    out.right += c.right * m;
                }
            }
        }
        return { out.left * gain, out.right * gain };
    }

    bool isDone() const
    {
        if (sample == nullptr)
            return true;
        if (mode == 3 || mode == 4)
            return false;
        return finished && tailLeft <= 0 && std::none_of(grains, grains + 24, [](const Grain& g) { return g.on; });
    }

    Grain* freeGrain()
    {
        for (auto& g : grains)
            if (!g.on)
                return &g;
        return nullptr;
    }

    static double hann(const Grain& g) { return 0.5 - 0.5 * std::cos(2.0 * kPi * g.age / g.len); }

    Frame stretch(double step, const sg::Params& p, Draws& rng)
    {
        const int len = std::max((int) (p.stSize * 0.001 * engineRate), 64);
        if (!finished && spawnLeft-- <= 1)
        {
            spawnLeft = len / 4;
            if (Grain* g = freeGrain())
            {
                *g = {};
                g->on = true;
                g->len = len;
                g->step = step;
                g->gpos = std::clamp(head + len * (2.0 * rng.rand() - 1.0) * 0.02 * step, 0.0, frames() - 2.0);
            }
        }
        Frame sum;
        for (auto& g : grains)
            if (g.on)
            {
                const double w = hann(g);
                const Frame v = inside(g.gpos);
                sum.left += v.left * w;
                sum.right += v.right * w;
                g.gpos += g.step;
                g.on = ++g.age < g.len;
            }
        const double f = 0.5 * fade(head);
        if (!finished)
        {
            head += dir * p.stSpeed * baseRate;
            wrap(head, dir);
        }
        return { sum.left * f, sum.right * f };
    }

    void spawnCloudGrain(Grain& g, const sg::Params& p, double step, Draws& rng, double sprayMod)
    {
        g = {};
        g.on = true;
        g.len = std::max((int) ((1.0 + 0.15 * (2.0 * rng.rand() - 1.0)) * p.gSize * 0.001 * engineRate), 64);
        g.reverse = p.gRev > rng.rand();
        double semis = 0.0;
        if (p.gPitch > 0.01f)
        {
            if (p.gQuant)
            {
                static const int q[7] = { 0, 0, 12, -12, 7, 19, 24 };
                const int interval = q[rng.raw() % 7];
                semis = std::abs(interval) > p.gPitch + 0.5 ? 0.0 : interval;
            }
            else
                semis = p.gPitch * (2.0 * rng.rand() - 1.0);
        }
        g.step = std::pow(2.0, semis / 12.0) * step;
        const double spray = std::abs((0.2 * sprayMod + p.gSpray) * sample->sampleRate);
        double position = std::clamp(head + spray * (2.0 * rng.rand() - 1.0), 0.0, frames() - 2.0);
        if (g.reverse)
            position = std::min(g.step * g.len + position, frames() - 2.0);
        g.gpos = position;
        const double angle = ((2.0 * rng.rand() - 1.0) * p.gSpread + 1.0) * kPi / 4.0;
        g.gainL = std::sqrt(2.0) * std::cos(angle);
        g.gainR = std::sqrt(2.0) * std::sin(angle);
    }

    Frame cloud(double step, const sg::Params& p, Draws& rng, double sprayMod, double syncFrames)
    {
        if (!finished && spawnLeft-- <= 1)
        {
            if (Grain* g = freeGrain())
                spawnCloudGrain(*g, p, step, rng, sprayMod);
            const double n = p.gSync ? syncFrames
                                     : engineRate / std::max((double) p.gDens, 0.5) * (1.0 + 0.25 * (2.0 * rng.rand() - 1.0));
            spawnLeft = (int) n < 9 ? 8 : (int) n;
        }
        Frame sum;
        for (auto& g : grains)
            if (g.on)
            {
                const double w = hann(g);
                const Frame v = inside(g.gpos);
                sum.left += v.left * w * g.gainL;
                sum.right += v.right * w * g.gainR;
                if (g.reverse)
                    g.gpos -= g.step;
                else
                {
                    g.gpos += g.step;
                    if (ownLoopUsable())
                        while (g.gpos >= sample->loopEnd)
                            g.gpos -= sample->loopEnd - sample->loopStart;
                }
                g.on = ++g.age < g.len;
            }
        if (!finished)
            head += dir * step * p.gSpeed;
        if (loopOn || dirMode == 2 || sampleLoop)
        {
            const bool was = finished;
            wrap(head, dir);
            finished = was;
        }
        else if (reverseNote)
            head = std::max(head, 0.0);
        else
            head = std::clamp(head, start, end);
        return { sum.left * 0.55, sum.right * 0.55 };
    }

    void startTail(double level)
    {
        tailPos = pos;
        tailDir = dir;
        tailLeft = 144;
        tailGain = level;
    }

    void addTail(Frame& out, double step)
    {
        if (tailLeft <= 0)
            return;
        const Frame v = inside(tailPos);
        const double w = tailLeft / 144.0 * tailGain;
        out.left += v.left * w;
        out.right += v.right * w;
        tailPos += step * tailDir;
        if (--tailLeft == 0)
            tailGain = 1.0;
    }

    Frame slice(double step, const sg::Params& p, const Tempo& tempo, Draws& rng)
    {
        const int64_t k = p.slAuto ? (int64_t) std::floor(tempo.beat / divisionBeats(p.slDiv) + 1e-9) : 0;
        const int n = std::clamp(p.slN, 1, 64);
        int s = -1;
        if (lastTick == std::numeric_limits<int64_t>::min())
        {
            sliceBase = ((noteOffset % n) + n) % n;
            sliceCount = 1;
            s = sliceBase;
        }
        else if (k != lastTick)
        {
            if (p.slOrder == 0)
                s = (sliceCount + sliceBase) % n;
            else if (p.slOrder == 1)
                s = (int) (rng.raw() % (uint32_t) n);
            else
            {
                const int q = sliceCount % (p.slN < 2 ? 1 : 2 * n - 2);
                s = q < n ? q : 2 * n - 2 - q;
            }
            ++sliceCount;
        }
        lastTick = k;
        if (s >= 0)
        {
            if (!sliceDone)
                startTail(1.0);
            const double length = (end - start) / n;
            sliceStart = start + s * length;
            sliceEnd = sliceStart + length;
            const bool forward = (dirMode != 1) != (p.slRev > rng.rand());
            dir = forward ? 1 : -1;
            pos = forward ? sliceStart : sliceEnd - 1.0;
            sliceDone = false;
        }
        Frame out;
        if (!sliceDone)
        {
            const double f = 0.003 * sample->sampleRate;
            const double edge = std::clamp((pos - sliceStart) / f, 0.0, 1.0) * std::clamp((sliceEnd - pos) / f, 0.0, 1.0);
            const Frame v = inside(pos);
            out = { v.left * edge, v.right * edge };
            pos += dir * step;
            sliceDone = dir > 0 ? pos >= sliceEnd : pos <= sliceStart;
        }
        addTail(out, step);
        return out;
    }

    Frame ritmo(double step, const sg::Params& p, const Tempo& tempo, Draws& rng)
    {
        const double d = divisionBeats(p.rtDiv);
        const auto k = (int64_t) std::floor(tempo.beat / d + 1e-9);
        const double gateLength = std::max((double) p.rtGate, 0.01) * d * tempo.samplesPerBeat;
        bool hit = false;
        double hitAccent = 1.0;
        if (lastTick == std::numeric_limits<int64_t>::min())
            hit = true;
        else if (k != lastTick)
        {
            const int bit = (int) (((k % 16) + 16) % 16);
            hit = ((rhythmMask(p.rtPat) >> bit) & 1) != 0 && p.rtProb > rng.rand();
            hitAccent = k % 4 == 0 ? 1.0 : 0.78;
        }
        lastTick = k;
        if (hit)
        {
            if (!finished && gate > 0.001)
                startTail(gate * accent);
            finished = false;
            dir = dirMode == 1 ? -1 : 1;
            pos = dirMode == 1 ? end : start;
            gate = 0.0;
            gateOpen = true;
            gateLeft = (int64_t) gateLength;
            accent = hitAccent;
        }
        Frame out;
        if (!finished && gate > 0.0001)
        {
            const Frame c = classic(step);
            out = { c.left * gate * accent, c.right * gate * accent };
        }
        if (gateOpen)
        {
            gate = std::min(gate + 1.0 / (0.002 * engineRate), 1.0);
            if (gateLeft >= 0 && gateLeft-- <= 1)
                gateOpen = false;
        }
        else
            gate = std::max(gate - 1.0 / (0.004 * engineRate), 0.0);
        addTail(out, step);
        return out;
    }
};
} // namespace reference
