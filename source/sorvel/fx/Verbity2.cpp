#include "sorvel/fx/Verbity2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace aw
{
namespace
{
// A value of each channel, left first. Every lane operation is the double operation of the
// scalar formula, so both channels keep exactly the values they would have alone.
#if defined(__SSE2__)
using Lanes = __m128d;

inline Lanes splat(double v) noexcept { return _mm_set1_pd(v); }
inline Lanes lanes(double l, double r) noexcept { return _mm_set_pd(r, l); }
inline Lanes add(Lanes a, Lanes b) noexcept { return _mm_add_pd(a, b); }
inline Lanes sub(Lanes a, Lanes b) noexcept { return _mm_sub_pd(a, b); }
inline Lanes mul(Lanes a, Lanes b) noexcept { return _mm_mul_pd(a, b); }
inline Lanes div(Lanes a, Lanes b) noexcept { return _mm_div_pd(a, b); }
inline Lanes magnitude(Lanes v) noexcept { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
inline Lanes swapped(Lanes v) noexcept { return _mm_shuffle_pd(v, v, 1); }
inline Lanes load(const double* p) noexcept { return _mm_load_pd(p); }
inline void store(double* p, Lanes v) noexcept { _mm_store_pd(p, v); }

// When both operands are NaN the result is the first one, sign included, and the compiler is
// free to swap the operands of a packed sum or product. Where both can be NaN the order is
// pinned to the one the stage has always had, so a blown-up block ends in the same NaNs.
#if defined(__GNUC__)
inline Lanes addInOrder(Lanes a, Lanes b) noexcept
{
    asm("addpd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
inline Lanes mulInOrder(Lanes a, Lanes b) noexcept
{
    asm("mulpd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
inline __m128 mulInOrder(__m128 a, __m128 b) noexcept
{
    asm("mulps %1, %0" : "+x"(a) : "x"(b));
    return a;
}
#else
inline Lanes addInOrder(Lanes a, Lanes b) noexcept { return _mm_add_pd(a, b); }
inline Lanes mulInOrder(Lanes a, Lanes b) noexcept { return _mm_mul_pd(a, b); }
inline __m128 mulInOrder(__m128 a, __m128 b) noexcept { return _mm_mul_ps(a, b); }
#endif

// Zero where the magnitude is below the limit (NaN stays).
inline Lanes zeroBelow(Lanes v, double limit) noexcept { return _mm_andnot_pd(_mm_cmplt_pd(magnitude(v), splat(limit)), v); }
// Zero where the value is not finite.
inline Lanes finiteOrZero(Lanes v) noexcept { return _mm_and_pd(_mm_cmple_pd(magnitude(v), splat(1.79769313486231570815e308)), v); }
// The value where the limit's magnitude is at most 1, else zero (NaN included).
inline Lanes whereUnit(Lanes limit, Lanes v) noexcept { return _mm_and_pd(_mm_cmple_pd(magnitude(limit), splat(1.0)), v); }
// The replacement where the magnitude is below the limit.
inline Lanes replacedBelow(Lanes v, double limit, Lanes replacement) noexcept
{
    const Lanes below = _mm_cmplt_pd(magnitude(v), splat(limit));
    return _mm_or_pd(_mm_and_pd(below, replacement), _mm_andnot_pd(below, v));
}

// Adds the wet signal, as floats scaled by the gain, to the block's samples; the wet value
// comes first in the sum, as it always has.
inline void addWet(float* left, float* right, Lanes wet, float gain) noexcept
{
    const __m128 scaled = mulInOrder(_mm_cvtpd_ps(wet), _mm_set1_ps(gain));
    _mm_store_ss(left, _mm_add_ss(scaled, _mm_load_ss(left)));
    _mm_store_ss(right, _mm_add_ss(_mm_shuffle_ps(scaled, scaled, 1), _mm_load_ss(right)));
}
#else
struct Lanes
{
    double l, r;
};

inline Lanes splat(double v) noexcept { return { v, v }; }
inline Lanes lanes(double l, double r) noexcept { return { l, r }; }
inline Lanes add(Lanes a, Lanes b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline Lanes sub(Lanes a, Lanes b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline Lanes mul(Lanes a, Lanes b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline Lanes div(Lanes a, Lanes b) noexcept { return { a.l / b.l, a.r / b.r }; }
inline Lanes magnitude(Lanes v) noexcept { return { std::abs(v.l), std::abs(v.r) }; }
inline Lanes swapped(Lanes v) noexcept { return { v.r, v.l }; }
inline Lanes load(const double* p) noexcept { return { p[0], p[1] }; }
inline void store(double* p, Lanes v) noexcept
{
    p[0] = v.l;
    p[1] = v.r;
}
inline Lanes addInOrder(Lanes a, Lanes b) noexcept { return add(a, b); }
inline Lanes mulInOrder(Lanes a, Lanes b) noexcept { return mul(a, b); }

inline double zeroBelow(double v, double limit) noexcept { return std::abs(v) < limit ? 0.0 : v; }
inline Lanes zeroBelow(Lanes v, double limit) noexcept { return { zeroBelow(v.l, limit), zeroBelow(v.r, limit) }; }
inline Lanes finiteOrZero(Lanes v) noexcept { return { sg::storable(v.l), sg::storable(v.r) }; }
inline Lanes whereUnit(Lanes limit, Lanes v) noexcept
{
    return { std::abs(limit.l) <= 1.0 ? v.l : 0.0, std::abs(limit.r) <= 1.0 ? v.r : 0.0 };
}
inline Lanes replacedBelow(Lanes v, double limit, Lanes replacement) noexcept
{
    return { std::abs(v.l) < limit ? replacement.l : v.l, std::abs(v.r) < limit ? replacement.r : v.r };
}

inline void addWet(float* left, float* right, Lanes wet, float gain) noexcept
{
    *left += (float) wet.l * gain;
    *right += (float) wet.r * gain;
}
#endif

inline Lanes sumOf(const Lanes* v) noexcept { return addInOrder(addInOrder(addInOrder(addInOrder(v[0], v[1]), v[2]), v[3]), v[4]); }

// The filter states drop to zero rather than decay through the denormals.
inline Lanes flushed(Lanes v) noexcept { return zeroBelow(v, 1.18e-37); }

constexpr int rows = Verbity2::rows, groups = Verbity2::groups, numLines = Verbity2::numLines;

// Each output is three times its own input less twice the sum of the other four: five
// times an orthogonal mix, which the regeneration factor scales back down.
inline void mixGroup(const Lanes* in, Lanes* out) noexcept
{
    const Lanes sum = sumOf(in);
#pragma GCC unroll 5
    for (int j = 0; j < rows; ++j)
        out[j] = sub(mul(splat(3.0), in[j]), mul(splat(2.0), sub(sum, in[j])));
}

// A step in which some line may come round to its start: every position is tested.
struct WrappingLines
{
    double* const* base;
    int* pos;
    const int* len;

    Lanes exchange(int k, Lanes value) const noexcept
    {
        int p = pos[k];
        store(base[k] + 2 * p, value);
        p = p >= len[k] ? 0 : p + 1;
        pos[k] = p;
        return load(base[k] + 2 * p);
    }
};

// A run of steps in which no line comes round: each line's place moves on by one, the same
// offset for all of them.
struct StraightLines
{
    double* const* at;
    std::ptrdiff_t offset;

    Lanes exchange(int k, Lanes value) const noexcept
    {
        double* w = at[k] + offset;
        store(w, value);
        return load(w + 2);
    }
};

// How many steps from here before some line comes round to its start.
int straightRun(const int* pos, const int* len) noexcept
{
    int run = len[0] - std::min(pos[0], len[0]);
    for (int k = 1; k < numLines; ++k)
        run = std::min(run, len[k] - std::min(pos[k], len[k]));
    return run;
}

struct NetState
{
    Lanes feedback[rows], previous[rows];
};

// The feedback's soft saturation fb (1 - |fb|): it rises to 0.25 at |fb| = 0.5 and falls back
// to 0 at |fb| = 1, but beyond that it grows with the square of fb and the network runs away
// (loud input, or many voices, reach there). Beyond 1 it stays at 0, where the curve arrives,
// so every value it takes lies within 0.25 of zero and the network stays bounded for any
// finite input, while everything below that is as it always was.
inline Lanes saturatedFeedback(Lanes fb) noexcept
{
    return whereUnit(fb, mulInOrder(sub(splat(1.0), magnitude(fb)), fb));
}

// One step of the network on this sample's input less its high-passed part; returns the
// output before the interpolation between steps.
template <typename Lines>
inline Lanes networkStep(NetState& net, const Lines& lines, Lanes u, Lanes k, Lanes regen) noexcept
{
    const Lanes keep = sub(splat(1.0), k);
    Lanes in[rows], out[rows];
#pragma GCC unroll 5
    for (int j = 0; j < rows; ++j)
    {
        net.feedback[j] = addInOrder(mul(net.feedback[j], keep), mul(net.previous[j], k));
        net.previous[j] = net.feedback[j];
        const Lanes fb = mul(net.feedback[j], regen);
        in[j] = add(saturatedFeedback(fb), u);
    }
#pragma GCC unroll 5
    for (int j = 0; j < rows; ++j)
        out[j] = lines.exchange(j, in[j]);

#pragma GCC unroll 4
    for (int g = 1; g < groups; ++g)
    {
        mixGroup(out, in);
#pragma GCC unroll 5
        for (int j = 0; j < rows; ++j)
            out[j] = lines.exchange(g * rows + j, in[j]);
    }

    // Rows 1, 3 and 5 of each channel's feedback come from the other channel.
    Lanes mixed[rows];
    mixGroup(out, mixed);
#pragma GCC unroll 5
    for (int j = 0; j < rows; ++j)
        net.feedback[j] = j % 2 == 0 ? swapped(mixed[j]) : mixed[j];

    return mul(splat(0.0016), sumOf(out));
}

// Spreads a step's output over the samples up to the next step.
inline void interpolate(Lanes* st, Lanes y, int cycleEnd) noexcept
{
    const Lanes half = splat(0.5); // halving is exact: the same value as dividing by two
    switch (cycleEnd)
    {
        case 4:
            st[0] = st[4];
            st[2] = mul(addInOrder(st[0], y), half);
            st[1] = mul(addInOrder(st[0], st[2]), half);
            st[3] = mul(addInOrder(st[2], y), half);
            st[4] = y;
            break;
        case 3:
            st[0] = st[3];
            st[1] = div(addInOrder(mul(splat(2.0), st[0]), y), splat(3.0));
            st[2] = div(addInOrder(mul(splat(2.0), y), st[0]), splat(3.0));
            st[3] = y;
            break;
        case 2:
            st[0] = st[2];
            st[1] = mul(addInOrder(st[0], y), half);
            st[2] = y;
            break;
        default: st[0] = y; break;
    }
}
} // namespace

void Verbity2::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Verbity2::reset()
{
    int start = 0;
    for (int k = 0; k < numLines; ++k)
    {
        lineStart[(size_t) k] = start;
        start += baseLength[(size_t) k] + 2;
        lineLen[(size_t) k] = baseLength[(size_t) k];
        linePos[(size_t) k] = 1;
    }
    highpass = lowpass = {};
    std::fill(std::begin(feedback), std::end(feedback), Pair {});
    std::fill(std::begin(previous), std::end(previous), Pair {});
    std::fill(std::begin(steps), std::end(steps), Pair {});
    lines.fill(0.0);
    cycle = 0;
    seed[0] = sg::drawNoiseSeed();
    seed[1] = sg::drawNoiseSeed();
}

bool Verbity2::stateIsFinite() const noexcept
{
    // The values each line gave at its last step still sit where the next write goes.
    sg::FiniteProbe probe;
    for (int c = 0; c < 2; ++c)
    {
        probe.add(highpass.v[c] + lowpass.v[c]);
        for (int j = 0; j < rows; ++j)
            probe.add(feedback[j].v[c] + previous[j].v[c]);
        for (int k = 0; k < numLines; ++k)
            probe.add(lines[2 * (size_t) (lineStart[(size_t) k] + linePos[(size_t) k]) + (size_t) c]);
    }
    return probe.clean();
}

void Verbity2::process(float* left, float* right, int n, const Settings& s)
{
    if (! s.on)
        return;

    const double scale = sampleRate / 44100.0;
    const int cycleEnd = std::clamp((int) std::floor(scale), 1, 4);
    if (cycle >= cycleEnd)
        cycle = cycleEnd - 1;
    const double sustainLoss = 1.0 - (double) s.sustain;
    const Lanes regen = splat((1.0 - sustainLoss * sustainLoss * sustainLoss) * 0.00032);
    const double sizeFactor = (double) s.size * (double) s.size * 0.9 + 0.1;
    // A size beyond the range would run the lines past their storage.
    for (int k = 0; k < numLines; ++k)
        lineLen[(size_t) k] = std::min((int) ((double) baseLength[(size_t) k] * sizeFactor), baseLength[(size_t) k]);
    const double hp = 0.018 / std::sqrt(scale);
    const double lp = 0.625 / std::sqrt(scale);
    const Lanes hpIn = splat(hp), hpKeep = splat(1.0 - hp);
    const Lanes lpIn = splat(lp), lpKeep = splat(1.0 - lp);
    const float gain = 1.2f * s.mix;

    double* base[numLines];
    double* at[numLines];
    for (int k = 0; k < numLines; ++k)
        base[k] = &lines[2 * (size_t) lineStart[(size_t) k]];
    int* const pos = linePos.data();
    const int* const len = lineLen.data();
    const WrappingLines wrapping { base, pos, len };
    const auto beginRun = [&] {
        for (int k = 0; k < numLines; ++k)
            at[k] = base[k] + 2 * pos[k];
        return straightRun(pos, len);
    };
    int run = beginRun(), ran = 0;
    const auto endRun = [&] {
        for (int k = 0; k < numLines; ++k)
            pos[k] += ran;
        ran = 0;
    };

    NetState net;
    for (int j = 0; j < rows; ++j)
    {
        net.feedback[j] = load(feedback[j].v);
        net.previous[j] = load(previous[j].v);
    }
    Lanes st[5];
    for (int j = 0; j < 5; ++j)
        st[j] = load(steps[j].v);
    Lanes hpState = load(highpass.v), lpState = load(lowpass.v);
    uint32_t seedL = seed[0], seedR = seed[1];

    for (int i = 0; i < n; ++i)
    {
        const Lanes noise = lanes((double) seedL, (double) seedR);
        const Lanes x = replacedBelow(finiteOrZero(lanes((double) left[i], (double) right[i])), 1.18e-23, mul(noise, splat(1.18e-17)));
        hpState = add(mul(flushed(hpState), hpKeep), mul(x, hpIn));

        if (++cycle == cycleEnd)
        {
            const Lanes u = sub(x, hpState);
            const Lanes k = add(splat(0.27), div(mul(splat(0.27), noise), splat(4294967295.0)));
            Lanes y;
            if (run > 0)
            {
                y = networkStep(net, StraightLines { at, 2 * (std::ptrdiff_t) ran }, u, k, regen);
                ++ran;
                --run;
            }
            else
            {
                endRun();
                y = networkStep(net, wrapping, u, k, regen);
                run = beginRun();
            }
            interpolate(st, y, cycleEnd);
            cycle = 0;
        }

        lpState = addInOrder(mul(st[cycle], lpIn), mul(flushed(lpState), lpKeep));
        addWet(left + i, right + i, lpState, gain);
        sg::advanceSeed(seedL);
        sg::advanceSeed(seedR);
    }
    endRun();

    for (int j = 0; j < rows; ++j)
    {
        store(feedback[j].v, net.feedback[j]);
        store(previous[j].v, net.previous[j]);
    }
    for (int j = 0; j < 5; ++j)
        store(steps[j].v, st[j]);
    store(highpass.v, hpState);
    store(lowpass.v, lpState);
    seed[0] = seedL;
    seed[1] = seedR;

    if (! stateIsFinite())
        reset();
}
} // namespace aw
