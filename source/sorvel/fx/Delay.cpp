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
    const float p = s.ping, feedback = s.feedback, mix = s.mix;

    // The state lives in locals for the block: stores into the lines could otherwise alias it
    // and force it back through memory on every sample.
    float* const lineL = bufL.data();
    float* const lineR = bufR.data();
    const size_t size = bufL.size();
    OnePole tL = toneL, tR = toneR, cutL = lowCutL, cutR = lowCutR;
    float current = delay;
    double phase = wowPhase;
    size_t w = writePos;

    // Every read lies at least `nearest` samples from the write, so a run one shorter reads
    // nothing the run itself writes. The run goes in passes with the library calls of each
    // (the wow's sines, the saturations) back to back, where they overlap instead of waiting
    // on each other.
    constexpr double nearest = 8.0;
    constexpr int run = (int) nearest - 1;
    double times[run];
    float heardL[run], heardR[run], fedL[run], fedR[run];
    for (int start = 0; start < n; start += run)
    {
        const int m = std::min(run, n - start);
        for (int k = 0; k < m; ++k)
        {
            current = glide(current, target, smoothCoef);
            phase += wowInc;
            if (phase > 1.0)
                phase -= 1.0;
            times[k] = std::clamp((double) current + (double) swing * (double) std::sin((float) (6.283185307 * phase)), nearest, length - nearest);
        }
        size_t at = w;
        for (int k = 0; k < m; ++k)
        {
            double r = (double) at - times[k];
            while (r < 0.0)
                r += length;
            const auto i0 = (size_t) r;
            const auto f = (float) (r - (double) i0);
            const size_t i1 = i0 + 1 < size ? i0 + 1 : 0;
            const float sL = lineL[i0] + (lineL[i1] - lineL[i0]) * f;
            const float sR = lineR[i0] + (lineR[i1] - lineR[i0]) * f;
            heardL[k] = sL;
            heardR[k] = sR;

            const float toneOutL = tL.run(sL);
            fedL[k] = (toneOutL - cutL.run(toneOutL)) * feedback;
            const float toneOutR = tR.run(sR);
            fedR[k] = (toneOutR - cutR.run(toneOutR)) * feedback;
            at = at + 1 == size ? 0 : at + 1;
        }
        for (int k = 0; k < m; ++k)
        {
            fedL[k] = saturate(fedL[k]);
            fedR[k] = saturate(fedR[k]);
        }
        for (int k = 0; k < m; ++k)
        {
            const int i = start + k;
            const float dL = storable(left[i]), dR = storable(right[i]);
            lineL[w] = p * ((dL + dR) * 0.5f + fedR[k]) + (1.0f - p) * (dL + fedL[k]);
            lineR[w] = p * fedL[k] + (1.0f - p) * (dR + fedR[k]);
            w = w + 1 == size ? 0 : w + 1;

            left[i] = left[i] + mix * heardL[k];
            right[i] = right[i] + mix * heardR[k];
        }
    }

    toneL = tL;
    toneR = tR;
    lowCutL = cutL;
    lowCutR = cutR;
    delay = current;
    wowPhase = phase;
    writePos = w;

    if (! stateIsFinite())
        reset();
}
} // namespace sg
