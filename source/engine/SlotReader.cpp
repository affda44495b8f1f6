/*
 * Prepares a slot's reader for a note and renders its time-stretch, slice and rhythm modes frame
 * by frame. A setup call comes first: it derives the region, loop and starting position from the
 * sample and clears what an earlier note left behind. Stretch moves a scan head and spawns
 * overlapping grains around it, while slices and rhythm hits move the playing position whenever
 * the tempo grid reaches another step. A jump that cuts off running sound hands the old position
 * to a short fading tail, which is mixed in on top.
 */
#include "engine/SlotReader.h"

#include "engine/SampleRead.h"
#include "engine/SlotReaderFrame.h"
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

// The small addend absorbs rounding just below a grid line: 0.3 / 0.1 comes out slightly under 3
// and would otherwise floor to 2.
inline int64_t floorStep(double beat, double division) noexcept
{
    return (int64_t) std::floor(beat / division + 1e-9);
}

// The remainder takes the sign of k, so step -1 of 16 would give -1; it becomes 15 here.
inline int nonNegativeMod(int64_t k, int m) noexcept
{
    const auto r = (int) (k % m);
    return r < 0 ? r + m : r;
}
} // namespace

// Starts the window at 0; the caller fills in position, step, direction and gains. The length must
// not be 0, as it is a divisor.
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

uint16_t rhythmPattern(int choice) noexcept
{
    static constexpr uint16_t masks[8] = { 0xFFFF, 0x5555, 0x4925, 0x2491, 0x0489, 0xDDDD, 0xAAAA, 0x6D2B };
    return masks[std::clamp(choice, 0, 7)];
}

// Keeps the region at least 64 frames long where the sample allows it, and its end two frames
// short of the sample's length. With 1000 frames and Start and End both 0.5, start is 500, end
// comes out as 499 and is moved to 564.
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
            // A cross-fade of 10 ms, at most half the region and at least 8 frames: at 48 kHz that
            // is 480 frames, but 300 in a region of 600.
            loopXfade = std::max(std::min(0.5 * (end - start), 0.01 * sample->sampleRate), 8.0);
        }
        else
        {
            // Loops the last 55 percent of the region: for 0 to 1000 the loop is 450 to 1000 with
            // a cross-fade of 192.5 frames.
            loopStart = start + 0.45 * (end - start);
            loopEnd = end;
            loopXfade = std::max(0.35 * (loopEnd - loopStart), 8.0);
        }
        return;
    }
    // The recording's own loop counts only if the region reaches its end. The two frames of slack
    // matter because the region's end never passes frames - 2, which would rule out a loop ending
    // at the last frame.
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

    // The second sample starts at the same fraction of its length: frame 500 of 1000 becomes frame
    // 1000 of 2000.
    pos2 = (sample2 != nullptr && sample2->frames > 0)
               ? pos / (double) std::max(sample->frames, 1) * (double) sample2->frames
               : 0.0;
    head = pos;
    engineRate = rateOfEngine;

    for (auto& g : grains)
        g.on = false;
    grainsOn = 0;
    dropCloud();
    spawnLeft = 0;
    lastTick = kNoTick;
    // The value is dropped, but the draw advances the generator, so removing it would change the
    // random choices that follow.
    rng.next();
    sliceDone = true;
    // A closed gate keeps the first hit from starting a tail, as nothing has sounded yet.
    gate = mode == mode::ritmo ? 0.0f : 1.0f;
    gateLeft = -1;
    gateOpen = true;
    tailLeft = 0;
    accent = 1.0f;
}

// startFrame is taken as given, without clamping to the sample.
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
    dropCloud();
    gate = 1.0f;
    gateOpen = true;
    gateLeft = -1;
    tailLeft = 0;
}

// Returns null when no grain is free, and stretch() then skips that spawn. The grain is not taken
// until begin() marks it on.
Grain* SlotReader::freeGrain() noexcept
{
    if (grainsOn >= kGrains)
        return nullptr;
    for (auto& g : grains)
        if (!g.on)
            return &g;
    return nullptr;
}

// Separates time from pitch: the head advances by stSpeed, while the grains read at step. At 100
// ms and 48 kHz a grain lasts 4800 frames and one starts every 1200, so about four overlap.
void SlotReader::stretch(float& left, float& right, double step, const Params& params, Rng& rng) noexcept
{
    const int32_t len = std::max((int32_t) (params.stSize * 0.001 * engineRate), (int32_t) 64);
    const double n = (double) sample->frames;
    if (!finished && spawnLeft-- <= 1)
    {
        spawnLeft = len / 4;
        // Frames still buffered were summed without the coming grain, so the buffer is settled
        // before a grain slot is searched for.
        if (cloudAt < cloudCount)
            settleCloud(false);
        if (Grain* g = freeGrain())
        {
            g->begin(len);
            g->reverse = false;
            g->step = step;
            // Shifts the grain by up to 2 percent of its length either way: 96 frames for a length
            // of 4800 at step 1.
            g->gpos = clampLowWins(head + len * (2.0 * rng.unit() - 1.0) * 0.02 * step, 0.0, n - 2.0);
            g->gainL = g->gainR = 1.0f; // a window times 1 is the window: the cloud's sum is the plain one
            ++grainsOn;
        }
    }

    // The grains' windowed frames summed in index order, buffered up to the next spawn as the
    // cloud's are.
    float sumL = 0.0f, sumR = 0.0f;
    nextCloudFrame(sumL, sumR, false);
    // Four Hann windows a quarter length apart add up to 2, hence the factor 0.5.
    const float fg = 0.5f * fadeGain(head);
    left = sumL * fg;
    right = sumR * fg;

    if (!finished)
    {
        head += dir * params.stSpeed * baseRate;
        wrap(head, dir);
    }
}

// Copies the current position and direction, so it has to run before the caller moves them.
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
    // Falls in a straight line from full level to 1/144 on the last frame.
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
    // slRev is the chance of flipping the slot's direction. The draw is below 1, so 0 never flips
    // and 1 always does.
    const bool forward = (dirMode != dir::backward) != (params.slRev > rng.unit());
    dir = forward ? +1 : -1;
    pos = forward ? sliceStart : sliceEnd - 1.0;
    sliceDone = false;
}

void SlotReader::slice(float& left, float& right, double step, const Params& params, const Tempo& tempo,
                       Rng& rng) noexcept
{
    // Without slAuto the step stays 0, so only the note's first slice plays.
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
            // Runs up and down without repeating the end slices: for n = 4 the period is 6 and the
            // counts 0 to 5 give 0, 1, 2, 3, 2, 1. A single slice uses period 1, since 2n - 2
            // would be a modulo by zero.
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
        // Fades 3 ms at both slice edges, measured in sample frames, to avoid clicks.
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
    // The tail needs the old position, gate and accent, so it starts before they are overwritten.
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
    // Gate length in engine frames: 0.5 of a quarter-beat division at 24000 samples per beat is
    // 3000.
    const double gateFrames = std::max(params.rtGate, 0.01f) * d * tempo.samplesPerBeat;
    if (lastTick == kNoTick)
    {
        lastTick = k;
        // The first frame of a note hits whatever the pattern and probability say.
        hit(1.0f, gateFrames);
    }
    else if (k != lastTick)
    {
        lastTick = k;
        // The step comes from the beat position, not from the note's start, so the pattern stays
        // aligned with the tempo.
        const bool stepSet = ((rhythmPattern(params.rtPat) >> nonNegativeMod(k, 16)) & 1u) != 0;
        if (stepSet && params.rtProb > rng.unit())
            hit(nonNegativeMod(k, 4) == 0 ? 1.0f : 0.78f, gateFrames);
    }

    // While the gate is shut the sample is not read, so its position stands still.
    if (!finished && gate > 0.0001f)
    {
        float l = 0.0f, r = 0.0f;
        classic(l, r, step, 1.0);
        left = l * gate * accent;
        right = r * gate * accent;
    }
    if (gateOpen)
    {
        // Opens over 2 ms and closes over 4 ms: 96 and 192 frames at 48 kHz.
        gate = std::min(gate + (float) (1.0 / (0.002 * engineRate)), 1.0f);
        if (gateLeft >= 0 && gateLeft-- <= 1)
            gateOpen = false;
    }
    else
        gate = std::max(gate - (float) (1.0 / (0.004 * engineRate)), 0.0f);
    addTail(left, right, step);
}

float SlotReader::viewPosition() const noexcept
{
    if (sample == nullptr)
        return -1.0f;
    const double frames = sample->frames < 2 ? 1.0 : (double) sample->frames;
    // The grain modes move head and not pos, so head is what shows their progress.
    const bool scans = mode == mode::stretch || mode == mode::grani;
    return (float) ((scans ? head : pos) / frames);
}
} // namespace sg
