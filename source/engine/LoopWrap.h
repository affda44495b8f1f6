#pragma once
// Bringing a read position that ran past a loop's end back into the loop, and the range of
// read speeds the readers accept. A position far past the end comes back by modulo in one
// step, never by one loop length at a time, so no sample, pitch or step can keep a reader
// spinning on the audio thread.
#include <cmath>

namespace sg
{
// Frames of a sample a reader may advance per output frame; a faster read (an absurd tuning or
// recording rate) is not played at all. Far above any musical transposition.
constexpr double kMaxReadRate = 1048576.0;

// Whether a read speed can be played: positive and within kMaxReadRate (never NaN or infinite).
inline bool playableRate(double rate) noexcept { return rate > 0.0 && rate <= kMaxReadRate; }

// A position still at or past the end of the loop [begin, end) after the usual step of one
// loop length: straight into the loop by modulo. A non-finite position lands on begin.
inline double intoLoopForward(double p, double begin, double end) noexcept
{
    const double length = end - begin;
    if (!(length > 0.0) || !std::isfinite(p))
        return begin;
    return begin + std::fmod(p - begin, length);
}

// A position still at or before the start of the loop (begin, end] after the usual step back
// of one loop length: straight into the loop by modulo. A non-finite position lands on end.
inline double intoLoopBackward(double p, double begin, double end) noexcept
{
    const double length = end - begin;
    if (!(length > 0.0) || !std::isfinite(p))
        return end;
    return end - std::fmod(end - p, length);
}
} // namespace sg
