/*
 * Turns a ring of samples into an averaged power spectrum, one snapshot at a time. start resets
 * the state, tick passes every fifth call on to addSnapshot, and the tick that counts the 24th
 * loud enough snapshot divides analysisSum and ends the run. Until that step reports finished,
 * analysisSum holds a raw sum and not an average.
 */
#include "host_editor/SpectrumListening.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace qzd
{
void SpectrumListening::start(int eq, int target)
{
    analysing = true;
    analysisEq = eq;
    analysisTarget = target;
    analysisFrames = 0;
    analysisTicks = 0;
    analysisSum.assign((size_t) bins, 0.0);
}

void SpectrumListening::cancel() { analysing = false; }

juce::String SpectrumListening::waitingText() { return "ASCOLTO... suona qualcosa"; }

juce::String SpectrumListening::progressText(int frames)
{
    return "ASCOLTO... " + juce::String(std::min(frames * 100 / framesNeeded, 100)) + "%";
}

bool SpectrumListening::addSnapshot(const float* ring, int writePos)
{
    static juce::dsp::FFT fft(13);
    std::vector<float> buffer((size_t) (2 * ringSize), 0.0f);
    // The double remainder keeps w within 0..8191 even for a negative position, so -1 becomes
    // 8191. Reading from w onwards puts the oldest sample first.
    const int w = ((writePos % ringSize) + ringSize) % ringSize;
    double sumX2 = 0.0, sumWin2 = 0.0;
    for (int i = 0; i < ringSize; ++i)
    {
        float x = ring[(w + i) % ringSize];
        // A sample that is not a number would poison the whole sum; it counts as silence.
        if (!std::isfinite(x))
            x = 0.0f;
        const float win = 0.5f - 0.5f * std::cos((float) i * 6.2831855f / 8191.0f);
        buffer[(size_t) i] = win * x;
        sumX2 += (double) x * (double) x;
        sumWin2 += (double) win * (double) win;
    }
    // The mean square is tested before the transform, so a rejected snapshot leaves analysisSum
    // untouched and the listening simply lasts longer.
    if (sumX2 / ringSize < 1e-9)
        return false;
    fft.performFrequencyOnlyForwardTransform(buffer.data(), false);
    const double scale = 2.0 / (ringSize * sumWin2);
    for (int k = 0; k < bins; ++k)
    {
        const double m = buffer[(size_t) k];
        analysisSum[(size_t) k] += m * m * scale;
    }
    return true;
}

SpectrumListening::Step SpectrumListening::tick(const float* ring, int writePos)
{
    Step step;
    if (!analysing || ring == nullptr)
        return step;
    ++analysisTicks;
    if (analysisTicks % ticksPerSnapshot != 0)
        return step;
    if (analysisSum.size() != (size_t) bins)
        analysisSum.assign((size_t) bins, 0.0);

    step.hasMessage = true;
    if (!addSnapshot(ring, writePos))
    {
        step.message = waitingText();
        return step;
    }
    ++analysisFrames;
    step.message = progressText(analysisFrames);
    if (analysisFrames >= framesNeeded)
    {
        // Clearing the flag makes later ticks return an empty step, so the sum is divided only
        // once.
        analysing = false;
        const double n = std::max(analysisFrames, 1);
        for (auto& v : analysisSum)
            v /= n;
        step.finished = true;
    }
    return step;
}
} // namespace qzd
