#include "loading/PitchDetection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qzsg
{
namespace
{
constexpr double skipSeconds = 0.05;   // the attack says little about the pitch
constexpr double windowSeconds = 0.25;
constexpr int minWindow = 2048;
constexpr double lowestHz = 27.0;
constexpr double highestHz = 2000.0;
constexpr double peakShare = 0.85;
constexpr double minClarity = 0.5;

std::vector<float> monoWindow(const sg::Sample& s, int start, int n)
{
    std::vector<float> x((size_t) n);
    const int right = s.channels == 2 ? 1 : 0;
    for (int j = 0; j < n; ++j)
    {
        const size_t f = (size_t) (start + j) * (size_t) s.channels;
        const float l = (float) s.data[f] * s.scale;
        const float r = (float) s.data[f + (size_t) right] * s.scale;
        x[(size_t) j] = 0.5f * (l + r);
    }
    return x;
}

// Normalised correlation of the window with itself lag frames later, over every second frame.
double correlation(const std::vector<float>& x, int lag)
{
    const int n = (int) x.size();
    double num = 0.0, den = 0.0;
    for (int j = 0; j < n - lag; j += 2)
    {
        const float a = x[(size_t) j];
        const float b = x[(size_t) (j + lag)];
        num += (double) (a * b);
        den += (double) (a * a + b * b);
    }
    return den > 0.0 ? 2.0 * num / den : 0.0;
}

// The first local maximum above the threshold; 0 when there is none.
int firstPeak(const std::vector<double>& r, int minLag, int maxLag, double threshold)
{
    for (int l = minLag + 1; l <= maxLag - 1; ++l)
        if (r[(size_t) l] > threshold && r[(size_t) l] >= r[(size_t) l - 1] && r[(size_t) l] >= r[(size_t) l + 1])
            return l;
    return 0;
}

double refinedPeriod(const std::vector<double>& r, int l)
{
    const double a = r[(size_t) l - 1], b = r[(size_t) l], c = r[(size_t) l + 1];
    const double d = a - 2.0 * b + c;
    const double delta = std::abs(d) > 1e-12 ? 0.5 * (a - c) / d : 0.0;
    return (double) l + delta;
}
} // namespace

double detectPitch(const sg::Sample& s)
{
    const double sr = s.sampleRate;
    if (s.frames < 1 || s.channels < 1 || s.data.size() < (size_t) s.frames * (size_t) s.channels || !(sr > 0.0))
        return 0.0;

    const int start = std::min(s.frames - 1, (int) (sr * skipSeconds));
    const int n = std::min(s.frames - start, (int) (sr * windowSeconds));
    if (n < minWindow)
        return 0.0;

    const auto x = monoWindow(s, start, n);
    const int maxLag = std::min(n / 2, (int) (sr / lowestHz));
    const int minLag = (int) (sr / highestHz);

    std::vector<double> r((size_t) std::max(maxLag + 2, 0), 0.0);
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        r[(size_t) lag] = correlation(x, lag);
        best = std::max(best, r[(size_t) lag]);
    }

    const int l = firstPeak(r, minLag, maxLag, peakShare * best);
    if (l == 0 || r[(size_t) l] < minClarity)
        return 0.0;

    const double f = sr / refinedPeriod(r, l);
    return 12.0 * std::log2(f / 440.0) + 69.0;
}

RootNote rootFromPitch(double m)
{
    RootNote root;
    if (m > 0.0)
    {
        const double rounded = std::round(m);
        root.note = (int) std::clamp(rounded, 0.0, 127.0);
        root.cents = (float) ((m - rounded) * 100.0);
    }
    return root;
}
} // namespace qzsg
