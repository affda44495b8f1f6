/*
 * Lowers both channels by one shared gain when the louder one falls below a threshold: process
 * follows the peak, takes a goal from targetGain and smooths towards it.
 */
#include "sorvel/fx/AntiHiss.h"

#include <algorithm>
#include <cmath>

namespace sg
{
float AntiHiss::targetGain(float envelope, float threshold) noexcept
{
    if (envelope >= threshold)
        return 1.0f;
    const float ratio = envelope / threshold;
    // Half the threshold gives 0.5 cubed, 0.125 or about -18 dB; the floor of 0.001, -60 dB, is
    // met at a tenth.
    return std::max(ratio * ratio * ratio, 0.001f);
}

void AntiHiss::process(float* left, float* right, int n, const Settings& s) noexcept
{
    if (! s.on)
        return;

    const float threshold = std::pow(10.0f, s.thresholdDb / 20.0f);
    const auto coef = [this](double seconds) { return (float) std::exp(-1.0 / (seconds * sampleRate)); };
    const float attack = coef(0.0005), release = coef(0.060);
    const float opening = coef(0.0015), closing = coef(0.120);

    for (int i = 0; i < n; ++i)
    {
        const float peak = storable(std::max(std::abs(left[i]), std::abs(right[i])));
        env = peak + (env - peak) * (peak > env ? attack : release);
        const float target = targetGain(env, threshold);
        // The coefficient scales the distance still to go, so the shorter opening time recovers
        // faster than closing fades.
        gain = target + (gain - target) * (target > gain ? opening : closing);
        left[i] *= gain;
        right[i] *= gain;
    }
}
} // namespace sg
