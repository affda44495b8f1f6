#include "eq/BandKernels.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qeq
{
namespace
{
constexpr int bankMemory = 0, lowpassMemory = 16, cutMemory = 18, steepMemory = 26;
constexpr int harmonicMs = 42, harmonicPrevSum = 43, harmonicPrevOut = 44;

using Block = Pair[Engine::subBlock];

enum class Kind
{
    cut,
    lowShelf,
    highShelf,
    airwindowsBell,
    precisaBell
};

Kind kindOf(const Engine::BandState& st) noexcept
{
    if (st.type < bandType::bell || st.type > bandType::highShelf)
        return Kind::cut;
    if (st.type == bandType::lowShelf)
        return Kind::lowShelf;
    if (st.type == bandType::highShelf)
        return Kind::highShelf;
    return st.shape >= 1 ? Kind::precisaBell : Kind::airwindowsBell;
}

// The two channels' memory values at one index of the state's per-channel memory.
struct Memory
{
    Engine::BandState& st;
    Pair load(int index) const noexcept { return Pair { st.memory[0][index], st.memory[1][index] }; }
    void store(int index, Pair v) const noexcept
    {
        st.memory[0][index] = v[0];
        st.memory[1][index] = v[1];
    }
};

// One section in transposed direct form II over the sub-block, in place.
void runSection(const BQ& q, Block& v, int m, Memory mem, int index) noexcept
{
    Pair z0 = mem.load(index), z1 = mem.load(index + 1);
    const Pair b0 = pairOf(q.b0), b1 = pairOf(q.b1), b2 = pairOf(q.b2), a1 = pairOf(q.a1), a2 = pairOf(q.a2);
    for (int i = 0; i < m; ++i)
    {
        const Pair in = v[i];
        const Pair y = b0 * in + z0;
        z0 = b1 * in - a1 * y + z1;
        z1 = b2 * in - a2 * y;
        v[i] = y;
    }
    mem.store(index, z0);
    mem.store(index + 1, z1);
}

typedef long long PairBits __attribute__((vector_size(16)));

Pair absOf(Pair v) noexcept
{
    return (Pair) ((PairBits) v & (PairBits) { 0x7fffffffffffffffLL, 0x7fffffffffffffffLL });
}

// a < b ? a : b per lane (std::min's answer for these arguments, NaN included).
Pair lesserOf(Pair a, Pair b) noexcept
{
#if defined(__SSE2__)
    return _mm_min_pd(a, b);
#else
    return a < b ? a : b;
#endif
}

// Section gains of the AIRWINDOWS bank: positive samples pass a little louder than negative ones, more so the
// louder they are; worked out for the whole sub-block before the recursion needs them. The gain is positive and
// the drive at most 0.25, so the product is positive and needs no absolute value.
void drivenGains(double gain, double drive, const Block& v, Block& e, int m) noexcept
{
    const Pair one = pairOf(1.0), g = pairOf(gain), d = pairOf(drive);
    for (int i = 0; i < m; ++i)
        e[i] = lesserOf(g * (one + d * v[i] / (absOf(v[i]) + one)), one);
}

// A chain of band-pass sections e (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2), section by section over the sub-block.
template <bool Driven>
void runBank(const Engine::BandState& st, int sections, Block& v, int m, double drive, Memory mem) noexcept
{
    for (int k = 0; k < sections; ++k)
    {
        Block e;
        if constexpr (Driven)
            drivenGains(st.bankGain[k], drive, v, e, m);
        else
            std::fill(e, e + m, pairOf(st.bankGain[k]));
        const Pair a1 = pairOf(st.bankA1[k]), a2 = pairOf(st.bankA2[k]);
        Pair z0 = mem.load(bankMemory + 2 * k), z1 = mem.load(bankMemory + 2 * k + 1);
        for (int i = 0; i < m; ++i)
        {
            const Pair es = e[i] * v[i];
            const Pair y = es + z0;
            z0 = z1 - a1 * y;
            z1 = -a2 * y - es;
            v[i] = y;
        }
        mem.store(bankMemory + 2 * k, z0);
        mem.store(bankMemory + 2 * k + 1, z1);
    }
}

// Chebyshev polynomials of the band signal normalised to its running amplitude: a sine yields its harmonics.
double harmonicSample(Engine::BandState& st, double f, double* mem) noexcept
{
    double& ms = mem[harmonicMs];
    ms += (f * f - ms) * st.msCoef;
    const double amp = std::sqrt(2.0 * ms);
    const double u = amp > 1e-9 ? std::clamp(f / amp, -1.0, 1.0) : 0.0;
    const double v = u * u;
    const double t2 = 2.0 * v - 1.0;
    const double t3 = (4.0 * v - 3.0) * u;
    const double t4 = 8.0 * v * v - 8.0 * v + 1.0;
    const double t5 = ((16.0 * v - 20.0) * v + 5.0) * u;
    const double* w = st.harmonicWeight;
    const double hsum = amp * (w[0] * t2 + w[1] * t3 + w[2] * t4 + w[3] * t5);
    const double y = hsum - mem[harmonicPrevSum] + st.dcCoef * mem[harmonicPrevOut];
    mem[harmonicPrevSum] = hsum;
    mem[harmonicPrevOut] = y;
    return y;
}

void runCut(Engine::BandState& st, Pair* x, int m, double kMix) noexcept
{
    Block y;
    std::copy(x, x + m, y);
    for (int k = 0; k < st.cutCount; ++k)
        runSection(st.cut[k], y, m, Memory { st }, cutMemory + 2 * k);
    double mix = st.mix;
    for (int i = 0; i < m; ++i)
    {
        mix += (st.mixTarget - mix) * kMix;
        x[i] = x[i] + (y[i] - x[i]) * mix;
    }
    st.mix = mix;
}

// The band signal (what the detector hears and the gain scales) and, for the PRECISA bell, the bell's output.
template <Kind K, bool Driven>
void bandSignals(Engine::BandState& st, const Pair* x, int m, double drive, Block& band, Block& bell) noexcept
{
    const Memory mem { st };
    std::copy(x, x + m, band);
    if constexpr (K == Kind::precisaBell)
    {
        runBank<false>(st, 1, band, m, 0.0, mem);
        std::copy(x, x + m, bell);
        for (int k = 0; k < st.steepCount; ++k)
            runSection(st.steep[k], bell, m, mem, steepMemory + 2 * k);
    }
    else if constexpr (K == Kind::airwindowsBell)
        runBank<Driven>(st, 3, band, m, drive, mem);
    else
    {
        runSection(st.lowpass, band, m, mem, lowpassMemory);
        if constexpr (K == Kind::highShelf)
            for (int i = 0; i < m; ++i)
                band[i] = x[i] - band[i];
    }
}

// Going band by band, and inside a band section by section, gives exactly the frame-by-frame result: every stage
// reads only its own state and its input.
template <Kind K, bool Driven>
void runTone(Engine::BandState& st, bool dynamic, Pair* x, int m, int channels, double kMix, double kGain,
             double drive) noexcept
{
    Block band, bell;
    bandSignals<K, Driven>(st, x, m, drive, band, bell);

    const double* w = st.harmonicWeight;
    const bool harmonics = w[0] + w[1] + w[2] + w[3] > 1e-6;
    double mix = st.mix, gainMinus1 = st.gainMinus1, env = st.env;
    const double mixTarget = st.mixTarget, gainTarget = st.gainMinus1Target;

    for (int i = 0; i < m; ++i)
    {
        mix += (mixTarget - mix) * kMix;
        gainMinus1 += (gainTarget - gainMinus1) * kGain;
        const Pair in = x[i];
        Pair wet = K == Kind::precisaBell ? bell[i] : in + pairOf(gainMinus1) * band[i];
        if (harmonics)
            for (int c = 0; c < channels; ++c)
                wet[c] += harmonicSample(st, (gainMinus1 + 1.0) * band[i][c], st.memory[c]);
        x[i] = in + (wet - in) * mix;
        if (dynamic)
        {
            double sum = band[i][0] * band[i][0];
            if (channels == 2)
                sum += band[i][1] * band[i][1];
            const double mean = sum / channels;
            const double coef = mean > env ? st.attackCoef : st.releaseCoef;
            env = coef * env + (1.0 - coef) * mean;
        }
    }

    st.mix = mix;
    st.gainMinus1 = gainMinus1;
    st.env = env;
}
} // namespace

void runBandKernel(Engine::BandState& st, bool dynamic, Pair* frames, int m, int channels, double kMix, double kGain,
                   double drive) noexcept
{
    switch (kindOf(st))
    {
        case Kind::cut:
            runCut(st, frames, m, kMix);
            break;
        case Kind::lowShelf:
            runTone<Kind::lowShelf, false>(st, dynamic, frames, m, channels, kMix, kGain, drive);
            break;
        case Kind::highShelf:
            runTone<Kind::highShelf, false>(st, dynamic, frames, m, channels, kMix, kGain, drive);
            break;
        case Kind::precisaBell:
            runTone<Kind::precisaBell, false>(st, dynamic, frames, m, channels, kMix, kGain, drive);
            break;
        case Kind::airwindowsBell:
            if (drive != 0.0)
                runTone<Kind::airwindowsBell, true>(st, dynamic, frames, m, channels, kMix, kGain, drive);
            else
                runTone<Kind::airwindowsBell, false>(st, dynamic, frames, m, channels, kMix, kGain, drive);
            break;
    }
}
} // namespace qeq
