// The granular cloud of a slot reader: windowed grains started at random around a moving read
// head, each with its own pitch offset, direction and pan.
#include "engine/SampleRead.h"
#include "engine/SlotReader.h"

#include <algorithm>
#include <cmath>

namespace sg
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Intervals a quantised grain may take: unison twice, octave up and down, fifth, octave and fifth, two octaves.
constexpr int kGrainIntervals[7] = { 0, 0, 12, -12, 7, 19, 24 };

inline double clampLowWins(double x, double lo, double hi) noexcept { return std::max(lo, std::min(x, hi)); }
} // namespace

void SlotReader::spawnCloud(Grain& g, const Params& params, double step, Rng& rng, float sprayMod) noexcept
{
    const double n = (double) sample->frames;
    const float r1 = rng.unit();
    const auto len = std::max((int32_t) ((1.0 + 0.15 * (2.0 * r1 - 1.0)) * params.gSize * 0.001 * engineRate),
                              (int32_t) 64);
    g.begin(len);
    g.reverse = params.gRev > rng.unit();

    double semitones = 0.0;
    if (params.gPitch > 0.01f)
    {
        if (params.gQuant)
        {
            const int interval = kGrainIntervals[rng.next() % 7u];
            semitones = std::abs(interval) > params.gPitch + 0.5f ? 0.0 : (double) interval;
        }
        else
            semitones = params.gPitch * (2.0 * rng.unit() - 1.0);
    }
    g.step = std::exp2(semitones / 12.0) * step;

    const double spraySeconds = std::abs((0.2 * sprayMod + params.gSpray) * sample->sampleRate);
    double position = clampLowWins(head + spraySeconds * (2.0 * rng.unit() - 1.0), 0.0, n - 2.0);
    if (g.reverse)
        position = std::min(g.step * g.len + position, n - 2.0);
    g.gpos = position;

    const double angle = ((2.0 * rng.unit() - 1.0) * params.gSpread + 1.0) * kPi / 4.0;
    g.gainL = (float) (1.4142135 * std::cos(angle));
    g.gainR = (float) (1.4142135 * std::sin(angle));
}

void SlotReader::endHeadTravel() noexcept
{
    if (loopOn || dirMode == dir::pingPong || sampleLoop)
    {
        const bool wasFinished = finished; // the head wraps; only the playhead may end the reader
        wrap(head, dir);
        finished = wasFinished;
    }
    else if (reverseNote)
        head = std::max(head, 0.0);
    else
        head = std::clamp(head, start, end);
}

void SlotReader::cloud(float& left, float& right, double step, const Params& params, Rng& rng, float sprayMod,
                       double syncFrames) noexcept
{
    if (!finished && spawnLeft-- <= 1)
    {
        if (Grain* g = freeGrain())
        {
            spawnCloud(*g, params, step, rng, sprayMod);
            ++grainsOn;
        }
        const double interval = params.gSync ? syncFrames
                                             : engineRate / std::max(params.gDens, 0.5f)
                                                   * (1.0 + 0.25 * (2.0 * rng.unit() - 1.0));
        const auto frames = (int32_t) interval;
        spawnLeft = frames < 9 ? 8 : frames;
    }

    float sumL = 0.0f, sumR = 0.0f;
    if (grainsOn > 0)
    {
        const FrameSource src(*sample);
        const bool ownLoop = sample->hasOwnLoop();
        const double loopEndFrame = (double) sample->loopEnd;
        const double loopLength = (double) (sample->loopEnd - sample->loopStart);
        for (auto& g : grains)
        {
            if (!g.on)
                continue;
            const float w = g.window();
            const StereoValue v = src.read(g.gpos);
            if (g.reverse)
                g.gpos -= g.step;
            else
            {
                g.gpos += g.step;
                if (ownLoop)
                    while (g.gpos >= loopEndFrame)
                        g.gpos -= loopLength;
            }
            sumL += v.left * w * g.gainL;
            sumR += v.right * w * g.gainR;
            g.advanceWindow();
            if (++g.age >= g.len)
            {
                g.on = false;
                --grainsOn;
            }
        }
    }
    left = sumL * 0.55f;
    right = sumR * 0.55f;

    if (!finished)
        head += dir * step * params.gSpeed;
    endHeadTravel();
}
} // namespace sg
