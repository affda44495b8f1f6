// The granular cloud of a slot reader: windowed grains started at random around a moving read
// head, each with its own pitch offset, direction and pan.
#include "engine/LoopWrap.h"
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

namespace
{
// How a grain moves on: a reversed one steps back, a forward one wraps at the sample's own loop.
struct GrainTravel
{
    bool ownLoop;
    double loopEndFrame;
    double loopLength;

    GrainTravel(const Sample& s, bool wraps) noexcept
        : ownLoop(wraps && s.hasOwnLoop()), loopEndFrame((double) s.loopEnd),
          loopLength((double) (s.loopEnd - s.loopStart))
    {
    }

    template <bool reverse, bool wraps>
    [[gnu::always_inline]] void move(double& gpos, double step) const noexcept
    {
        if constexpr (reverse)
            gpos -= step;
        else
        {
            gpos += step;
            if constexpr (wraps)
                if (gpos >= loopEndFrame)
                {
                    gpos -= loopLength;
                    if (gpos >= loopEndFrame)
                        gpos = intoLoopForward(gpos, loopEndFrame - loopLength, loopEndFrame);
                }
        }
    }

    void move(double& gpos, double step, bool reverse) const noexcept
    {
        if (reverse)
            move<true, false>(gpos, step);
        else if (ownLoop)
            move<false, true>(gpos, step);
        else
            move<false, false>(gpos, step);
    }
};

// One grain on its way through a run of frames, in locals: through the grain's fields each
// step would wait on a store.
struct GrainRun
{
    double gpos, c, prev;
    const double step, twice;

    explicit GrainRun(const Grain& g) noexcept
        : gpos(g.gpos), c(g.winCos), prev(g.winPrev), step(g.step), twice(g.winTwiceCos)
    {
    }

    template <bool reverse, bool wraps>
    [[gnu::always_inline]] void move(const GrainTravel& travel) noexcept
    {
        travel.move<reverse, wraps>(gpos, step);
    }

    [[gnu::always_inline]] float window() noexcept
    {
        const auto w = (float) (0.5 - 0.5 * c);
        const double next = twice * c - prev;
        prev = c;
        c = next;
        return w;
    }
};

#if defined(__SSE2__)
// Two frames per vector: lanes left, right of the first frame, then of the second. Unchecked,
// every position of the run must be known to read interior frames.
template <bool stereo, bool reverse, bool wraps, bool checked>
int32_t renderPairs(GrainRun& run, const Grain& g, const FrameSource& src, const GrainTravel& travel, float* mix,
                    int32_t n) noexcept
{
    const auto limit = (uint64_t) interiorLimit(src.frames);
    const __m128 gains = _mm_setr_ps(g.gainL, g.gainR, g.gainL, g.gainR);
    const __m128 scale = _mm_set1_ps(src.scale);
    int32_t k = 0;
    for (; k + 2 <= n; k += 2, mix += 4)
    {
        const double c1 = run.twice * run.c - run.prev;
        const __m128d cs = _mm_setr_pd(run.c, c1);
        run.prev = c1;
        run.c = run.twice * c1 - run.c;
        const __m128 w2 = _mm_cvtpd_ps(_mm_sub_pd(_mm_set1_pd(0.5), _mm_mul_pd(_mm_set1_pd(0.5), cs)));
        const __m128 w = _mm_unpacklo_ps(w2, w2);

        const double x0 = run.gpos;
        run.move<reverse, wraps>(travel);
        const double x1 = run.gpos;
        run.move<reverse, wraps>(travel);
        // Truncating to 32 bits floors every interior position; any other fails the test and
        // takes the general read.
        const __m128d xs = _mm_setr_pd(x0, x1);
        const __m128i is = _mm_cvttpd_epi32(xs);
        const auto i0 = (int64_t) _mm_cvtsi128_si32(is), i1 = (int64_t) _mm_cvtsi128_si32(_mm_srli_si128(is, 4));
        __m128 v;
        if (!checked || (((uint64_t) (i0 - 1) < limit) & ((uint64_t) (i1 - 1) < limit)))
        {
            const __m128 t2 = _mm_cvtpd_ps(_mm_sub_pd(xs, _mm_cvtepi32_pd(is)));
            const __m128 t = _mm_unpacklo_ps(t2, t2);
            __m128 r;
            if constexpr (stereo)
            {
                __m128 a01, a23, b01, b23;
                sixteenBitsToFloats(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src.data + 2 * (i0 - 1))), a01, a23);
                sixteenBitsToFloats(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src.data + 2 * (i1 - 1))), b01, b23);
                r = catmullRomVector(_mm_movelh_ps(a01, b01), _mm_movehl_ps(b01, a01), _mm_movelh_ps(a23, b23),
                                     _mm_movehl_ps(b23, a23), t);
            }
            else
            {
                const __m128i raw = _mm_unpacklo_epi64(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src.data + (i0 - 1))),
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src.data + (i1 - 1))));
                __m128 a, b;
                sixteenBitsToFloats(raw, a, b);
                r = catmullRomVector(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 0, 0)),
                                     _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 1, 1)),
                                     _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 2, 2, 2)),
                                     _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 3, 3, 3)), t);
            }
            v = _mm_mul_ps(r, scale);
        }
        else
        {
            const StereoValue a = src.read(x0), b = src.read(x1);
            v = _mm_setr_ps(a.left, a.right, b.left, b.right);
        }
        _mm_storeu_ps(mix, _mm_add_ps(_mm_loadu_ps(mix), _mm_mul_ps(_mm_mul_ps(v, w), gains)));
    }
    return k;
}
#endif

// True when every position a run of n frames reaches reads interior frames, with a frame to
// spare for the rounding of the steps.
template <bool reverse, bool wraps>
bool runStaysInside(const GrainRun& run, const FrameSource& src, const GrainTravel& travel, int32_t n) noexcept
{
    const double top = (double) src.frames - 3.0, span = (n + 1.0) * run.step;
    if (!(run.step >= 0.0))
        return false;
    if constexpr (reverse)
        return run.gpos - span - 1.0 >= 1.0 && run.gpos < top;
    else if constexpr (wraps) // a wrapped position lands at or above the loop start
        return std::min(run.gpos, travel.loopEndFrame - travel.loopLength - 1.0) >= 1.0
               && std::max(run.gpos + span, travel.loopEndFrame) + 1.0 < top;
    else
        return run.gpos >= 1.0 && run.gpos + span + 1.0 < top;
}

// Adds n frames of one grain into mix (left, right per frame) and moves the grain on by as
// many. Every frame's value comes out of the same operations as FrameSource::read, the window
// and the gains in the frame-by-frame form, so the sums stay bit for bit the same.
template <bool stereo, bool reverse, bool wraps>
void renderGrain(Grain& g, const FrameSource& src, const GrainTravel& travel, float* mix, int32_t n) noexcept
{
    GrainRun run(g);
    int32_t k = 0;
#if defined(__SSE2__)
    k = runStaysInside<reverse, wraps>(run, src, travel, n)
            ? renderPairs<stereo, reverse, wraps, false>(run, g, src, travel, mix, n)
            : renderPairs<stereo, reverse, wraps, true>(run, g, src, travel, mix, n);
    mix += 2 * k;
#endif
    for (; k < n; ++k, mix += 2)
    {
        const StereoValue v = src.read(run.gpos);
        run.move<reverse, wraps>(travel);
        const float w = run.window();
        mix[0] += v.left * w * g.gainL;
        mix[1] += v.right * w * g.gainR;
    }
    g.gpos = run.gpos;
    g.winCos = run.c;
    g.winPrev = run.prev;
    g.age += n;
}

template <bool stereo>
void renderGrain(Grain& g, const FrameSource& src, const GrainTravel& travel, float* mix, int32_t n) noexcept
{
    if (g.reverse)
        renderGrain<stereo, true, false>(g, src, travel, mix, n);
    else if (travel.ownLoop)
        renderGrain<stereo, false, true>(g, src, travel, mix, n);
    else
        renderGrain<stereo, false, false>(g, src, travel, mix, n);
}
} // namespace

void SlotReader::fillCloud(bool grainsWrap) noexcept
{
    // A spawn changes the set of grains: the buffer ends before the next one can happen.
    const int32_t frames = finished ? kCloudFrames : std::clamp(spawnLeft, (int32_t) 1, (int32_t) kCloudFrames);
    std::copy(std::begin(grains), std::end(grains), std::begin(cloudStart));
    std::fill(cloudMix, cloudMix + 2 * frames, 0.0f);
    std::fill(cloudEnds, cloudEnds + frames, (uint8_t) 0);

    const FrameSource src(*sample);
    const GrainTravel travel(*sample, grainsWrap);
    for (auto& g : grains)
    {
        if (!g.on)
            continue;
        const int32_t n = std::min(frames, g.len - g.age);
        if (src.stereo)
            renderGrain<true>(g, src, travel, cloudMix, n);
        else
            renderGrain<false>(g, src, travel, cloudMix, n);
        if (g.age >= g.len)
        {
            g.on = false;
            ++cloudEnds[n - 1];
        }
    }
    cloudSample = sample;
    cloudAt = 0;
    cloudCount = frames;
}

void SlotReader::settleCloud(bool grainsWrap) noexcept
{
    // Back to the grains as they were after the frames handed out, as if those had been all.
    std::copy(std::begin(cloudStart), std::end(cloudStart), std::begin(grains));
    const GrainTravel travel(*cloudSample, grainsWrap);
    for (auto& g : grains)
    {
        if (!g.on)
            continue;
        const int32_t n = std::min(cloudAt, g.len - g.age);
        for (int32_t k = 0; k < n; ++k)
        {
            travel.move(g.gpos, g.step, g.reverse);
            g.advanceWindow();
        }
        g.age += n;
        if (g.age >= g.len)
            g.on = false;
    }
    dropCloud();
}

void SlotReader::nextCloudFrame(float& left, float& right, bool grainsWrap) noexcept
{
    // The sample can change under a playing voice (the wave blend of slot B); the frames from
    // here on read the new one.
    if (cloudAt < cloudCount && sample != cloudSample)
        settleCloud(grainsWrap);

    if (cloudAt < cloudCount || grainsOn > 0)
    {
        if (cloudAt == cloudCount)
            fillCloud(grainsWrap);
        left = cloudMix[2 * cloudAt];
        right = cloudMix[2 * cloudAt + 1];
        grainsOn -= cloudEnds[cloudAt];
        ++cloudAt;
    }
    else
        left = right = 0.0f;
}

void SlotReader::cloud(float& left, float& right, double step, const Params& params, Rng& rng, float sprayMod,
                       double syncFrames) noexcept
{
    if (!finished && spawnLeft-- <= 1)
    {
        if (cloudAt < cloudCount)
            settleCloud(true);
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

    nextCloudFrame(left, right, true);
    left *= 0.55f;
    right *= 0.55f;

    if (!finished)
        head += dir * step * params.gSpeed;
    endHeadTravel();
}
} // namespace sg
