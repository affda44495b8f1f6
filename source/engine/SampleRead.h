#pragma once
// Inlined cubic read for the per-frame loops of the readers: the interior of a sample is read
// directly, the edges go through Sample::read so that both give the same values.
#include "engine/Sample.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sg
{
struct StereoValue
{
    float left = 0.0f, right = 0.0f;
};

[[gnu::always_inline]] inline float catmullRomValue(float p0, float p1, float p2, float p3, float t) noexcept
{
    return (((0.5f * (p3 - p0) + 1.5f * (p1 - p2)) * t + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)) * t
            + 0.5f * (p2 - p0)) * t
           + p1;
}

#if defined(__SSE2__)
// catmullRomValue in four lanes, with the very same operations in the same order.
[[gnu::always_inline]] inline __m128 catmullRomVector(__m128 p0, __m128 p1, __m128 p2, __m128 p3, __m128 t) noexcept
{
    const __m128 c3 = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.5f), _mm_sub_ps(p3, p0)),
                                 _mm_mul_ps(_mm_set1_ps(1.5f), _mm_sub_ps(p1, p2)));
    const __m128 c2 = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(p0, _mm_mul_ps(_mm_set1_ps(2.5f), p1)),
                                            _mm_mul_ps(_mm_set1_ps(2.0f), p2)),
                                 _mm_mul_ps(_mm_set1_ps(0.5f), p3));
    const __m128 c1 = _mm_mul_ps(_mm_set1_ps(0.5f), _mm_sub_ps(p2, p0));
    return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, t), c2), t), c1), t), p1);
}

// Eight 16-bit values as floats: low four in lo, high four in hi.
[[gnu::always_inline]] inline void sixteenBitsToFloats(__m128i raw, __m128& lo, __m128& hi) noexcept
{
    lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16));
    hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(raw, raw), 16));
}
#endif

// Catmull-Rom of four interior frames starting at d (frame i - 1), before the scale. The stereo
// form runs both channels in one vector with the very same operations in the same order.
[[gnu::always_inline]] inline StereoValue interiorFrames(const int16_t* d, bool stereo, float t) noexcept
{
    StereoValue v;
#if defined(__SSE2__)
    if (stereo)
    {
        __m128 x, y; // p0 p1 (L R), p2 p3 (L R)
        sixteenBitsToFloats(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)), x, y);
        const __m128 r = catmullRomVector(_mm_movelh_ps(x, x), _mm_movehl_ps(x, x), _mm_movelh_ps(y, y),
                                          _mm_movehl_ps(y, y), _mm_set1_ps(t));
        alignas(16) float out[4];
        _mm_store_ps(out, r);
        v.left = out[0];
        v.right = out[1];
        return v;
    }
#endif
    if (stereo)
    {
        v.left = catmullRomValue(d[0], d[2], d[4], d[6], t);
        v.right = catmullRomValue(d[1], d[3], d[5], d[7], t);
    }
    else
        v.left = v.right = catmullRomValue(d[0], d[1], d[2], d[3], t);
    return v;
}

// A stereo read whose interpolation waits to be done two at a time: the four frames around the
// position, the fraction, and the factors applied after the interpolation, in their order.
struct PlainRead
{
    const int16_t* frames;
    float t;
    float fade;
    float weight;
    int32_t slot; // where the result goes
};

// Finishes a read as interiorFrames would, then x scale x fade x gain x weight.
[[gnu::always_inline]] inline void finishPlainRead(const PlainRead& a, float scale, float gain, float* left,
                                                   float* right) noexcept
{
    const StereoValue v = interiorFrames(a.frames, true, a.t);
    left[a.slot] = v.left * scale * a.fade * gain * a.weight;
    right[a.slot] = v.right * scale * a.fade * gain * a.weight;
}

// Two reads in one vector, lane by lane the same operations in the same order as one at a time.
[[gnu::always_inline]] inline void finishPlainReads(const PlainRead& a, const PlainRead& b, float scale, float gain,
                                                    float* left, float* right) noexcept
{
#if defined(__SSE2__)
    __m128 xa, ya, xb, yb; // p0 p1 and p2 p3 (L R) of each read
    sixteenBitsToFloats(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.frames)), xa, ya);
    sixteenBitsToFloats(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.frames)), xb, yb);
    __m128 r = catmullRomVector(_mm_movelh_ps(xa, xb), _mm_movehl_ps(xb, xa), _mm_movelh_ps(ya, yb),
                                _mm_movehl_ps(yb, ya), _mm_setr_ps(a.t, a.t, b.t, b.t));
    r = _mm_mul_ps(r, _mm_set1_ps(scale));
    r = _mm_mul_ps(r, _mm_setr_ps(a.fade, a.fade, b.fade, b.fade));
    r = _mm_mul_ps(r, _mm_set1_ps(gain));
    r = _mm_mul_ps(r, _mm_setr_ps(a.weight, a.weight, b.weight, b.weight));
    alignas(16) float out[4];
    _mm_store_ps(out, r);
    left[a.slot] = out[0];
    right[a.slot] = out[1];
    left[b.slot] = out[2];
    right[b.slot] = out[3];
#else
    finishPlainRead(a, scale, gain, left, right);
    finishPlainRead(b, scale, gain, left, right);
#endif
}

// Frames i with 1 <= i and i + 2 < frames have all four neighbours: (i - 1) below this limit.
[[gnu::always_inline]] inline int64_t interiorLimit(int64_t frames) noexcept { return frames > 3 ? frames - 3 : 0; }

// The level at a fractional position, or silence unless 0 <= position < frames - 1. The
// interpolation is linear in the four frames, so the scale is applied once to its result.
[[gnu::always_inline]] inline StereoValue readInside(const Sample& s, double position) noexcept
{
    StereoValue v;
    const auto i = (int64_t) position; // the floor wherever the fast path is taken (position >= 1)
    if ((uint64_t) (i - 1) >= (uint64_t) interiorLimit(s.frames))
    {
        if (position >= 0.0 && position < (double) (s.frames - 1))
            s.read(position, v.left, v.right);
        return v;
    }
    const bool stereo = s.channels == 2;
    v = interiorFrames(s.data.data() + (stereo ? 2 : 1) * (i - 1), stereo, (float) (position - (double) i));
    v.left *= s.scale;
    v.right *= s.scale;
    return v;
}

// The fields of one sample a per-frame loop reads, loaded once ahead of the loop.
struct FrameSource
{
    const Sample* sample;
    const int16_t* data;
    float scale;
    int64_t frames;
    bool stereo;

    explicit FrameSource(const Sample& s) noexcept
        : sample(&s), data(s.data.data()), scale(s.scale), frames(s.frames), stereo(s.channels == 2)
    {
    }

    [[gnu::always_inline]] StereoValue read(double position) const noexcept
    {
        StereoValue v;
        const auto i = (int64_t) position;
        if ((uint64_t) (i - 1) >= (uint64_t) interiorLimit(frames))
        {
            if (position >= 0.0 && position < (double) (frames - 1))
                sample->read(position, v.left, v.right);
            return v;
        }
        v = interiorFrames(data + (stereo ? 2 : 1) * (i - 1), stereo, (float) (position - (double) i));
        v.left *= scale;
        v.right *= scale;
        return v;
    }
};
} // namespace sg
