/*
 * Turns a slot's sample into stereo output and moves its read position on, either one frame at a
 * time or as a run of frames for one block. A plain frame is read at the current position, faded,
 * and only then is the position advanced and wrapped at the loop or region bounds. The one-frame
 * path and the run share position, direction and the finished flag, so the run must hand these
 * back in the state that single frames would have left. Its shortcuts apply only where seam, edges
 * and fades cannot matter; the other frames go through the full reading.
 */
#pragma once
// The per-frame reading of a slot reader, inlined into the voice chain that calls it for
// every frame of every voice.
#include "engine/FastMath.h"
#include "engine/LoopWrap.h"
#include "engine/SampleRead.h"
#include "engine/SlotReader.h"

#include <algorithm>
#include <cmath>

namespace sg
{
inline float SlotReader::fadeGain(double x) const noexcept { return fadeGain(x, dir); }

// The gain depends on position, not on elapsed time. With start 0, end 1000, fadeIn 100 and
// fadeOut 200, a forward reader gets 0.5 at 50 and again 0.5 at 900. A backward reader measures
// its fade-in from end instead.
inline float SlotReader::fadeGain(double x, int32_t direction) const noexcept
{
    const bool backward = direction < 1;
    if (loopOn || reverseNote)
    {
        // A looping voice does not run out at end, so only the fade-in counts here. Lengths of 1
        // or less mean no fade, which also keeps zero out of the division.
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

// May answer false although the gain is 1, as for a reverse note with a long fadeIn. That only
// costs plainRun its shortcut; a wrong true would drop a fade.
inline bool SlotReader::fadesNever() const noexcept
{
    return !(fadeIn > 1.0) && (loopOn || reverseNote || !(fadeOut > 1.0));
}

// The order of the cases sets their priority: region loop, ping-pong, the sample's own loop,
// reverse note, then a plain end. plainRun picks its bounds in the same order, so a change here
// must be made there too.
inline void SlotReader::wrap(double& p, int32_t& d) noexcept
{
    const bool forward = d > 0;
    if (loopOn)
    {
        if (forward && p >= loopEnd)
        {
            // Landing loopXfade past loopStart continues where the seam's second read had arrived.
            // With a loop of 100 to 500 and a cross-fade of 50, position 503 becomes 153, while
            // 499 was already blending in frame 149.
            p = p - loopEnd + loopStart + loopXfade;
            // A step longer than the loop can still overshoot after one jump back, so the rest is
            // folded in here.
            if (p >= loopEnd)
                p = intoLoopForward(p, loopStart + loopXfade, loopEnd);
        }
        else if (!forward && p <= loopStart)
        {
            p = loopEnd - loopXfade - (loopStart - p);
            if (p <= loopStart)
                p = intoLoopBackward(p, loopStart, loopEnd - loopXfade);
        }
        return;
    }
    if (dirMode == dir::pingPong)
    {
        if (p >= end)
        {
            // The overshoot is mirrored at the bound, so the turn keeps its exact timing: 1003
            // with end 1000 becomes 997.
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
    // The sample may have been swapped (wave blend) for one without a loop of its own: its
    // length of zero or less would never bring the position back.
    if (forward && sampleLoop && sample->hasOwnLoop())
    {
        if (p >= (double) sample->loopEnd)
        {
            p -= (double) (sample->loopEnd - sample->loopStart);
            if (p >= (double) sample->loopEnd)
                p = intoLoopForward(p, sample->loopStart, sample->loopEnd);
        }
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
    // The position is left past the bound; classic then gives silence and no longer advances.
    if ((forward && p >= end) || (!forward && p <= start))
        finished = true;
}

inline bool SlotReader::inSeam(double p, int32_t d) const noexcept
{
    if (!loopOn)
        return false;
    // The comparisons are strict, so with a cross-fade of zero a position between the loop bounds
    // is in no seam and classicValue does not divide by zero.
    return d > 0 ? p > loopEnd - loopXfade : p < loopStart + loopXfade;
}

inline bool SlotReader::blendsSecond() const noexcept
{
    // Both waves can resolve to the same sample, and a tiny blend is inaudible, so the second read
    // is skipped in these cases. classicAdvance still moves pos2, which keeps it in place for when
    // the blend rises.
    return sample2 != nullptr && sample2 != sample && blend > 0.001f;
}

inline StereoValue SlotReader::classicValue() const noexcept
{
    StereoValue v = readInside(*sample, pos);

    if (inSeam(pos, dir))
    {
        const bool forward = dir > 0;
        // The distance into the seam, counted in the direction of travel; it also places the
        // second read, just after loopStart or just before loopEnd.
        const double into = forward ? pos - (loopEnd - loopXfade) : loopStart + loopXfade - pos;
        const StereoValue w = readInside(*sample, forward ? into + loopStart : loopEnd - into);
        // An equal-power cross-fade over the seam: cos and sin of a quarter turn times the way in.
        double cq = 1.0, sq = 0.0;
        quarterCosSin(std::clamp(into / loopXfade, 0.0, 1.0), cq, sq);
        const auto c = (float) cq, s = (float) sq;
        v.left = v.left * c + w.left * s;
        v.right = v.right * c + w.right * s;
    }

    if (blendsSecond())
    {
        const StereoValue w = readInside(*sample2, pos2);
        v.left = v.left * (1.0f - blend) + w.left * blend;
        v.right = v.right * (1.0f - blend) + w.right * blend;
    }
    return v;
}

inline void SlotReader::classicAdvance(double step, double pitch) noexcept
{
    pos += step * dir;
    wrap(pos, dir);

    if (sample2 != nullptr)
    {
        // The second sample has its own rate, so it takes the bare pitch and not step. As dir is
        // read after wrap, both positions turn in the same frame.
        pos2 += dir * pitch * rate2;
        if (sample2->hasOwnLoop() && pos2 >= sample2->loopEnd)
        {
            pos2 -= (double) (sample2->loopEnd - sample2->loopStart);
            if (pos2 >= sample2->loopEnd)
                pos2 = intoLoopForward(pos2, sample2->loopStart, sample2->loopEnd);
        }
        if (pos2 < 0.0)
            pos2 = 0.0;
    }
}

inline void SlotReader::classic(float& left, float& right, double step, double pitch) noexcept
{
    if (finished)
    {
        left = right = 0.0f;
        return;
    }
    const StereoValue v = classicValue();
    const float g = fadeGain(pos);
    left = v.left * g;
    right = v.right * g;
    classicAdvance(step, pitch);
}

inline bool SlotReader::readsPlainly(float grainMix) const noexcept
{
    // A caller needs this answer before a plain reading, because plainFrame and plainRun use
    // sample without a null check.
    return sample != nullptr && mode == mode::classico && !(grainMix > 0.0f);
}

inline void SlotReader::plainFrame(float& left, float& right, double pitch) noexcept
{
    float l = 0.0f, r = 0.0f;
    classic(l, r, rate * pitch, pitch);
    left = l * gain;
    right = r * gain;
}

// Below this weight, about -66 dB, a run outputs zero and the position stands still instead of
// running on.
inline bool SlotReader::readsAt(bool plays, float weight) noexcept { return plays && weight > 0.0005f; }

// Renders pairs while both frames read the interior, and returns the first frame it did not
// render, which can be the k it was given. It needs a stereo sample without fades, region loop or
// ping-pong, as plainRun ensures.
inline int SlotReader::straightPairs(bool plays, const double* pitch, const float* weight, int k, int n, float* left,
                                      float* right, bool* done, double& p, int32_t& d, double hi, double lo) noexcept
{
    const int16_t* data = sample->data.data();
    const auto limit = (uint64_t) interiorLimit(sample->frames);
    const float scale = sample->scale;
    while (k + 1 < n && readsAt(plays, weight[k]) && readsAt(plays, weight[k + 1]))
    {
        const auto i0 = (int64_t) p;
        const double p1 = p + rate * pitch[k] * d;
        const auto i1 = (int64_t) p1;
        // The unsigned cast turns a negative index into a huge one, so one comparison rejects both
        // ends. Leaving here happens before anything is stored, so plainRun can take the frame
        // singly.
        if ((uint64_t) (i0 - 1) >= limit || (uint64_t) (i1 - 1) >= limit || p1 >= hi || p1 <= lo)
            break;
        const double p2 = p1 + rate * pitch[k + 1] * d;
        const PlainRead a { data + 2 * (i0 - 1), (float) (p - (double) i0), 1.0f, weight[k], k };
        const PlainRead b { data + 2 * (i1 - 1), (float) (p1 - (double) i1), 1.0f, weight[k + 1], k + 1 };
        finishPlainReads(a, b, scale, gain, left, right);
        done[k] = done[k + 1] = false;
        p = p2;
        k += 2;
        // Crossing a bound after the second frame affects only what follows: the pair stands, and
        // k - 1 is the frame after which the reader may be done.
        if (p2 >= hi || p2 <= lo)
        {
            wrap(p, d);
            done[k - 1] = finished && isDone();
            break;
        }
    }
    return k;
}

inline void SlotReader::plainRun(bool plays, const double* pitch, const float* weight, int n, float* left, float* right,
                                 bool* done) noexcept
{
    // The paired reads assume interleaved stereo and a single sample, so other layouts and wave
    // blends take the full reading for every frame.
    if (sample->channels != 2 || sample2 != nullptr)
    {
        for (int k = 0; k < n; ++k)
        {
            left[k] = right[k] = 0.0f;
            if (readsAt(plays, weight[k]))
            {
                plainFrame(left[k], right[k], pitch[k]);
                left[k] *= weight[k];
                right[k] *= weight[k];
            }
            done[k] = isDone();
        }
        return;
    }
    // The position and direction live in locals for the run; the members catch up whenever a
    // frame needs the full reading (an edge, the loop seam, an ended reader) and at the end.
    double p = pos;
    int32_t d = dir;
    const int16_t* data = sample->data.data();
    const auto limit = (uint64_t) interiorLimit(sample->frames);
    const float scale = sample->scale;
    // Without fades every frame's fade gain is exactly 1, whatever the position.
    const bool unfaded = fadesNever();
    // Without a region loop or ping-pong the direction stays, and the wrap acts only at or past
    // one bound: between them the run leaves it out.
    const bool bounded = !loopOn && dirMode != dir::pingPong;
    // Infinite bounds never trigger, so only the side that wrap would act on is set. The own loop
    // keeps the direction, so hi stays valid after each jump.
    double hi = HUGE_VAL, lo = -HUGE_VAL;
    if (d > 0 && sampleLoop && sample->hasOwnLoop())
        hi = (double) sample->loopEnd;
    else if (reverseNote)
        lo = 0.0;
    else if (d > 0)
        hi = end;
    else
        lo = start;
    // Interior reads wait for a partner and are interpolated two at a time.
    PlainRead waiting {};
    bool isWaiting = false;
    const bool straight = unfaded && bounded;
    for (int k = 0; k < n; ++k)
    {
        // A waiting read must find its partner first; otherwise a pair would be started while an
        // earlier frame is still unfinished.
        if (straight && !isWaiting && !finished)
        {
            k = straightPairs(plays, pitch, weight, k, n, left, right, done, p, d, hi, lo);
            if (k >= n)
                break;
        }
        left[k] = right[k] = 0.0f;
        if (readsAt(plays, weight[k]))
        {
            const auto i = (int64_t) p;
            if (finished || inSeam(p, d) || (uint64_t) (i - 1) >= limit)
            {
                pos = p;
                dir = d;
                plainFrame(left[k], right[k], pitch[k]);
                left[k] *= weight[k];
                right[k] *= weight[k];
                p = pos;
                d = dir;
            }
            else
            {
                // The read keeps its own weight, fade and frame index, so it can be completed
                // later, after p has moved on.
                const PlainRead read { data + 2 * (i - 1), (float) (p - (double) i), unfaded ? 1.0f : fadeGain(p, d),
                                       weight[k], k };
                if (isWaiting)
                    finishPlainReads(waiting, read, scale, gain, left, right);
                else
                    waiting = read;
                isWaiting = !isWaiting;
                p += rate * pitch[k] * d;
                if (!bounded || p >= hi || p <= lo)
                    wrap(p, d);
            }
        }
        // A plain reader that has not finished is not done.
        done[k] = finished && isDone();
    }
    // An odd number of interior reads leaves one without a partner; without this step its frame
    // would stay silent.
    if (isWaiting)
        finishPlainRead(waiting, scale, gain, left, right);
    pos = p;
    dir = d;
}

inline void SlotReader::tick(float& left, float& right, double pitch, const Params& params, const Tempo& tempo, Rng& rng,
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
                // With grains alone the plain position still moves, so turning the mix down later
                // does not resume from an old place.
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

inline bool SlotReader::isDone() const noexcept
{
    if (sample == nullptr)
        return true;
    // These modes never report an end of their own, so the voice has to be ended from outside the
    // reader.
    if (mode == mode::slice || mode == mode::ritmo)
        return false;
    // Reaching the end of the sample is not enough: grains still sounding and the remaining tail
    // must run out too.
    return finished && grainsOn == 0 && tailLeft <= 0;
}

} // namespace sg
