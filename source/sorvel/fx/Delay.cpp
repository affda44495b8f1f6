#include "sorvel/fx/Delay.h"

#include "engine/Tables.h"

#include <algorithm>
#include <cmath>

namespace sg
{
void Delay::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = (size_t) std::floor(4.2 * sampleRate) + 8;
    bufL.assign(length, 0.0f);
    bufR.assign(length, 0.0f);
    smoothCoef = (float) (1.0 - std::exp(-1.0 / (0.08 * sampleRate)));
    reset();
}

void Delay::reset()
{
    std::fill(bufL.begin(), bufL.end(), 0.0f);
    std::fill(bufR.begin(), bufR.end(), 0.0f);
    writePos = 0;
    delay = target = (float) (0.375 * sampleRate);
    for (auto* f : { &toneL, &toneR, &lowCutL, &lowCutR })
        f->state = 0.0f;
}

bool Delay::stateIsFinite() const noexcept
{
    FiniteProbe probe;
    for (const auto* f : { &toneL, &toneR, &lowCutL, &lowCutR })
        probe.add(f->state);
    probe.add(delay);
    return probe.clean();
}

void Delay::process(float* left, float* right, int n, const Settings& s, const FxTime& time)
{
    if (! s.on || bufL.empty())
        return;

    const double sr = sampleRate;
    const auto length = (double) bufL.size();
    const float swing = wowSwing(s.wow);
    // The base time leaves room for the wow's swing, so a repeat never wraps round the line.
    const double longest = length - 8.0 - (double) swing;
    const double wanted = divisionBeats(s.division) * 60.0 / time.limitedBpm() * sr;
    target = (float) (wanted < 16.0 ? 16.0 : std::min(wanted, longest));

    toneL.coef = toneR.coef = (float) std::exp(-6.28318530717958 * (1500.0 + 12000.0 * (double) s.tone) / sr);
    lowCutL.coef = lowCutR.coef = (float) std::exp(-753.98223686154961 / sr);
    const double wowInc = 0.6 / sr;
    const float p = s.ping;

    for (int i = 0; i < n; ++i)
    {
        delay = glide(delay, target, smoothCoef);
        wowPhase += wowInc;
        if (wowPhase > 1.0)
            wowPhase -= 1.0;
        const double d = std::clamp((double) delay + (double) swing * (double) std::sin((float) (6.283185307 * wowPhase)), 8.0, length - 8.0);

        double r = (double) writePos - d;
        while (r < 0.0)
            r += length;
        const auto i0 = (size_t) r;
        const auto f = (float) (r - (double) i0);
        const size_t i1 = i0 + 1 < bufL.size() ? i0 + 1 : 0;
        const float sL = bufL[i0] + (bufL[i1] - bufL[i0]) * f;
        const float sR = bufR[i0] + (bufR[i1] - bufR[i0]) * f;

        const float dL = storable(left[i]), dR = storable(right[i]);
        const float toneOutL = toneL.run(sL);
        const float tL = saturate((toneOutL - lowCutL.run(toneOutL)) * s.feedback);
        const float toneOutR = toneR.run(sR);
        const float tR = saturate((toneOutR - lowCutR.run(toneOutR)) * s.feedback);

        bufL[writePos] = p * ((dL + dR) * 0.5f + tR) + (1.0f - p) * (dL + tL);
        bufR[writePos] = p * tL + (1.0f - p) * (dR + tR);
        writePos = (writePos + 1) % bufL.size();

        left[i] = left[i] + s.mix * sL;
        right[i] = right[i] + s.mix * sR;
    }

    if (! stateIsFinite())
        reset();
}
} // namespace sg
