/*
 * Records the dry input into a ring buffer and, whenever the song position enters a new grid step,
 * draws at random whether to replay a recent stretch of it. process drives this sample by sample:
 * it records, lets startGlitch fix the segment and its variations, has readGlitch produce the wet
 * sample, and blends it in. The replay state lasts across blocks, and prepare must size the
 * buffers before process does anything.
 */
#include "sorvel/fx/Glitch.h"

#include "engine/Tables.h"

#include <algorithm>
#include <cmath>

namespace sg
{
void Glitch::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = (size_t) std::floor(8.0 * sampleRate);
    bufL.assign(length, 0.0f);
    bufR.assign(length, 0.0f);
    reset();
}

void Glitch::reset()
{
    std::fill(bufL.begin(), bufL.end(), 0.0f);
    std::fill(bufR.begin(), bufR.end(), 0.0f);
    writePos = 0;
    active = false;
    // No real step has this value, so the first sample processed after a reset counts as a new
    // step and draws.
    lastStep = INT64_MIN;
    mixEnv = 0.0f;
}

void Glitch::startGlitch(const Settings& s, double sliceLength, int64_t stepLength)
{
    active = true;
    segLen = sliceLength;
    // A stutter halves the slice one to three times: 12000 samples become 6000, 3000 or 1500, but
    // no fewer than 64.
    if (rng.unit() < s.stutter)
        segLen = std::max(sliceLength / (double) (2u << (rng.next() % 3u)), 64.0);
    // The segment is the stretch just recorded, ending before the current sample.
    start = (double) writePos - segLen;
    reverse = rng.unit() < s.reverse;
    rate = 1.0;
    if (rng.unit() < s.pitch)
        rate = rng.unit() < 0.5f ? 2.0 : 0.5;
    stop = rng.unit() < s.stop;
    offset = 0.0;
    remaining = total = stepLength;
}

void Glitch::readGlitch(float& wetL, float& wetR)
{
    const double length = (double) bufL.size();
    // With stop set the read speed falls linearly from full to almost nothing over the step.
    double effectiveRate = rate;
    if (stop)
        effectiveRate *= std::max(0.0, (double) remaining / (double) (total < 2 ? 1 : total));

    double p = std::fmod(offset, segLen);
    if (reverse)
        p = (segLen - 1.0) - p;

    double pos = start + p;
    while (pos < 0.0)
        pos += length;
    const double whole = std::floor(pos);
    const auto i0 = (size_t) whole % bufL.size();
    const auto i1 = i0 + 1 < bufL.size() ? i0 + 1 : 0;
    const auto f = (float) (pos - whole);
    wetL = bufL[i0] + f * (bufL[i1] - bufL[i0]);
    wetR = bufR[i0] + f * (bufR[i1] - bufR[i0]);

    // 2 ms fades at both ends of the segment keep the loop points from clicking.
    const auto edge = (float) std::clamp(std::min(p, segLen - 1.0 - p) / (0.002 * sampleRate), 0.0, 1.0);
    // At 48 kHz the fade is 96 samples long, so a 64-sample segment never rises above about a
    // third of full level.
    wetL *= edge;
    wetR *= edge;

    offset += effectiveRate;
    if (remaining-- <= 1)
        active = false;
}

void Glitch::process(float* left, float* right, int n, const Settings& s, const FxTime& time)
{
    if (! s.on || bufL.empty())
        return;

    const double grid = divisionBeats(s.gridDivision);
    const double beatsPerSample = time.beatsPerSample(sampleRate);
    const double samplesPerBeat = 1.0 / beatsPerSample;
    double slice = samplesPerBeat * divisionBeats(s.sliceDivision);
    slice = slice < 64.0 ? 64.0 : std::min(slice, 0.45 * (double) bufL.size());
    const auto stepLength = (int64_t) (samplesPerBeat * grid);

    for (int i = 0; i < n; ++i)
    {
        bufL[writePos] = storable(left[i]);
        bufR[writePos] = storable(right[i]);

        // The small addition keeps a position rounded just below a grid line from being counted in
        // the previous step.
        const auto step = (int64_t) std::floor((time.beat + i * beatsPerSample) / grid + 1e-9);
        if (step != lastStep)
        {
            lastStep = step;
            if (rng.unit() < s.probability)
                startGlitch(s, slice, stepLength);
            else
                active = false;
        }

        float wetL = 0.0f, wetR = 0.0f;
        if (active)
            readGlitch(wetL, wetR);
        const float target = active ? 1.0f : 0.0f;

        // The envelope closes about 2% of the gap per sample, so switching between dry and replay
        // takes some 50 samples instead of jumping.
        mixEnv += (target - mixEnv) * 0.02f;
        const float m = mixEnv * s.mix;
        left[i] = left[i] * (1.0f - m) + wetL * m;
        right[i] = right[i] * (1.0f - m) + wetR * m;

        writePos = (writePos + 1) % bufL.size();
    }
}
} // namespace sg
