#include "sorvel/fx/OutputStage.h"

#include "sorvel/fx/FxCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qzsg
{
float OutputStage::gainOfDb(float db) noexcept { return db > -100.0f ? std::pow(10.0f, db * 0.05f) : 0.0f; }

// Below 0.89 of the ceiling the signal passes; above it bends towards the ceiling, never reaching it.
float OutputStage::limit(float value, float ceiling) noexcept
{
    float x = value / ceiling;
    const float magnitude = std::abs(x);
    if (magnitude >= 0.89f)
        x = std::copysign(0.89f + 0.11f * std::tanh((magnitude - 0.89f) / 0.11f), x);
    return x * ceiling;
}

// A target equal within float rounding must not restart the 50 ms ramp every block.
void OutputStage::aimAt(Ramp& ramp, float value) noexcept
{
    const float target = ramp.getTargetValue();
    const float tolerance = std::max(std::numeric_limits<float>::min(),
                                     std::numeric_limits<float>::epsilon() * std::max(std::abs(value), std::abs(target)));
    if (std::abs(value - target) <= tolerance)
        return;
    ramp.setTargetValue(value);
}

void OutputStage::prepare(double sampleRate, const Settings& s)
{
    for (auto* ramp : { &masterGain, &limitCeiling })
        ramp->reset(sampleRate, 0.05);
    masterGain.setCurrentAndTargetValue(gainOfDb(s.masterDb));
    limitCeiling.setCurrentAndTargetValue(gainOfDb(s.limitDb));
}

void OutputStage::process(float* left, float* right, int n, const Settings& s, bool monoOutput)
{
    aimAt(masterGain, gainOfDb(s.masterDb));
    aimAt(limitCeiling, gainOfDb(s.limitDb));
    const float w = s.width;
    const bool widen = std::abs(w - 1.0f) > 0.001f;

    float peakL = 0.0f, peakR = 0.0f;
    const int written = outRingWrite.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        const float g = masterGain.getNextValue();
        const float c = limitCeiling.getNextValue();
        // A sample that is not finite would leave the stage as NaN (width) or as a full-scale
        // click (the limiter); it leaves as silence.
        float l = sg::storable(left[i]) * g, r = sg::storable(right[i]) * g;
        if (widen)
        {
            const float m = (l + r) * 0.5f, side = (l - r) * 0.5f * w;
            l = m + side;
            r = m - side;
        }
        l = sg::storable(limit(l, c)); // a gain or width that overflows ends as NaN at worst
        r = sg::storable(limit(r, c));
        left[i] = l;
        right[i] = r;
        peakL = std::max(peakL, std::abs(l));
        peakR = std::max(peakR, std::abs(r));
        outRing[(size_t) ((unsigned) (written + i) & (ringSize - 1))] = (l + r) * 0.5f;
    }
    outRingWrite.store((int) ((unsigned) written + (unsigned) n), std::memory_order_release);

    if (monoOutput)
        for (int i = 0; i < n; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;

    outPeak[0].store(peakL, std::memory_order_relaxed);
    outPeak[1].store(peakR, std::memory_order_relaxed);
}
} // namespace qzsg
