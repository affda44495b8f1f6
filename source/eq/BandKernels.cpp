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

// A section held in registers for one sub-block: coefficients and both channels' memory.
struct Section
{
    Pair b0, b1, b2, a1, a2, z0, z1;

    Section(const BQ& q, Memory mem, int index) noexcept
        : b0(pairOf(q.b0)), b1(pairOf(q.b1)), b2(pairOf(q.b2)), a1(pairOf(q.a1)), a2(pairOf(q.a2)),
          z0(mem.load(index)), z1(mem.load(index + 1))
    {
    }

    // The input's terms are summed before the feedback is taken off, so the path from one output to the next
    // is three operations, not four.
    Pair run(Pair in) noexcept
    {
        const Pair y = b0 * in + z0;
        z0 = (b1 * in + z1) - a1 * y;
        z1 = b2 * in - a2 * y;
        return y;
    }

    void storeTo(Memory mem, int index) const noexcept
    {
        mem.store(index, z0);
        mem.store(index + 1, z1);
    }
};

// One band-pass section g (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2) of the bank, held in registers for one sub-block.
struct BandPassSection
{
    Pair gain, a1, a2, z0, z1;

    BandPassSection(const Engine::BandState& st, Memory mem, int k) noexcept
        : gain(pairOf(st.bankGain[k])), a1(pairOf(st.bankA1[k])), a2(pairOf(st.bankA2[k])),
          z0(mem.load(bankMemory + 2 * k)), z1(mem.load(bankMemory + 2 * k + 1))
    {
    }

    Pair run(Pair s) noexcept
    {
        const Pair es = gain * s;
        const Pair y = es + z0;
        z0 = z1 - a1 * y;
        z1 = -a2 * y - es;
        return y;
    }

    void storeTo(Memory mem, int k) const noexcept
    {
        mem.store(bankMemory + 2 * k, z0);
        mem.store(bankMemory + 2 * k + 1, z1);
    }
};

// What each band kind computes per frame: the band signal (what the detector hears and the gain scales) and the
// wet signal. Every stage reads only its own state and its input, so one band over a whole sub-block gives
// exactly the frame-by-frame result, and the processor can overlap the recursions of neighbouring frames.
template <bool High>
struct Shelf
{
    Section lowpass;
    Shelf(Engine::BandState& st, Memory mem) noexcept : lowpass(st.lowpass, mem, lowpassMemory) {}
    void run(Pair in, Pair gainMinus1, Pair& band, Pair& wet) noexcept
    {
        const Pair low = lowpass.run(in);
        band = High ? in - low : low;
        wet = in + gainMinus1 * band;
    }
    void storeTo(Memory mem) const noexcept { lowpass.storeTo(mem, lowpassMemory); }
};

// The PRECISA bell as designed in this program: two steep sections, in registers.
struct PrecisaBell
{
    BandPassSection detector;
    Section first, second;
    PrecisaBell(Engine::BandState& st, Memory mem) noexcept
        : detector(st, mem, 0), first(st.steep[0], mem, steepMemory), second(st.steep[1], mem, steepMemory + 2)
    {
    }
    void run(Pair in, Pair, Pair& band, Pair& wet) noexcept
    {
        band = detector.run(in);
        wet = second.run(first.run(in));
    }
    void storeTo(Memory mem) const noexcept
    {
        detector.storeTo(mem, 0);
        first.storeTo(mem, steepMemory);
        second.storeTo(mem, steepMemory + 2);
    }
};

// Any other count of steep sections: the bell's output is worked out section by section beforehand.
struct PrecisaBellAnyOrder
{
    BandPassSection detector;
    Block bell;
    int frame = 0;
    PrecisaBellAnyOrder(Engine::BandState& st, Memory mem, const Pair* x, int m) noexcept : detector(st, mem, 0)
    {
        std::copy(x, x + m, bell);
        for (int k = 0; k < st.steepCount; ++k)
            runSection(st.steep[k], bell, m, mem, steepMemory + 2 * k);
    }
    void run(Pair in, Pair, Pair& band, Pair& wet) noexcept
    {
        band = detector.run(in);
        wet = bell[frame++];
    }
    void storeTo(Memory mem) const noexcept { detector.storeTo(mem, 0); }
};

// The AIRWINDOWS bell with drive: its bank runs section by section over the sub-block beforehand, the same
// arithmetic as frame by frame. Each section's level-dependent gain needs only that section's input, so the
// divisions stay off the recursion's path. Positive samples pass a little louder than negative ones, more so the
// louder they are; the gain is positive and the drive at most 0.25, so the driven gain needs no absolute value.
struct DrivenAirwindowsBell
{
    Block band;
    int frame = 0;

    DrivenAirwindowsBell(Engine::BandState& st, Memory mem, double drive, const Pair* x, int m) noexcept
    {
        std::copy(x, x + m, band);
        for (int k = 0; k < 3; ++k)
        {
            const Pair g = pairOf(st.bankGain[k]), d = pairOf(drive), one = pairOf(1.0);
            const Pair a1 = pairOf(st.bankA1[k]), a2 = pairOf(st.bankA2[k]);
            const auto drivenInput = [&](Pair s) noexcept {
                return lesserOf(g * (one + d * s / (absOf(s) + one)), one) * s;
            };
            // The section's recursion, y[i] = (es[i] + z1[i-2]) - a1 y[i-1], is two operations long from one
            // output to the next; its memory z1 runs beside it, off that path. z0 is rebuilt at the end.
            Pair es = drivenInput(band[0]);
            Pair y = es + mem.load(bankMemory + 2 * k);
            Pair older = mem.load(bankMemory + 2 * k + 1), newer = -a2 * y - es;
            band[0] = y;
            for (int i = 1; i < m; ++i)
            {
                es = drivenInput(band[i]);
                y = (es + older) - a1 * y;
                older = newer;
                newer = -a2 * y - es;
                band[i] = y;
            }
            mem.store(bankMemory + 2 * k, older - a1 * y);
            mem.store(bankMemory + 2 * k + 1, newer);
        }
    }

    void run(Pair in, Pair gainMinus1, Pair& b, Pair& wet) noexcept
    {
        b = band[frame++];
        wet = in + gainMinus1 * b;
    }

    void storeTo(Memory) const noexcept {}
};

// One band-pass section of an undriven AIRWINDOWS bank, held in registers for one sub-block: the same recursion
// as the driven bank's, y[i] = (es[i] + z1[i-2]) - a1 y[i-1], z0 rebuilt at the end.
struct BankSection
{
    Pair g, a1, minusA2, y, older, newer;

    BankSection(const Engine::BandState& st, Memory mem, int k) noexcept
        : g(pairOf(st.bankGain[k])), a1(pairOf(st.bankA1[k])), minusA2(pairOf(-st.bankA2[k])), y(pairOf(0.0)),
          older(mem.load(bankMemory + 2 * k)), newer(mem.load(bankMemory + 2 * k + 1))
    {
    }

    Pair run(Pair s) noexcept
    {
        const Pair es = g * s;
        y = (es + older) - a1 * y; // y starts at zero, so the first frame gives es + z0
        older = newer;
        newer = minusA2 * y - es;
        return y;
    }

    void storeTo(Memory mem, int k) const noexcept
    {
        mem.store(bankMemory + 2 * k, older - a1 * y);
        mem.store(bankMemory + 2 * k + 1, newer);
    }
};

// The AIRWINDOWS bell without drive: its three sections one after the other within each frame, like the PRECISA
// bell's, so the processor overlaps their recursions across neighbouring frames. With drive the next section's
// gain waits for a division of this one's output, and that wait on the path between sections costs more than
// the overlap saves, so the driven bell keeps its section-by-section bank.
struct UndrivenAirwindowsBell
{
    BankSection first, second, third;

    UndrivenAirwindowsBell(Engine::BandState& st, Memory mem) noexcept
        : first(st, mem, 0), second(st, mem, 1), third(st, mem, 2)
    {
    }

    void run(Pair in, Pair gainMinus1, Pair& band, Pair& wet) noexcept
    {
        band = third.run(second.run(first.run(in)));
        wet = in + gainMinus1 * band;
    }

    void storeTo(Memory mem) const noexcept
    {
        first.storeTo(mem, 0);
        second.storeTo(mem, 1);
        third.storeTo(mem, 2);
    }
};

// The detector's one-pole follower: the attack coefficient while the level is above the envelope, the release one
// otherwise. Noise crosses the envelope at random, so instead of a branch the processor would mispredict, both
// steps are taken and the right one picked: above the envelope the faster coefficient gives the larger value,
// below it the slower one does, so the larger of the two is the answer when the attack is the faster, and the
// smaller one when it is the slower. The same as choosing first, but for the last bit where the level meets the
// envelope.
struct Detector
{
    double attack, release;
};

double followEnvelope(const Detector& d, double env, double mean) noexcept
{
    const double up = d.attack * env + (1.0 - d.attack) * mean;
    const double down = d.release * env + (1.0 - d.release) * mean;
    return d.attack <= d.release ? std::max(up, down) : std::min(up, down);
}

// One tone band over the sub-block: the filter gives each frame's band signal (what the detector hears and the
// gain scales) and wet signal; then come the smoothed wet amount and gain, the harmonics, the blend and the
// detector. Every stage reads only its own state and its input, so this equals the frame-by-frame result.
template <typename Filter, bool Settled>
void runToneFrames(Engine::BandState& st, Filter& filter, bool dynamic, Pair* x, int m, int channels, double kMix,
                   double kGain) noexcept
{
    const double* w = st.harmonicWeight;
    const bool harmonics = w[0] + w[1] + w[2] + w[3] > 1e-6;
    double mix = st.mix, gainMinus1 = st.gainMinus1, env = st.env;
    const double mixTarget = st.mixTarget, gainTarget = st.gainMinus1Target;
    const Detector detector { st.attackCoef, st.releaseCoef };

    // While they move, the smoothed values come from their distance to the target times the smoother's decay so
    // far: one multiplication from frame to frame, where stepping the value itself would chain three.
    const double mixDistance = mix - mixTarget, gainDistance = gainMinus1 - gainTarget;
    const double mixStep = 1.0 - kMix, gainStep = 1.0 - kGain;
    double mixDecay = 1.0, gainDecay = 1.0;
    for (int i = 0; i < m; ++i)
    {
        if constexpr (! Settled)
        {
            mixDecay *= mixStep;
            gainDecay *= gainStep;
            mix = mixTarget + mixDistance * mixDecay;
            gainMinus1 = gainTarget + gainDistance * gainDecay;
        }
        const Pair in = x[i];
        Pair band, wet;
        filter.run(in, pairOf(gainMinus1), band, wet);
        if (harmonics)
            for (int c = 0; c < channels; ++c)
                wet[c] += harmonicSample(st, (gainMinus1 + 1.0) * band[c], st.memory[c]);
        x[i] = in + (wet - in) * mix;
        if (dynamic)
        {
            const double sum = band[0] * band[0];
            const double mean = channels == 2 ? (sum + band[1] * band[1]) * 0.5 : sum;
            env = followEnvelope(detector, env, mean);
        }
    }

    filter.storeTo(Memory { st });
    st.mix = mix;
    st.gainMinus1 = gainMinus1;
    st.env = env;
}

// A smoother whose next step leaves it where it is has reached its resting value for good.
bool atRest(double value, double target, double k) noexcept
{
    return value + (target - value) * k == value;
}

// One tone band over the sub-block: the filter gives each frame's band signal (what the detector hears and the
// gain scales) and wet signal; then come the smoothed wet amount and gain, the harmonics, the blend and the
// detector. Every stage reads only its own state and its input, so this equals the frame-by-frame result.
template <typename Filter>
void runTone(Engine::BandState& st, Filter filter, bool dynamic, Pair* x, int m, int channels, double kMix,
             double kGain) noexcept
{
    if (atRest(st.mix, st.mixTarget, kMix) && atRest(st.gainMinus1, st.gainMinus1Target, kGain))
        runToneFrames<Filter, true>(st, filter, dynamic, x, m, channels, kMix, kGain);
    else
        runToneFrames<Filter, false>(st, filter, dynamic, x, m, channels, kMix, kGain);
}
} // namespace

void runBandKernel(Engine::BandState& st, bool dynamic, Pair* frames, int m, int channels, double kMix, double kGain,
                   double drive) noexcept
{
    const Memory mem { st };
    switch (kindOf(st))
    {
        case Kind::cut:
            runCut(st, frames, m, kMix);
            break;
        case Kind::lowShelf:
            runTone(st, Shelf<false>(st, mem), dynamic, frames, m, channels, kMix, kGain);
            break;
        case Kind::highShelf:
            runTone(st, Shelf<true>(st, mem), dynamic, frames, m, channels, kMix, kGain);
            break;
        case Kind::precisaBell:
            if (st.steepCount == 2)
                runTone(st, PrecisaBell(st, mem), dynamic, frames, m, channels, kMix, kGain);
            else
                runTone(st, PrecisaBellAnyOrder(st, mem, frames, m), dynamic, frames, m, channels, kMix, kGain);
            break;
        case Kind::airwindowsBell:
            if (drive != 0.0)
                runTone(st, DrivenAirwindowsBell(st, mem, drive, frames, m), dynamic, frames, m, channels, kMix, kGain);
            else
                runTone(st, UndrivenAirwindowsBell(st, mem), dynamic, frames, m, channels, kMix, kGain);
            break;
    }
}
} // namespace qeq
