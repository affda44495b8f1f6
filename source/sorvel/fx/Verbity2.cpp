#include "sorvel/fx/Verbity2.h"

#include <algorithm>
#include <cmath>

namespace aw
{
void Verbity2::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Verbity2::reset()
{
    int start = 0;
    for (int k = 0; k < numLines; ++k)
    {
        lineStart[(size_t) k] = start;
        start += baseLength[(size_t) k] + 2;
        lineLen[(size_t) k] = baseLength[(size_t) k];
        linePos[(size_t) k] = 1;
    }
    for (auto& c : ch)
    {
        c.highpass = c.lowpass = c.x = 0.0;
        std::fill(std::begin(c.feedback), std::end(c.feedback), 0.0);
        std::fill(std::begin(c.previous), std::end(c.previous), 0.0);
        std::fill(std::begin(c.steps), std::end(c.steps), 0.0);
        std::fill(std::begin(c.out), std::end(c.out), 0.0);
    }
    lines.fill(0.0);
    cycle = 0;
    ch[0].seed = sg::drawNoiseSeed();
    ch[1].seed = sg::drawNoiseSeed();
}

// Each output is three times its own input less twice the sum of the other four: five
// times an orthogonal mix, which the regeneration factor scales back down.
void Verbity2::mixGroup(const double* in, double* out) noexcept
{
    const double sum = in[0] + in[1] + in[2] + in[3] + in[4];
    for (int j = 0; j < rows; ++j)
        out[j] = 3.0 * in[j] - 2.0 * (sum - in[j]);
}

void Verbity2::writeGroup(int group, const double* valuesL, const double* valuesR) noexcept
{
    for (int j = 0; j < rows; ++j)
    {
        const auto k = (size_t) (group * rows + j);
        const int pos = linePos[k];
        double* written = &lines[2 * (size_t) (lineStart[k] + pos)];
        written[0] = valuesL[j];
        written[1] = valuesR[j];
        linePos[k] = pos >= lineLen[k] ? 0 : pos + 1;
        const double* read = &lines[2 * (size_t) (lineStart[k] + linePos[k])];
        ch[0].out[k] = read[0];
        ch[1].out[k] = read[1];
    }
}

void Verbity2::networkStep(int cycleEnd, double regen)
{
    double inputs[2][rows];
    for (int c = 0; c < 2; ++c)
    {
        auto& chan = ch[c];
        const double u = chan.x - chan.highpass;
        const double k = 0.27 + 0.27 * (double) chan.seed / 4294967295.0;
        for (int j = 0; j < rows; ++j)
        {
            chan.feedback[j] = chan.feedback[j] * (1.0 - k) + chan.previous[j] * k;
            chan.previous[j] = chan.feedback[j];
            const double fb = chan.feedback[j] * regen;
            inputs[c][j] = u + fb * (1.0 - std::abs(fb));
        }
    }
    writeGroup(0, inputs[0], inputs[1]);

    for (int g = 1; g < groups; ++g)
    {
        mixGroup(ch[0].out + (g - 1) * rows, inputs[0]);
        mixGroup(ch[1].out + (g - 1) * rows, inputs[1]);
        writeGroup(g, inputs[0], inputs[1]);
    }

    // Rows 1, 3 and 5 of each channel's feedback come from the other channel.
    double mixedL[rows], mixedR[rows];
    mixGroup(ch[0].out + (groups - 1) * rows, mixedL);
    mixGroup(ch[1].out + (groups - 1) * rows, mixedR);
    for (int j = 0; j < rows; ++j)
    {
        const bool cross = j % 2 == 0;
        ch[0].feedback[j] = cross ? mixedR[j] : mixedL[j];
        ch[1].feedback[j] = cross ? mixedL[j] : mixedR[j];
    }

    for (auto& chan : ch)
    {
        const double* last = chan.out + (groups - 1) * rows;
        const double y = 0.0016 * (last[0] + last[1] + last[2] + last[3] + last[4]);
        double* st = chan.steps;
        switch (cycleEnd)
        {
            case 4:
                st[0] = st[4];
                st[2] = (st[0] + y) / 2.0;
                st[1] = (st[0] + st[2]) / 2.0;
                st[3] = (st[2] + y) / 2.0;
                st[4] = y;
                break;
            case 3:
                st[0] = st[3];
                st[1] = (2.0 * st[0] + y) / 3.0;
                st[2] = (st[0] + 2.0 * y) / 3.0;
                st[3] = y;
                break;
            case 2:
                st[0] = st[2];
                st[1] = (st[0] + y) / 2.0;
                st[2] = y;
                break;
            default: st[0] = y; break;
        }
    }
}

bool Verbity2::stateIsFinite() const noexcept
{
    sg::FiniteProbe probe;
    for (const auto& chan : ch)
    {
        probe.add(chan.highpass + chan.lowpass);
        for (int j = 0; j < rows; ++j)
            probe.add(chan.feedback[j] + chan.previous[j]);
        for (double v : chan.out)
            probe.add(v);
    }
    return probe.clean();
}

void Verbity2::process(float* left, float* right, int n, const Settings& s)
{
    if (! s.on)
        return;

    const double scale = sampleRate / 44100.0;
    const int cycleEnd = std::clamp((int) std::floor(scale), 1, 4);
    if (cycle >= cycleEnd)
        cycle = cycleEnd - 1;
    const double sustainLoss = 1.0 - (double) s.sustain;
    const double regen = (1.0 - sustainLoss * sustainLoss * sustainLoss) * 0.00032;
    const double sizeFactor = (double) s.size * (double) s.size * 0.9 + 0.1;
    for (int k = 0; k < numLines; ++k)
        lineLen[(size_t) k] = (int) ((double) baseLength[(size_t) k] * sizeFactor);
    const double hp = 0.018 / std::sqrt(scale);
    const double lp = 0.625 / std::sqrt(scale);
    const float wetGain = 1.2f * s.mix;

    float* block[2] = { left, right };
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            auto& chan = ch[c];
            double x = sg::storable((double) block[c][i]);
            if (std::abs(x) < 1.18e-23)
                x = chan.seed * 1.18e-17;
            chan.x = x;
            chan.highpass = (std::abs(chan.highpass) < 1.18e-37 ? 0.0 : chan.highpass) * (1.0 - hp) + x * hp;
        }

        double v[2];
        if (++cycle == cycleEnd)
        {
            networkStep(cycleEnd, regen);
            cycle = 0;
        }
        v[0] = ch[0].steps[cycle];
        v[1] = ch[1].steps[cycle];

        for (int c = 0; c < 2; ++c)
        {
            auto& chan = ch[c];
            chan.lowpass = (std::abs(chan.lowpass) < 1.18e-37 ? 0.0 : chan.lowpass) * (1.0 - lp) + v[c] * lp;
            block[c][i] += (float) chan.lowpass * wetGain;
            sg::advanceSeed(chan.seed);
        }
    }

    if (! stateIsFinite())
        reset();
}
} // namespace aw
