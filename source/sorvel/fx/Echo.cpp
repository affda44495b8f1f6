/*
 * Folds the input to mono, writes it to a circular buffer together with the filtered, saturated
 * echo, and adds that echo to both outputs. Each sample is read from the buffer before the new one
 * is written, at a distance that glides to its target and swings with the wow. prepare has to size
 * the buffer first, as process returns at once while it is empty.
 */
#include "sorvel/fx/Echo.h"

#include "engine/Tables.h"

#include <algorithm>
#include <cmath>

namespace sg
{
namespace
{
float wowDepth(float wow) noexcept { return 0.004f * wow; }
} // namespace

void Echo::prepare(double newSampleRate)
{
    // The rate is stored before reset, which derives the starting delay from it.
    sampleRate = newSampleRate;
    buf.assign((size_t) std::floor(2.6 * sampleRate) + 8, 0.0f);
    reset();
}

void Echo::reset()
{
    std::fill(buf.begin(), buf.end(), 0.0f);
    wowPhase = 0.0;
    writePos = 0;
    delay = (float) (0.35 * sampleRate);
    lp = hp = 0.0f;
    prevWet = 0.0f;
}

double Echo::longestDelay(float wow) const noexcept
{
    // Solves base * (1 + depth) = size - 16 for the base. At 48 kHz the buffer holds about 124808
    // samples, so a wow of 1 allows about 124295.
    return ((double) buf.size() - 16.0) / (1.0 + wowDepth(wow));
}

bool Echo::stateIsFinite() const noexcept
{
    FiniteProbe probe;
    probe.add(lp);
    probe.add(hp);
    probe.add(prevWet);
    probe.add(delay);
    return probe.clean();
}

void Echo::process(float* left, float* right, int n, const Settings& s, const FxTime& time)
{
    if (! s.on || buf.empty())
        return;

    const double sr = sampleRate;
    const auto length = (double) buf.size();
    const double ms = s.sync ? divisionBeats(s.division) * 60000.0 / time.limitedBpm() : (double) s.timeMs;
    double target = ms * 0.001 * sr;
    target = target < 16.0 ? 16.0 : std::min(target, longestDelay(s.wow));
    const auto targetF = (float) target;

    const auto kt = (float) std::exp(-twoPi * (900.0 + 9000.0 * (double) s.tone) / sr);
    const auto kh = (float) std::exp(-565.48667764616278 / sr);
    const double wowInc = 0.9 / sr;
    const double w = wowDepth(s.wow);
    const float drive = 1.0f + 3.0f * s.saturation;
    const float trim = 1.0f + 1.5f * s.saturation;

    for (int i = 0; i < n; ++i)
    {
        delay = glide(delay, targetF, 0.0002f);
        wowPhase += wowInc;
        if (wowPhase > 1.0)
            wowPhase -= 1.0;
        // A glide from a longer setting may still swing past the tape's end: keep inside it.
        const double d = std::clamp((double) delay * (1.0 + w * (double) std::sin((float) (twoPi * wowPhase))), 1.0, length - 16.0);

        // d is at least 1, so the cell about to be overwritten never adds to the sum, and shorter
        // than the buffer, so one added length brings r back into range.
        double r = (double) writePos - d;
        while (r < 0.0)
            r += length;
        const auto i0 = (size_t) r;
        const auto f = (float) (r - (double) i0);
        const size_t i1 = (i0 + 1) % buf.size();
        const float tapeOut = buf[i0] + (buf[i1] - buf[i0]) * f;

        lp = tapeOut + (lp - tapeOut) * kt;
        // The second low-pass follows the first, and subtracting it leaves the band between the
        // two corners.
        hp = lp + (hp - lp) * kh;
        const float e = lp - hp;

        const float dry = storable((left[i] + right[i]) * 0.5f);
        buf[writePos] = dry + saturate(e * s.feedback * drive) / trim;
        writePos = (writePos + 1) % buf.size();

        left[i] += s.mix * e;
        right[i] += s.mix * (0.8f * e + 0.2f * prevWet);
        prevWet = e;
    }

    // One bad value in these states would feed itself for good, so the whole echo is cleared,
    // buffer included.
    if (! stateIsFinite())
        reset();
}
} // namespace sg
