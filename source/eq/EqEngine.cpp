/*
 * Filters a float block in place, cut into sub-blocks of at most 16 frames widened to double. For
 * each one, every band first gets its control work: clamped and smoothed frequency and Q, a
 * redesign if they moved enough, and the gain targets. If active, it then processes the same
 * frames, so the bands act in series by index. The output gain comes last, and a non-finite sample
 * resets the whole engine at the end of its sub-block. BandState carries a band from call to call,
 * and the smoothing factors hold only for the rate given to prepare.
 */
#include "eq/EqEngine.h"

#include "eq/BandDesign.h"
#include "eq/BandKernels.h"
#include "eq/SteepBell.h"

#include <algorithm>
#include <cmath>

namespace qeq
{
namespace
{
// Rows are picked by the band's colour, columns are harmonics 2 to 5; a zero entry leaves that
// harmonic out.
constexpr double harmonicWeights[3][4] = {
    { 1.0, 0.25, 0.35, 0.0 },
    { 0.15, 1.0, 0.0, 0.3 },
    { 0.7, 0.6, 0.15, 0.1 },
};


// Relies on the numbering of bandType: bell to highShelf must stay one unbroken range, since every
// value outside it is treated as a cut.
bool isCut(int type) noexcept
{
    return type < bandType::bell || type > bandType::highShelf;
}

bool isPrecisaBell(const Engine::BandState& st) noexcept
{
    return st.type == bandType::bell && st.shape >= 1;
}

// One step of a log-domain smoother; snaps once the remaining distance is far below any design threshold, so a
// value at rest costs no further transcendental calls.
double smoothLog(double value, double target, double k) noexcept
{
    if (value == target)
        return value;
    const double lv = std::log(value), lt = std::log(target);
    if (std::abs(lt - lv) < 1e-9)
        return target;
    return std::exp(lv + k * (lt - lv));
}

// The tolerance is relative, 0.01 %: a band designed at 1000 Hz is designed again once it has
// moved by more than 0.1 Hz.
bool movedSinceDesign(double value, double designed) noexcept
{
    return std::abs(value - designed) > 1e-4 * designed;
}

// Decibels over the threshold with a 6 dB wide quadratic knee. The pieces join without a step: at
// -3 the square gives 0, at 3 it gives 36 / 12 = 3, and exactly at the threshold it is 0.75.
double softKneeOver(double level) noexcept
{
    if (level > 3.0)
        return level;
    if (level > -3.0)
        return (level + 3.0) * (level + 3.0) / 12.0;
    return 0.0;
}
} // namespace

Engine::Engine()
{
    // Before C++20 a default-constructed atomic holds no defined value, so each gets one before
    // anything reads it.
    for (auto& d : dynChange)
        d.store(0.0f);
    prepare(sampleRate);
}

// The share of the remaining distance to cover in n samples. One step with this factor lands where
// n single-sample steps would for a constant target, so short sub-blocks glide at the same speed
// as full ones.
double Engine::smoothingFactor(int n, double seconds) const noexcept
{
    return 1.0 - std::exp(-n / (seconds * sampleRate));
}

void Engine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    kMixPerSample = smoothingFactor(1, 0.02);
    kGainPerSample = smoothingFactor(1, 0.003);
    kShapeFull = smoothingFactor(subBlock, 0.03);
    kSteepGainFull = smoothingFactor(subBlock, 0.003);
    kHarmonicFull = smoothingFactor(subBlock, 0.02);
    dcCoefForRate = 1.0 - 94.24777960769379 / sampleRate; // a DC blocker corner near 15 Hz
    resetAll();
}

void Engine::resetAll() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        bands[b] = BandState {};
        dynChange[b].exchange(0.0f);
    }
    // The negative marker makes process start the gain at its target instead of gliding from an
    // old value.
    outGain = -1.0;
    resetRequested = false;
}

// Computes only the coefficients the band's type uses, from the smoothed frequency and Q. The
// steep bell gets a single band-pass here, and its own sections come from prepareBand because they
// also depend on gain.
void Engine::design(BandState& st) const noexcept
{
    const double K = prewarp(normalisedFrequency(st.freq, sampleRate));

    if (st.type == bandType::lowShelf || st.type == bandType::highShelf)
        st.lowpass = designShelfLowpass(K, st.q);
    else if (isCut(st.type))
        st.cutCount = designCut(K, st.type, st.slope, st.cut);
    else
    {
        const bool precisa = st.shape >= 1;
        st.bankCount = precisa ? 1 : 3;
        for (int i = 0; i < st.bankCount; ++i)
        {
            const double qi = precisa ? precisaDetectorQFactor * st.q : st.q / airwindowsDivisors[i];
            const BandPass bp = designBandPass(K, qi);
            st.bankGain[i] = bp.gain;
            st.bankA1[i] = bp.a1;
            st.bankA2[i] = bp.a2;
        }
    }
    st.designedFreq = st.freq;
    st.designedQ = st.q;
}

double Engine::detectorChange(BandState& st, const Band& b, double scale) const noexcept
{
    // The coefficient is cached by its time alone. A new sample rate is still picked up, because
    // prepare resets the cached times to -1.
    if (b.att != st.attackMs)
    {
        st.attackMs = b.att;
        st.attackCoef = std::exp(-1.0 / (std::max((double) b.att, 0.1) * 0.001 * sampleRate));
    }
    if (b.rel != st.releaseMs)
    {
        st.releaseMs = b.rel;
        st.releaseCoef = std::exp(-1.0 / (sampleRate * std::max((double) b.rel, 1.0) * 0.001));
    }
    // 10 log10 by the natural logarithm, which the C library computes several times faster.
    const double level = 4.342944819032518 * std::log(st.env + 1e-24) - b.thr;
    const double r = scale * b.range;
    // The change grows by 0.6 dB per dB over the knee, stops at the range and takes its sign. With
    // a range of -6, a level 5 dB over gives -3 dB, and 13 dB over would give 7.8 but is held at
    // -6.
    return std::copysign(std::min(std::abs(r), 0.6 * softKneeOver(level)), r);
}

void Engine::updateHarmonics(BandState& st, const Band& b, int n) const noexcept
{
    st.dcCoef = dcCoefForRate;
    const double amt = b.harmonics ? std::clamp(b.amount / 100.0, 0.0, 1.0) * 0.6 : 0.0;
    const double* w = st.harmonicWeight;
    // Requires the current weights to be zero too, so harmonics that were just switched off still
    // fade out below.
    if (amt == 0.0 && w[0] == 0.0 && w[1] == 0.0 && w[2] == 0.0 && w[3] == 0.0)
    {
        std::fill(st.harmonicTarget, st.harmonicTarget + 4, 0.0);
        return; // the generator is silent and stays so
    }
    const double base = st.type == bandType::highShelf ? 1.5 * st.freq : st.freq;
    const int row = std::clamp(b.colour, 0, 2);
    bool moving = false;
    for (int h = 2; h <= 5; ++h)
    {
        // Fades a harmonic out between 0.40 and 0.45 of the sample rate, to keep it clear of
        // Nyquist. At 44100 Hz with a base of 4600 Hz, the fourth lies at 18400 Hz and gets 1445 /
        // 2205, about 0.66.
        const double t = std::clamp((0.45 * sampleRate - h * base) / (0.05 * sampleRate), 0.0, 1.0);
        st.harmonicTarget[h - 2] = harmonicWeights[row][h - 2] * amt * t;
        moving = moving || st.harmonicTarget[h - 2] != st.harmonicWeight[h - 2];
    }
    if (moving)
    {
        const double k = st.dirty ? 1.0 : (n == subBlock ? kHarmonicFull : smoothingFactor(n, 0.02));
        for (int i = 0; i < 4; ++i)
            st.harmonicWeight[i] += k * (st.harmonicTarget[i] - st.harmonicWeight[i]);
    }
    // The generator only runs while some weight is above 1e-6, and only then needs its coefficients.
    if (amt > 0.0 || moving)
        st.msCoef = 1.0 - std::exp(-1.0 / (std::max(2.0 / st.freq, 0.003) * sampleRate));
}

// Runs before the band's kernel in each sub-block. A band that is off but still active passes
// through here as well, so its settings keep gliding while it fades.
void Engine::prepareBand(BandState& st, const Band& b, const Settings& s, int n, std::atomic<float>& change) noexcept
{
    st.mixTarget = b.on ? 1.0 : 0.0;
    if (! st.active)
    {
        if (! b.on)
            return;
        st = BandState {};
        st.active = true;
    }

    if (b.type != st.type || b.slope != st.slope || b.shape != st.shape)
    {
        // Old filter memory belongs to other coefficients. At type -1 the state is new and already
        // zero.
        if (st.type != -1)
            std::fill(&st.memory[0][0], &st.memory[0][0] + 2 * 45, 0.0);
        st.type = b.type;
        st.slope = b.slope;
        st.shape = b.shape;
        st.dirty = true;
    }

    // The lower limits keep the logarithms in smoothLog finite. The argument order of std::min
    // matters too: a NaN fails both comparisons and ends at the upper limit.
    const double fT = b.freq < 10.0f ? 10.0 : std::min(0.49 * sampleRate, (double) b.freq);
    const double qT = b.q < 0.05f ? 0.05 : std::min(30.0, (double) b.q);

    bool redesign = st.dirty;
    if (st.dirty)
    {
        st.freq = fT;
        st.q = qT;
    }
    else
    {
        const double k = n == subBlock ? kShapeFull : smoothingFactor(n, 0.03);
        st.freq = smoothLog(st.freq, fT, k);
        st.q = smoothLog(st.q, qT, k);
        redesign = movedSinceDesign(st.freq, st.designedFreq) || movedSinceDesign(st.q, st.designedQ);
    }
    if (redesign)
        design(st);

    // Cuts have no gain, dynamics or harmonics, so they finish here and report no dynamic change.
    if (isCut(st.type))
    {
        change.store(0.0f, std::memory_order_relaxed);
        st.dirty = false;
        return;
    }

    const double scale = b.scaled ? (double) s.gainScale : 1.0;
    const double dynDb = b.dyn ? detectorChange(st, b, scale) : 0.0;
    change.store((float) dynDb, std::memory_order_relaxed);
    const double totalDb = dynDb + scale * b.gain;
    if (totalDb != st.targetDb)
    {
        st.targetDb = totalDb;
        st.gainMinus1Target = std::exp(0.11512925464970229 * totalDb) - 1.0; // 10^(dB / 20), faster than pow
    }

    if (isPrecisaBell(st))
    {
        if (st.dirty)
            st.steepGainDb = totalDb;
        else
            st.steepGainDb += (totalDb - st.steepGainDb) * (n == subBlock ? kSteepGainFull : smoothingFactor(n, 0.003));
        if (redesign)
            st.steepShape = steepBellShape(normalisedFrequency(st.freq, sampleRate), st.q, st.shape);
        // A gliding gain redesigns the bell only in steps above 0.005 dB, reusing the shape.
        if (redesign || std::abs(st.steepGainDb - st.designedGainDb) > 0.005)
        {
            st.steepCount = steepBell(st.steepShape, st.steepGainDb, st.steep);
            st.designedGainDb = st.steepGainDb;
        }
    }

    updateHarmonics(st, b, n);
    st.dirty = false;
}

namespace
{
// Applies the smoothed output gain and stores the floats; false if a sample was not finite (it is written as 0).
bool writeOutput(const Pair* frames, float* left, float* right, int m, double target, double kGain,
                 double& outGain) noexcept
{
    bool finite = true;
    for (int i = 0; i < m; ++i)
    {
        // Advanced once per frame, outside the channel loop, so both channels get the same gain.
        outGain += (target - outGain) * kGain;
        for (int c = 0; c < (right != nullptr ? 2 : 1); ++c)
        {
            // Checked after the conversion: a finite double beyond the float range would become an infinite sample.
            float y = (float) (outGain * frames[i][c]);
            if (! std::isfinite(y))
            {
                y = 0.0f;
                finite = false;
            }
            (c == 0 ? left : right)[i] = y;
        }
    }
    return finite;
}
} // namespace

void Engine::process(float* left, float* right, int n, const Settings& s) noexcept
{
    const int channels = right != nullptr ? 2 : 1;
    const double target = std::pow(10.0, s.out / 20.0);
    const double drive = s.drive < 0.0f ? 0.0 : std::min(1.0, (double) s.drive) * 0.25;

    for (int start = 0; start < n; start += subBlock)
    {
        const int m = std::min(subBlock, n - start);
        // Checked per sub-block, not per block: after a reset in mid-block the gain must restart at its target,
        // not ramp up from the negative marker through a phase inversion.
        if (outGain < 0.0)
            outGain = target;

        Pair frames[subBlock];
        for (int i = 0; i < m; ++i)
            frames[i] = Pair { left[start + i], right != nullptr ? right[start + i] : 0.0 };

        for (int b = 0; b < numBands; ++b)
        {
            prepareBand(bands[b], s.bands[b], s, m, dynChange[b]);
            if (bands[b].active)
                runBandKernel(bands[b], s.bands[b].dyn, frames, m, channels, kMixPerSample, kGainPerSample, drive);
        }

        if (! writeOutput(frames, left + start, right != nullptr ? right + start : nullptr, m, target, kGainPerSample,
                          outGain))
            resetRequested = true;

        for (int b = 0; b < numBands; ++b)
        {
            auto& st = bands[b];
            // A band switched off runs on until its mix is inaudible, avoiding a click. Once
            // inactive, it restarts from a fresh BandState when switched on.
            if (st.active && ! s.bands[b].on && st.mix < 1e-4)
            {
                st.active = false;
                dynChange[b].exchange(0.0f);
            }
        }

        // Recursive filters would feed a NaN back through their memory indefinitely, so all bands
        // are cleared before the next sub-block.
        if (resetRequested)
            resetAll();
    }
}
} // namespace qeq
