/*
 * Multiplies both channels in place by 1 - depth * (1 - level). The phase comes afresh from the
 * beat position at each sample, so only the square's smoothing carries over between blocks.
 */
#include "sorvel/fx/Tremolo.h"

#include "engine/Tables.h"

#include <cmath>

namespace sg
{
float Tremolo::level(int shape, double phase, float& square) noexcept
{
    switch (shape)
    {
        case squareShape:
            // Closes 2% of the gap to 1 or 0 per call, which rounds the edges: from 1, the first
            // low samples give 0.98 and 0.9604.
            square += ((phase < 0.5 ? 1.0f : 0.0f) - square) * 0.02f;
            return square;
        case rampShape: return (float) (1.0 - phase);
        default: return 0.5f + 0.5f * std::cos((float) (twoPi * phase));
    }
}

void Tremolo::process(float* left, float* right, int n, const Settings& s, const FxTime& time, double sampleRate)
{
    if (! s.on)
        return;

    const double period = divisionBeats(s.division);
    const double beatsPerSample = time.beatsPerSample(sampleRate);
    const double shift = 0.5 * (double) s.stereo;
    for (int i = 0; i < n; ++i)
    {
        const double t = (time.beat + i * beatsPerSample) / period;
        const double phaseL = t - std::floor(t);
        const double phaseR = (t + shift) - std::floor(t + shift);
        left[i] *= 1.0f - s.depth * (1.0f - level(s.shape, phaseL, squareL));
        right[i] *= 1.0f - s.depth * (1.0f - level(s.shape, phaseR, squareR));
    }
}
} // namespace sg
