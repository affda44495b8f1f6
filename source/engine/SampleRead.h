#pragma once
// Inlined cubic read for the per-frame loops of the readers: the interior of a sample is read
// directly, the edges go through Sample::read so that both give the same values.
#include "engine/Sample.h"

#include <cmath>

namespace sg
{
struct StereoValue
{
    float left = 0.0f, right = 0.0f;
};

inline float catmullRomValue(float p0, float p1, float p2, float p3, float t) noexcept
{
    return (((0.5f * (p3 - p0) + 1.5f * (p1 - p2)) * t + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)) * t
            + 0.5f * (p2 - p0)) * t
           + p1;
}

// The level at a fractional position, or silence unless 0 <= position < frames - 1.
inline StereoValue readInside(const Sample& s, double position) noexcept
{
    StereoValue v;
    if (!(position >= 0.0 && position < (double) (s.frames - 1)))
        return v;
    const double fl = std::floor(position);
    const auto i = (int64_t) fl;
    if (i < 1 || i + 2 >= s.frames)
    {
        s.read(position, v.left, v.right);
        return v;
    }
    const float t = (float) (position - fl);
    const float k = s.scale;
    if (s.channels == 2)
    {
        const int16_t* d = s.data.data() + 2 * (i - 1);
        v.left = catmullRomValue(d[0] * k, d[2] * k, d[4] * k, d[6] * k, t);
        v.right = catmullRomValue(d[1] * k, d[3] * k, d[5] * k, d[7] * k, t);
    }
    else
    {
        const int16_t* d = s.data.data() + (i - 1);
        v.left = v.right = catmullRomValue(d[0] * k, d[1] * k, d[2] * k, d[3] * k, t);
    }
    return v;
}
} // namespace sg
