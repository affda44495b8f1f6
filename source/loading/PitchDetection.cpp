#include "loading/PitchDetection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

double normalised(double num, double den) { return den > 0.0 ? 2.0 * num / den : 0.0; }

// Normalised correlation of the window with itself lag frames later, over every second frame:
// products in float, sums in double, frame by frame.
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
    return normalised(num, den);
}

// Carries the sums of a group of lags on, lag by lag, from frame `from` to each lag's end.
void finishCorrelations(const float* d, int n, int lag, int lags, int from, double* num, double* den, double* out)
{
    for (int k = 0; k < lags; ++k)
    {
        for (int i = from; i < n - (lag + k); i += 2)
        {
            const float a = d[i];
            const float b = d[i + lag + k];
            num[k] += (double) (a * b);
            den[k] += (double) (a * a + b * b);
        }
        out[k] = normalised(num[k], den[k]);
    }
}

#if defined(__x86_64__)
// The correlations of sixteen neighbouring lags from `lag` on, each summed in exactly the order
// correlation() sums it, so the results are the same to the bit. The lags share every load of
// the earlier frame, and their sums are independent chains that overlap in the processor
// instead of each waiting on its own previous addition. Frames every lag of the group reaches
// run side by side in the wide registers, where the processor has them; the rest lag by lag.
// Only the instruction set widens: no multiply is fused into an addition, so every rounding stays.
constexpr int kWideLags = 16;

__attribute__((target("avx2"))) void wideCorrelations(const std::vector<float>& x, int lag, double* out)
{
    const int n = (int) x.size();
    const float* d = x.data();
    const int shared = std::max(0, n - (lag + kWideLags - 1));
    __m256d n0 = _mm256_setzero_pd(), n1 = n0, n2 = n0, n3 = n0, d0 = n0, d1 = n0, d2 = n0, d3 = n0;
    int j = 0;
    for (; j < shared; j += 2)
    {
        // Four lags per float multiply, so each result converts to four doubles without a shuffle.
        const __m128 a = _mm_set1_ps(d[j]);
        const __m128 aa = _mm_mul_ps(a, a);
        const float* b = d + j + lag;
        const __m128 b0 = _mm_loadu_ps(b), b1 = _mm_loadu_ps(b + 4), b2 = _mm_loadu_ps(b + 8),
                     b3 = _mm_loadu_ps(b + 12);
        n0 = _mm256_add_pd(n0, _mm256_cvtps_pd(_mm_mul_ps(a, b0)));
        n1 = _mm256_add_pd(n1, _mm256_cvtps_pd(_mm_mul_ps(a, b1)));
        n2 = _mm256_add_pd(n2, _mm256_cvtps_pd(_mm_mul_ps(a, b2)));
        n3 = _mm256_add_pd(n3, _mm256_cvtps_pd(_mm_mul_ps(a, b3)));
        d0 = _mm256_add_pd(d0, _mm256_cvtps_pd(_mm_add_ps(aa, _mm_mul_ps(b0, b0))));
        d1 = _mm256_add_pd(d1, _mm256_cvtps_pd(_mm_add_ps(aa, _mm_mul_ps(b1, b1))));
        d2 = _mm256_add_pd(d2, _mm256_cvtps_pd(_mm_add_ps(aa, _mm_mul_ps(b2, b2))));
        d3 = _mm256_add_pd(d3, _mm256_cvtps_pd(_mm_add_ps(aa, _mm_mul_ps(b3, b3))));
    }
    double num[kWideLags], den[kWideLags];
    _mm256_storeu_pd(num, n0);
    _mm256_storeu_pd(num + 4, n1);
    _mm256_storeu_pd(num + 8, n2);
    _mm256_storeu_pd(num + 12, n3);
    _mm256_storeu_pd(den, d0);
    _mm256_storeu_pd(den + 4, d1);
    _mm256_storeu_pd(den + 8, d2);
    _mm256_storeu_pd(den + 12, d3);
    finishCorrelations(d, n, lag, kWideLags, j, num, den, out);
}

// Fills r[minLag..maxLag], a group of lags at a time while a whole group fits.
void allCorrelations(const std::vector<float>& x, int minLag, int maxLag, std::vector<double>& r)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    int lag = minLag;
    if (wide)
        for (; lag + kWideLags - 1 <= maxLag; lag += kWideLags)
            wideCorrelations(x, lag, r.data() + lag);
    for (; lag <= maxLag; ++lag)
        r[(size_t) lag] = correlation(x, lag);
}
#else
// Lag by lag where there are no wide registers to group them in.
void allCorrelations(const std::vector<float>& x, int minLag, int maxLag, std::vector<double>& r)
{
    for (int lag = minLag; lag <= maxLag; ++lag)
        r[(size_t) lag] = correlation(x, lag);
}
#endif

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
    allCorrelations(x, minLag, maxLag, r);
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max(best, r[(size_t) lag]);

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
