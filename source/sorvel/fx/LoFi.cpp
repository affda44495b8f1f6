/*
 * Colours the stereo signal in place, one sample at a time: saturation and low-passes, a delay
 * read at a wavering distance, sample holding with coarse rounding, added noise, then a mid/side
 * width. process works out the costly constants once per block and hands them to saturateAndWarm.
 * Both channels share the write position, the drift and the wow and flutter phases, so they waver
 * together. A non-finite filter state found at the end of a block clears everything.
 */
#include "sorvel/fx/LoFi.h"

#include <algorithm>
#include <cmath>

namespace sg
{
struct LoFi::BlockConstants
{
    bool saturate;
    float drive, makeup;
    // The coefficients are the share of the old state kept per sample: near 0 a filter follows its
    // input, near 1 it barely moves.
    float warmCoef, bodyCoef, warmMix;
    bool degrade;
    int holdN;
    float levels, degradeCoef;
    float hissGain, hissCoef;
    bool modulate;
};

void LoFi::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    chL.line.assign(lineLength, 0.0f);
    chR.line.assign(lineLength, 0.0f);
    reset();
}

// The degrade smoothing and the hold counter are kept: they only shape the next held value.
void LoFi::reset()
{
    for (auto* ch : { &chL, &chR })
    {
        std::fill(ch->line.begin(), ch->line.end(), 0.0f);
        ch->warm1 = ch->warm2 = ch->body = ch->hissState = 0.0f;
        ch->dc = 0.0f;
        ch->held = 0.0f;
    }
    writePos = 0;
    drift = 0.0f;
    wowPhase = flutterPhase = 0.0;
    // The generator needs a nonzero state, since its shifts and XORs would keep zero at zero. The
    // fixed seed makes the noise repeat after a reset.
    rng = 0x1234567u;
}

// Grows from 1 sample at degrade 0 to 2 at 0.5 and 21 at 1; the lower bound keeps the division by
// it in process valid.
int LoFi::holdLength(float degrade) noexcept
{
    return std::max(1, (int) std::lround(1.0 / std::pow(1.0 - 0.85 * (double) degrade, 1.6)));
}

double LoFi::tapeDelay(const Settings& s, double sw, double sf) const noexcept
{
    const double ms = 5.0 + 2.2 * s.wow + 2.2 * s.wow * sw + 0.18 * s.flutter * sf + 0.8 * s.wow * drift;
    return std::min(ms * 0.001 * sampleRate, (double) lineLength - 2.0);
}

float LoFi::noise() noexcept
{
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    // The top 24 bits scaled by 2^-23 span 0 to just under 2, so the result lies from -1 up to but
    // not including 1.
    return (float) (rng >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

float LoFi::saturateAndWarm(Channel& ch, float x, const BlockConstants& k) noexcept
{
    if (k.saturate)
    {
        const float a = x * k.drive * 0.5f;
        // The squared term makes the curve lopsided, which also shifts the average level; the slow
        // dc tracker measures that shift and the next step subtracts it.
        const float sat = saturate(a + 0.05f * a * a) * k.makeup;
        ch.dc += (sat - ch.dc) * 0.0005f;
        x = sat - ch.dc;
    }
    ch.warm1 = (ch.warm1 - x) * k.warmCoef + x;
    ch.warm2 = (ch.warm2 - ch.warm1) * k.warmCoef + ch.warm1;
    // The body filter takes the signal before the warm low-passes, so its lows do not depend on
    // the warm corner.
    ch.body = (ch.body - x) * k.bodyCoef + x;
    return ch.warm2 + k.warmMix * ch.body;
}

float LoFi::readTape(const Channel& ch, double delay) const noexcept
{
    // The delay counts back from the sample just written, so process must call this before
    // advancing writePos.
    double pos = (double) writePos - delay;
    while (pos < 0.0)
        pos += (double) lineLength;
    const auto i0 = (size_t) pos % lineLength;
    const auto i1 = (i0 + 1) % lineLength;
    const auto f = (float) (pos - std::floor(pos));
    return ch.line[i0] + f * (ch.line[i1] - ch.line[i0]);
}

bool LoFi::stateIsFinite() const noexcept
{
    FiniteProbe probe;
    for (const auto* ch : { &chL, &chR })
        probe.add(ch->warm1 + ch->warm2 + ch->body + ch->hissState + ch->dc + ch->smooth1 + ch->smooth2 + ch->held);
    return probe.clean();
}

void LoFi::process(float* left, float* right, int n, const Settings& s)
{
    if (! s.on || chL.line.empty())
        return;

    const double sr = sampleRate;
    BlockConstants k {};
    // The corner slides from 20 kHz at warm 0 through about 5.7 kHz at 0.5 to 1.6 kHz at 1.
    const double warmCorner = 20000.0 * std::pow(0.08, (double) s.warm);
    k.warmCoef = (float) std::exp(-twoPi * std::min(0.45 * sr, warmCorner) / sr);
    k.bodyCoef = (float) std::exp(-twoPi * 180.0 / sr);
    k.warmMix = 0.35f * s.warm;
    k.saturate = s.tape > 0.001f;
    k.drive = 5.0f * s.tape + 1.0f;
    // Cancels the drive for quiet signals, leaving a gain of 1 + 0.15 * tape: at tape 0.3 that is
    // 1.25 * 0.836, about 1.045.
    k.makeup = (0.15f * s.tape + 1.0f) / (0.5f * k.drive);
    k.degrade = s.degrade > 0.001f;
    k.holdN = holdLength(s.degrade);
    // Ranges from 65536 steps per unit at degrade 0 down to 256 at 1.
    k.levels = std::pow(2.0f, 16.0f - 8.0f * std::pow(s.degrade, 1.5f));
    k.degradeCoef = (float) std::exp(-twoPi * std::min(0.45 * sr, 0.42 * sr / k.holdN) / sr);
    k.hissGain = s.hiss > 0.001f ? std::pow(10.0f, (40.0f * s.hiss - 96.0f) / 20.0f) : 0.0f;
    k.hissCoef = (float) std::exp(-twoPi * 5000.0 / sr);
    k.modulate = s.wow > 0.001f || s.flutter > 0.001f;
    const double wowInc = 0.47 / sr, flutterInc = 6.9 / sr;

    for (int i = 0; i < n; ++i)
    {
        const float u = noise();
        // Drift follows half the noise over about 25000 samples and so stays within ±0.5, which
        // bends the wow rate by at most 15%.
        drift += (u - 2.0f * drift) * 2e-5f;
        wowPhase += (0.3 * drift + 1.0) * wowInc;
        flutterPhase += flutterInc;
        if (wowPhase > 1.0)
            wowPhase -= 1.0;
        if (flutterPhase > 1.0)
            flutterPhase -= 1.0;
        const double delay = tapeDelay(s, std::sin((float) (6.283185307 * wowPhase)), std::sin((float) (6.283185307 * flutterPhase)));

        const float oL = saturateAndWarm(chL, storable(left[i]), k);
        chL.line[writePos] = oL;
        // The left channel reads at a slightly shorter delay than the right, so the wavering
        // differs between them. Without wow or flutter the delay is bypassed, but the line is
        // still filled.
        float yL = k.modulate ? readTape(chL, 0.97 * delay) : oL;
        const float oR = saturateAndWarm(chR, storable(right[i]), k);
        chR.line[writePos] = oR;
        float yR = k.modulate ? readTape(chR, delay) : oR;
        writePos = (writePos + 1) % lineLength;

        if (k.degrade)
        {
            if (++holdCount >= k.holdN)
            {
                holdCount = 0;
                chL.held = std::round(yL * k.levels) / k.levels;
                chR.held = std::round(yR * k.levels) / k.levels;
            }
            for (auto* ch : { &chL, &chR })
            {
                ch->smooth1 = (ch->smooth1 - ch->held) * k.degradeCoef + ch->held;
                ch->smooth2 = (ch->smooth2 - ch->smooth1) * k.degradeCoef + ch->smooth1;
            }
            yL = chL.smooth2;
            yR = chR.smooth2;
        }

        if (k.hissGain > 0.0f)
        {
            const float nL = noise(), nR = noise();
            chL.hissState = (chL.hissState - nL) * k.hissCoef + nL;
            chR.hissState = (chR.hissState - nR) * k.hissCoef + nR;
            // Taking away 0.6 of the low-passed noise leaves its lows at about 0.4 of their level
            // and its highs nearly whole.
            yL += (nL - 0.6f * chL.hissState) * k.hissGain;
            yR += (nR - 0.6f * chR.hissState) * k.hissGain;
        }

        const float mid = (yL + yR) * 0.5f;
        const float side = (yL - yR) * 0.5f * s.width;
        left[i] = mid + side;
        right[i] = mid - side;
    }

    if (! stateIsFinite())
    {
        // reset() keeps these four values, so they are cleared here; a NaN left in them would
        // trigger another reset after the next block.
        chL.smooth1 = chL.smooth2 = chR.smooth1 = chR.smooth2 = 0.0f;
        reset();
    }
}
} // namespace sg
