/*
 * Reads an averaged power spectrum at semitone steps and turns its departures from a sloped target
 * into equaliser bands. analyse checks the input, builds the grid and has measure fill a Spectrum;
 * the rules then read that Spectrum and append to one list. Resonances must go first, because the
 * broad cuts consult the frequencies recorded in chosen. Scores are in decibels, so proposals of
 * different rules can be ranked together before the list is trimmed.
 */
#include "eq/Analysis.h"

#include "eq/BandDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qeq
{
namespace
{
// Parallel arrays with one entry per grid frequency, all in decibels except f. Neighbouring
// indices are a twelfth of an octave apart, which the width and offset calculations rely on.
struct Spectrum
{
    std::vector<double> f, raw, smooth, excess, deviation;
    double ref = 0.0, peak = -300.0;
    int size() const { return (int) f.size(); }
};

double meanOf(const std::vector<double>& v, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i <= to; ++i)
        sum += v[(size_t) i];
    return sum / (to - from + 1);
}

// Level around one grid point: one semitone either side, interpolated where that window is narrower than the bins.
double levelAt(const std::vector<double>& power, double f, double binHz)
{
    const int size = (int) power.size();
    const double lo = f * std::pow(2.0, -1.0 / 12.0) / binHz;
    const double hi = f * std::pow(2.0, 1.0 / 12.0) / binHz;
    double p = 0.0;
    // The window is about 0.116 f wide, so this branch takes frequencies below roughly bin 13. At
    // 48 kHz with 4096 points a bin is 11.7 Hz and the branch ends near 152 Hz.
    if (hi - lo < 1.5)
    {
        const double pos = f / binHz;
        const int i = std::min((int) std::floor(pos), size - 2);
        const double t = pos - i;
        p = (1.0 - t) * power[(size_t) i] + t * power[(size_t) i + 1];
    }
    else
    {
        const int from = std::max(0, (int) std::ceil(lo));
        const int to = std::min(size - 1, (int) std::floor(hi));
        if (to >= from)
        {
            double sum = 0.0;
            for (int j = from; j <= to; ++j)
                sum += power[(size_t) j];
            p = sum / (to - from + 1);
        }
    }
    return 10.0 * std::log10(p + 1e-30);
}

double tiltFor(int target)
{
    if (target == target::brillante)
        return 3.5;
    if (target == target::caldo)
        return 5.5;
    return 4.5;
}

// Tilt is in decibels per octave around 1 kHz: at 4.5, 2 kHz gains 4.5 dB and 500 Hz loses 4.5, so
// a spectrum falling at that slope reads flat. A larger tilt makes treble count as surplus sooner.
double tiltAt(double tilt, double f)
{
    return tilt * std::log2(f / 1000.0);
}

// Fills the per-point levels; false when the spectrum offers no reference band to measure against.
bool measure(Spectrum& sp, const std::vector<double>& power, double binHz, double tilt)
{
    const int n = sp.size();
    for (double f : sp.f)
        sp.raw.push_back(levelAt(power, f, binHz));
    for (int k = 0; k < n; ++k)
    {
        // Mean over up to thirteen points, half an octave each side, shortened at the grid's ends.
        // raw must be complete first, since the window looks ahead.
        sp.smooth.push_back(meanOf(sp.raw, std::max(0, k - 6), std::min(k + 6, n - 1)));
        sp.excess.push_back(sp.raw[(size_t) k] - sp.smooth[(size_t) k]);
    }

    std::vector<double> levels;
    for (int k = 0; k < n; ++k)
        if (sp.f[(size_t) k] >= 200.0 && sp.f[(size_t) k] <= 5000.0)
            levels.push_back(tiltAt(tilt, sp.f[(size_t) k]) + sp.smooth[(size_t) k]);
    if (levels.empty())
        return false;
    std::sort(levels.begin(), levels.end());
    sp.ref = levels[levels.size() / 2];

    for (int k = 0; k < n; ++k)
        if (sp.f[(size_t) k] >= 40.0 && sp.f[(size_t) k] <= 16000.0)
            sp.peak = std::max(sp.peak, sp.smooth[(size_t) k]);

    // Deviation uses a narrower mean of five points, so a bump a few semitones wide still shows;
    // positive means louder than the target slope.
    for (int k = 0; k < n; ++k)
        sp.deviation.push_back(tiltAt(tilt, sp.f[(size_t) k])
                               + meanOf(sp.raw, std::max(0, k - 2), std::min(k + 2, n - 1)) - sp.ref);
    return true;
}

bool nearChosen(double f, const std::vector<double>& chosen)
{
    for (double c : chosen)
        if (std::abs(std::log2(f / c)) < 1.0 / 3.0)
            return true;
    return false;
}

// Width of a resonance in octaves: the run of points whose excess stays above half its peak.
double widthInOctaves(const Spectrum& sp, int k, double e)
{
    int left = k, right = k;
    while (left > 0 && sp.excess[(size_t) left - 1] > e / 2.0)
        --left;
    while (right < sp.size() - 1 && sp.excess[(size_t) right + 1] > e / 2.0)
        ++right;
    return (right - left + 1) / 12.0;
}

// Offset of the true peak from grid point k, in grid steps, from a parabola through three points.
double peakOffset(const Spectrum& sp, int k, double e)
{
    // k needs a neighbour on both sides. With a = 4, e = 5 and b = 2, c is -4 and the offset
    // -0.25, a quarter step towards the stronger left neighbour.
    const double a = sp.excess[(size_t) k - 1], b = sp.excess[(size_t) k + 1];
    const double c = a - 2.0 * e + b;
    if (std::abs(c) <= 1e-9)
        return 0.0;
    return std::clamp(0.5 * (a - b) / c, -0.5, 0.5);
}

// The level a detector around the resonance would see: a fourth-order band-pass over the measured power.
float detectorThreshold(const std::vector<double>& power, double freq, double q, double sampleRate, double binHz)
{
    const double wn = freq / sampleRate;
    const double K = wn < 1e-5 ? std::tan(M_PI * 1e-5) : std::tan(M_PI * std::min(wn, 0.49));
    const BQ first = designBandPass(K, 0.67 * q / 1.8477590650225735).asBiquad();
    const BQ second = designBandPass(K, 0.67 * q / 0.7653668647301797).asBiquad();

    const int size = (int) power.size();
    // Bin 0 is skipped and the sum spans three octaves each side; rounding outwards may take in an
    // extra bin at each end, which the loop drops.
    const int from = std::max(1, (int) std::floor(freq / 8.0 / binHz));
    const int to = std::min(size - 1, (int) std::ceil(8.0 * freq / binHz));
    double energy = 0.0;
    for (int j = from; j <= to; ++j)
    {
        const double fj = j * binHz;
        if (fj < freq / 8.0 || fj > 8.0 * freq)
            continue;
        const auto zInv = std::polar(1.0, -2.0 * M_PI * fj / sampleRate);
        energy += std::norm(first.at(zInv) * second.at(zInv)) * power[(size_t) j];
    }
    // The threshold sits 1 dB under the measured band level: an energy of 0.01 gives -20 dB, hence
    // -21.
    return (float) std::clamp(10.0 * std::log10(energy + 1e-30) - 1.0, -60.0, 0.0);
}

void proposeResonances(const Spectrum& sp, const std::vector<double>& power, double sampleRate, double binHz,
                       std::vector<double>& chosen, std::vector<Suggestion>& out)
{
    std::vector<int> candidates;
    for (int k = 1; k <= sp.size() - 2; ++k)
    {
        const double e = sp.excess[(size_t) k];
        const double f = sp.f[(size_t) k];
        // Of two equal neighbours only the right one can pass, so a flat top yields a single
        // candidate. The raw level must also lie within 45 dB of the loudest smoothed level, which
        // keeps out bumps in near silence.
        if (f >= 80.0 && f <= 12000.0 && e >= 3.0 && sp.raw[(size_t) k] >= sp.peak - 45.0
            && e >= sp.excess[(size_t) k - 1] && e > sp.excess[(size_t) k + 1])
            candidates.push_back(k);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int a, int b) { return sp.excess[(size_t) a] > sp.excess[(size_t) b]; });

    for (int k : candidates)
    {
        if (chosen.size() >= 4)
            break;
        const double fk = sp.f[(size_t) k];
        if (nearChosen(fk, chosen))
            continue;
        const double e = sp.excess[(size_t) k];
        const double w = widthInOctaves(sp, k, e);

        Suggestion s;
        s.type = 0;
        s.kind = 2;
        s.dyn = true;
        s.freq = (float) (fk * std::pow(2.0, peakOffset(sp, k, e) / 12.0));
        // The cut is split evenly between static gain and dynamic range: an excess of 6 dB gives
        // 7.8, so -3.9 each. Past about 9.2 dB of excess both stay at -6.
        s.gain = (float) (-0.5 * std::min(1.3 * e, 12.0));
        s.range = s.gain;
        s.q = (float) (1.2 / w < 1.5 ? 1.5 : std::min(10.0, 1.2 / w));
        s.thr = detectorThreshold(power, s.freq, s.q, sampleRate, binHz);
        s.label = "risonanza";
        s.score = e;
        out.push_back(s);
        chosen.push_back(fk);
    }
}

Suggestion staticProposal(int type, double freq, double gain, double q, const char* label, double score)
{
    Suggestion s;
    s.type = type;
    s.freq = (float) freq;
    s.gain = (float) gain;
    s.q = (float) q;
    s.kind = 1;
    s.dyn = false;
    s.thr = -24.0f;
    s.range = 0.0f;
    s.label = label;
    s.score = score;
    return s;
}

// Takes the point furthest above the target in the range, the lowest on a tie, and only ever cuts:
// a deviation of 5 dB gives -3.5. If that point lies near a chosen resonance the region proposes
// nothing, so one bump is not cut twice.
void proposeRegion(const Spectrum& sp, double from, double to, double q, const char* label,
                   const std::vector<double>& chosen, std::vector<Suggestion>& out)
{
    int best = -1;
    for (int k = 0; k < sp.size(); ++k)
        if (sp.f[(size_t) k] >= from && sp.f[(size_t) k] <= to
            && (best < 0 || sp.deviation[(size_t) k] > sp.deviation[(size_t) best]))
            best = k;
    if (best < 0)
        return;
    const double d = sp.deviation[(size_t) best];
    const double f = sp.f[(size_t) best];
    if (d <= 2.0 || nearChosen(f, chosen))
        return;
    out.push_back(staticProposal(0, f, -std::min(0.7 * d, 6.0), q, label, d));
}

// An empty range keeps the -300 level, which fails the level checks of both shelf rules, since
// analyse rejects peaks below -150.
struct RangeMeans
{
    double level = -300.0, dev = 0.0;
};

RangeMeans meansBetween(const Spectrum& sp, double from, double to)
{
    RangeMeans r;
    double level = 0.0, dev = 0.0;
    int count = 0;
    for (int k = 0; k < sp.size(); ++k)
        if (sp.f[(size_t) k] >= from && sp.f[(size_t) k] <= to)
        {
            level += sp.smooth[(size_t) k];
            dev += sp.deviation[(size_t) k];
            ++count;
        }
    if (count > 0)
        r = { level / count, dev / count };
    return r;
}

// The low shelf's corner: as far up as the deviation keeps the sign and at least half the size of the bass's.
double bassCorner(const Spectrum& sp, double dev)
{
    double corner = 60.0;
    for (int k = 0; k < sp.size() && sp.f[(size_t) k] <= 250.0; ++k)
    {
        const double f = sp.f[(size_t) k];
        if (f < 30.0)
            continue;
        const double d = sp.deviation[(size_t) k];
        // With a mean of +6 the run ends at the first point of +3 or less. If 119.9 Hz holds and
        // 127.1 Hz does not, the corner is 119.9 Hz.
        if (! (std::abs(d) > 0.5 * std::abs(dev) && d * dev > 0.0))
            break;
        corner = f;
    }
    return std::clamp(corner, 60.0, 200.0);
}

void proposeBass(const Spectrum& sp, std::vector<Suggestion>& out)
{
    const RangeMeans m = meansBetween(sp, 30.0, 100.0);
    if (! (m.level > sp.peak - 50.0))
        return;
    const double freq = bassCorner(sp, m.dev);
    // Cuts start sooner and go deeper than boosts: +5 dB gives a 4 dB cut scoring 4, -5 dB a 2.5
    // dB boost scoring 3. The score uses the uncapped deviation, so capped gains still rank by
    // size.
    if (m.dev > 2.0)
        out.push_back(staticProposal(1, freq, -std::min(0.8 * m.dev, 8.0), 1.0, "bassi", 0.8 * m.dev));
    else if (m.dev < -3.0)
        out.push_back(staticProposal(1, freq, std::min(-0.5 * m.dev, 3.0), 1.0, "bassi", -0.6 * m.dev));
}

void proposeTreble(const Spectrum& sp, double sampleRate, std::vector<Suggestion>& out)
{
    if (! (0.45 * sampleRate > 14000.0))
        return;
    const RangeMeans m = meansBetween(sp, 7000.0, 14000.0);
    if (! (m.level > sp.peak - 60.0))
        return;
    const char* label = m.dev > 0.0 ? "alti" : "aria";
    if (m.dev > 2.0)
        out.push_back(staticProposal(2, 8000.0, -std::min(0.6 * m.dev, 6.0), 1.0, label, 0.8 * m.dev));
    else if (m.dev < -3.0)
        out.push_back(staticProposal(2, 8000.0, std::min(-0.5 * m.dev, 4.0), 1.0, label, -0.6 * m.dev));
}
} // namespace

std::vector<double> proposalGrid(double sampleRate)
{
    std::vector<double> grid;
    const double top = std::min(20000.0, 0.45 * sampleRate);
    for (int k = 0;; ++k)
    {
        const double f = 20.0 * std::pow(2.0, k / 12.0);
        if (f > top)
            break;
        grid.push_back(f);
    }
    return grid;
}

std::vector<Suggestion> analyse(const std::vector<double>& power, double sampleRate, int target, int maxBands,
                                int fftSize)
{
    if (maxBands < 1 || power.size() < 16 || 0.45 * sampleRate < 20.0)
        return {};
    // One non-finite sample in the listened signal spoils the whole averaged spectrum; proposing from it would
    // write non-finite gains into the bands and silence the equaliser.
    if (! std::all_of(power.begin(), power.end(), [](double p) { return std::isfinite(p); }))
        return {};
    const double binHz = sampleRate / fftSize;

    Spectrum sp;
    sp.f = proposalGrid(sampleRate);
    if (sp.size() < 40)
        return {};
    // Forty points reach only 190 Hz, so measure can still fail for want of a point at 200 Hz or
    // above. A peak under -150 dB is treated as silence.
    if (! measure(sp, power, binHz, tiltFor(target)) || sp.peak < -150.0)
        return {};

    std::vector<Suggestion> out;
    std::vector<double> chosen;
    proposeResonances(sp, power, sampleRate, binHz, chosen, out);
    proposeRegion(sp, 180.0, 500.0, 0.9, "fango", chosen, out);
    proposeRegion(sp, 2000.0, 5000.0, 1.0, "asprezza", chosen, out);
    proposeBass(sp, out);
    proposeTreble(sp, sampleRate, out);

    // Ranking by score must come before the trim, or the strongest proposals could be lost; the
    // frequency order is restored afterwards.
    std::stable_sort(out.begin(), out.end(), [](const Suggestion& a, const Suggestion& b) { return a.score > b.score; });
    if ((int) out.size() > maxBands)
        out.resize((size_t) maxBands);
    std::stable_sort(out.begin(), out.end(), [](const Suggestion& a, const Suggestion& b) { return a.freq < b.freq; });
    return out;
}
} // namespace qeq
