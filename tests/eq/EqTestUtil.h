#pragma once
// Small drivers shared by the equaliser tests: settings with one band, block-wise processing, tones.
#include "eq/EqEngine.h"

#include <cmath>
#include <vector>

namespace eqtest
{
inline qeq::Settings withBand(const qeq::Band& band, int index = 0)
{
    qeq::Settings s;
    s.bands[index] = band;
    return s;
}

inline qeq::Band band(int type, int shape, float freq, float gain, float q, int slope = 1)
{
    qeq::Band b;
    b.on = true;
    b.type = type;
    b.shape = shape;
    b.freq = freq;
    b.gain = gain;
    b.q = q;
    b.slope = slope;
    return b;
}

// Processes a stereo signal in blocks of blockSize; returns left and right concatenated per channel.
struct Stereo
{
    std::vector<float> left, right;
};

inline void processInBlocks(qeq::Engine& e, std::vector<float>& left, std::vector<float>* right,
                            const qeq::Settings& s, int blockSize = 512)
{
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min((size_t) blockSize, left.size() - start);
        e.process(left.data() + start, right != nullptr ? right->data() + start : nullptr, n, s);
    }
}

inline std::vector<float> sine(double freq, double amplitude, double sampleRate, size_t length)
{
    std::vector<float> v(length);
    for (size_t i = 0; i < length; ++i)
        v[i] = (float) (amplitude * std::sin(2.0 * M_PI * freq * (double) i / sampleRate));
    return v;
}

// Peak amplitude over a range, as a steady sine's amplitude.
inline double peakOf(const std::vector<float>& v, size_t from, size_t to)
{
    double peak = 0.0;
    for (size_t i = from; i < to && i < v.size(); ++i)
        peak = std::max(peak, (double) std::abs(v[i]));
    return peak;
}
} // namespace eqtest
