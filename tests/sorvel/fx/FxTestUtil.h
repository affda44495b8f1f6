/*
 * Builds two-channel float signals, pushes them through a stage in place and reduces the result to
 * one number a test can compare. A test generates a signal, keeps a copy if it needs the dry
 * input, hands the signal over block by block, then measures one channel over a range that skips
 * the settling time. The generators and measurements hold no state; the noise load does, and
 * carries its clock from call to call.
 */
#pragma once
// Signals and measurements for driving one effect stage on synthetic input.
#include "engine/Rng.h"
#include "sorvel/fx/FxCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace fxtest
{
constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> l, r;
    explicit Stereo(size_t n = 0, float value = 0.0f) : l(n, value), r(n, value) {}
    size_t size() const { return l.size(); }
};

inline Stereo impulse(size_t n, float left = 1.0f, float right = 1.0f)
{
    Stereo s(n);
    if (n > 0)
    {
        s.l[0] = left;
        s.r[0] = right;
    }
    return s;
}

inline Stereo sine(size_t n, double hz, double sampleRate, float amplitude = 0.5f)
{
    Stereo s(n);
    for (size_t i = 0; i < n; ++i)
        s.l[i] = s.r[i] = amplitude * (float) std::sin(2.0 * pi * hz * (double) i / sampleRate);
    return s;
}

// Runs a stage over a whole signal in blocks, the way the chain calls it.
template <typename Fn>
void runBlocks(Stereo& s, int block, Fn&& processBlock)
{
    // The last block takes what is left: 1000 samples at block 512 run as 512 and 488. The block
    // size must be positive, or start never advances.
    for (size_t start = 0; start < s.size(); start += (size_t) block)
    {
        const int n = (int) std::min((size_t) block, s.size() - start);
        processBlock(s.l.data() + start, s.r.data() + start, n, start);
    }
}

inline float peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        p = std::max(p, std::abs(v[i]));
    return p;
}

inline double rms(const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    // Clamping first makes the divisor count only the samples summed; an empty range gives 0.
    to = std::min(to, v.size());
    for (size_t i = from; i < to; ++i)
        sum += (double) v[i] * v[i];
    return to > from ? std::sqrt(sum / (double) (to - from)) : 0.0;
}

inline size_t argmaxAbs(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    size_t best = from;
    // The strict comparison keeps the earliest of equal peaks.
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        if (std::abs(v[i]) > std::abs(v[best]))
            best = i;
    return best;
}

inline double dB(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-30)); }

// Noise with tones on top: the test load of the stability runs.
class TestLoad
{
public:
    explicit TestLoad(double sampleRate) : rate(sampleRate) {}
    void fill(float* l, float* r, int n)
    {
        // t outlives the call, so the tones run on without a phase jump between blocks.
        for (int i = 0; i < n; ++i, ++t)
        {
            const double sec = (double) t / rate;
            const float tones = 0.3f * (float) std::sin(2.0 * pi * 110.0 * sec) + 0.2f * (float) std::sin(2.0 * pi * 1375.0 * sec)
                              + 0.1f * (float) std::sin(2.0 * pi * 7040.0 * sec);
            // A burst pattern: loud for 3 s, quiet for 1 s, so tails are exercised too.
            const float gate = (t / (int64_t) (rate)) % 4 == 3 ? 0.0f : 1.0f;
            l[i] = gate * (tones + 0.3f * noise());
            r[i] = gate * (tones * 0.7f + 0.3f * noise());
        }
    }

private:
    float noise() { return rng.unit() * 2.0f - 1.0f; }
    double rate;
    int64_t t = 0;
    sg::Rng rng { 0x2545F491u };
};
} // namespace fxtest
