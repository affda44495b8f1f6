/*
 * A reverb built from eight modulated delay lines that feed back into each other. For each sample,
 * process smears the mono input through the diffusers, reads one tap per line, optionally derives
 * an octave-up shimmer from two taps, and lets updateLines mix the taps and write them back. The
 * stereo output comes from the same taps. prepare sizes the buffers and must run first; until then
 * process returns at once.
 */
#include "sorvel/fx/Abyss.h"

#include <algorithm>
#include <cmath>

namespace sg
{
namespace
{
// Lengths in samples at 44100 Hz; prepare scales them to the actual rate.
constexpr double lineDelays[Abyss::numLines] { 1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116 };
constexpr double diffuserDelays[Abyss::numDiffusers] { 142, 107, 379, 277 };

float readLinear(const std::vector<float>& buf, double pos) noexcept
{
    const auto whole = (size_t) pos;
    // A tiny negative position plus the length can round to the length itself, hence the modulo.
    // Between the last and first samples the read wraps: in a buffer of 100, position 99.25 blends
    // 75% of sample 99 with 25% of sample 0.
    const auto i0 = whole < buf.size() ? whole : whole % buf.size();
    const auto i1 = i0 + 1 < buf.size() ? i0 + 1 : 0;
    const auto f = (float) (pos - (double) whole);
    return buf[i0] + f * (buf[i1] - buf[i0]);
}

double wrapBelow(double pos, double length) noexcept
{
    // Only negative positions are lifted, as callers subtract from a write index already below the
    // length. The length must be positive or the loop would not end.
    while (pos < 0.0)
        pos += length;
    return pos;
}
} // namespace

// Values worked out once per process call, so the costly powers and exponentials stay out of the
// sample loop.
struct Abyss::BlockConstants
{
    float dampCoef;
    float sizeFactor;
    double modDepth;
    float mix;
    float dry;
    float shimmer;
    double half, quarter;
    bool frozen;
    float decayGain[numLines];
    double lfoIncrement[numLines];
};

void Abyss::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const double scale = sampleRate / 44100.0;
    for (int k = 0; k < numLines; ++k)
    {
        baseDelay[(size_t) k] = lineDelays[k] * scale;
        // The factor 3.2 leaves headroom: at size 1 process uses 1.95 times the base delay, plus a
        // small sweep.
        lines[(size_t) k].assign((size_t) (lineDelays[k] * 3.2 * scale) + 64, 0.0f);
    }
    for (int j = 0; j < numDiffusers; ++j)
        diffusers[(size_t) j].assign((size_t) (diffuserDelays[j] * scale) + 4, 0.0f);
    shimmerBuf.assign((size_t) (0.2 * sampleRate), 0.0f);
    reset();
}

void Abyss::reset()
{
    for (int k = 0; k < numLines; ++k)
    {
        std::fill(lines[(size_t) k].begin(), lines[(size_t) k].end(), 0.0f);
        linePos[(size_t) k] = 0;
        damp[(size_t) k] = 0.0f;
        lfoPhase[(size_t) k] = 0.37 * k;
    }
    for (int j = 0; j < numDiffusers; ++j)
    {
        std::fill(diffusers[(size_t) j].begin(), diffusers[(size_t) j].end(), 0.0f);
        diffuserPos[(size_t) j] = 0;
    }
    std::fill(shimmerBuf.begin(), shimmerBuf.end(), 0.0f);
    shimmerPos = 0;
    shimmerPhase = 0.0;
}

// Runs exponentially from 1.5 s at decay 0, through about 9.5 s at 0.5, to 60 s at 1.
double Abyss::reverbSeconds(float decay) const noexcept { return 1.5 * std::pow(40.0, (double) decay); }

// A chain of all-pass filters: echoes grow denser while the level of each frequency is kept. A
// single 1 entering an empty stage gives -0.62 at once, then 0.6156 one buffer length later.
float Abyss::diffuse(float x) noexcept
{
    for (int j = 0; j < numDiffusers; ++j)
    {
        auto& b = diffusers[(size_t) j];
        auto& p = diffuserPos[(size_t) j];
        const float r = b[p];
        const float w = r * 0.62f + x;
        b[p] = w;
        x = r - 0.62f * w;
        if (++p == b.size())
            p = 0;
    }
    return x;
}

// Two overlapping grains read the recent tail at twice the speed it was written: one octave up.
float Abyss::shimmerSample(float tapSum, float amount, double half, double quarter) noexcept
{
    const auto length = (double) shimmerBuf.size();
    shimmerBuf[shimmerPos] = tapSum * 0.5f;
    shimmerPhase += 1.0;
    if (shimmerPhase >= half)
        shimmerPhase -= half;

    float sum = 0.0f;
    for (double grain : { std::fmod(shimmerPhase, half), std::fmod(shimmerPhase + quarter, half) })
    {
        // The read position gains one sample from the grain and one from the write index, hence
        // the double speed. With half at 4800, a grain starts 4802 samples back and ends about 2
        // back, so interpolation never touches unwritten data ahead.
        const double pos = wrapBelow(grain - half + (double) shimmerPos - 2.0, length);
        // The sine window is zero where a grain jumps back to its start, which hides the jump; the
        // other grain is then at its peak.
        sum += readLinear(shimmerBuf, pos) * std::sin((float) (3.14159265358979 * grain / half));
    }
    if (++shimmerPos == shimmerBuf.size())
        shimmerPos = 0;
    return sum * amount * 0.25f;
}

void Abyss::updateLines(const float* taps, float x, float d, float shimmer, const BlockConstants& k) noexcept
{
    float mean = 0.0f;
    for (int i = 0; i < numLines; ++i)
        mean += taps[i];
    // A quarter of the sum is twice the average of eight taps. Subtracting it is a reflection that
    // keeps the total energy: eight taps of 1 become eight of -1.
    mean *= 0.25f;

    float v[numLines];
    for (int i = 0; i < numLines; ++i)
        v[i] = taps[i] - mean + shimmer;

    // The shimmer adds the same value to every line. Taking that energy out of the reflected
    // tail keeps the loop's gain at or below the decay gain, so the octaves cascading through
    // the lines can never build up, frozen or not.
    if (shimmer != 0.0f)
    {
        float tapEnergy = 0.0f, energy = 0.0f;
        for (int i = 0; i < numLines; ++i)
        {
            tapEnergy += taps[i] * taps[i];
            energy += v[i] * v[i];
        }
        if (energy > tapEnergy && energy > 0.0f)
        {
            // Energies of 4 in the taps and 16 after the shimmer give a scale of 0.5. With silent
            // taps the scale is 0.
            const float scale = std::sqrt(tapEnergy / energy);
            for (float& value : v)
                value *= scale;
        }
    }

    for (int i = 0; i < numLines; ++i)
    {
        float value = v[i];
        // When frozen, the reflected value returns with neither decay nor damping, so the tail
        // holds its level.
        if (! k.frozen)
        {
            value *= k.decayGain[i];
            damp[(size_t) i] = value + (damp[(size_t) i] - value) * k.dampCoef;
            value = damp[(size_t) i];
        }
        const float feed = (i % 2 == 0) ? 0.3f * x + 0.7f * d : d;
        auto& line = lines[(size_t) i];
        line[linePos[(size_t) i]] = feed * 0.35f + value;
        if (++linePos[(size_t) i] == line.size())
            linePos[(size_t) i] = 0;
    }
}

bool Abyss::stateIsFinite() const noexcept
{
    FiniteProbe probe;
    for (float d : damp)
        probe.add(d);
    for (int k = 0; k < numLines; ++k)
    {
        const auto& line = lines[(size_t) k];
        // The position already points at the next slot to write, so the newest sample is one
        // behind it, or at the end when the position is 0.
        const size_t last = linePos[(size_t) k] == 0 ? line.size() - 1 : linePos[(size_t) k] - 1;
        probe.add(line[last]);
    }
    return probe.clean();
}

void Abyss::process(float* left, float* right, int n, const Settings& s)
{
    if (! s.on || shimmerBuf.empty())
        return;

    BlockConstants k {};
    const double seconds = reverbSeconds(s.decay);
    // The damping cutoff falls from 12000 Hz at 0 to 960 Hz at 1; a larger coefficient dulls the
    // tail more.
    k.dampCoef = (float) std::exp(-twoPi * 12000.0 * std::pow(0.08, (double) s.damping) / sampleRate);
    k.sizeFactor = s.size * 1.6f + 0.35f;
    k.modDepth = (double) s.modulation * 0.0025;
    k.mix = s.mix;
    k.dry = 1.0f - 0.5f * s.mix;
    k.shimmer = s.shimmer > 0.001f ? s.shimmer : 0.0f;
    k.half = (double) shimmerBuf.size() / 2.0;
    k.quarter = (double) shimmerBuf.size() / 4.0;
    k.frozen = s.freeze;
    for (int i = 0; i < numLines; ++i)
    {
        // Gives a 60 dB drop after the reverb time whatever the line's length: a 0.05 s line with
        // a 1.5 s reverb gets about 0.794 per pass, and 30 passes make 0.001.
        k.decayGain[i] = (float) std::pow(10.0, -3.0 * baseDelay[(size_t) i] * k.sizeFactor / sampleRate / seconds);
        k.lfoIncrement[i] = (0.07 + 0.05 * i) / sampleRate;
    }

    for (int i = 0; i < n; ++i)
    {
        // Freezing cuts the input, but the diffusers still ring out into the lines.
        const float input = k.frozen ? 0.0f : storable((left[i] + right[i]) * 0.5f);
        const float diffused = diffuse(input);

        float taps[numLines];
        for (int line = 0; line < numLines; ++line)
        {
            auto& phase = lfoPhase[(size_t) line];
            phase += k.lfoIncrement[line];
            if (phase > 1.0)
                phase -= 1.0;
            const auto length = (double) lines[(size_t) line].size();
            // Float precision is plenty for a sweep of a few samples at most.
            const double sweep = (double) std::sin((float) (twoPi * phase));
            // The cap keeps the read point from reaching back past the oldest sample in the line.
            const double delay = std::min((sweep * k.modDepth + 1.0) * baseDelay[(size_t) line] * k.sizeFactor, length - 8.0);
            taps[line] = readLinear(lines[(size_t) line], wrapBelow((double) linePos[(size_t) line] - delay, length));
        }

        const float shimmer = k.shimmer > 0.0f ? shimmerSample(taps[0] + taps[3], k.shimmer, k.half, k.quarter) : 0.0f;
        updateLines(taps, input, diffused, shimmer, k);

        const float wetL = (taps[0] - taps[2] + taps[4] - taps[6]) * 0.5f + (taps[1] + taps[5]) * 0.25f;
        const float wetR = (taps[1] - taps[3] + taps[5] - taps[7]) * 0.5f + (taps[2] + taps[6]) * 0.25f;
        left[i] = left[i] * k.dry + wetL * k.mix * 0.6f;
        right[i] = right[i] * k.dry + wetR * k.mix * 0.6f;
    }

    // A non-finite value would circulate for good, because the reflection spreads it to every
    // line. Clearing everything lets the next block start from silence.
    if (! stateIsFinite())
        reset();
}
} // namespace sg
