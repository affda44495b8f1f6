/*
 * Records the input into a ring buffer and plays it back from a growing distance behind the write
 * position. tapeSpeed falls while stopping and rises on release, and playLag grows by whatever the
 * speed lacks of 1. Back at full speed, a crossfade returns to the live signal and clears the lag,
 * after which process leaves the audio untouched.
 */
#include "sorvel/fx/TapeStop.h"

#include <algorithm>
#include <cmath>

namespace sg
{
void TapeStop::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = (size_t) (12.0 * sampleRate);
    bufL.assign(length, 0.0f);
    bufR.assign(length, 0.0f);
    reset();
}

void TapeStop::reset()
{
    std::fill(bufL.begin(), bufL.end(), 0.0f);
    std::fill(bufR.begin(), bufR.end(), 0.0f);
    writePos = 0;
    tapeSpeed = 1.0;
    playLag = 0.0;
    fade = 1.0f;
}

void TapeStop::process(float* left, float* right, int n, const Settings& s)
{
    const bool stop = s.stop;
    // Idle blocks need no recording: the lag grows by at most one per sample, so playback never
    // moves back to before the stop began.
    if (bufL.size() < 16 || ! (stop || tapeSpeed < 1.0 || playLag > 0.5))
        return;

    // One second at 48 kHz lowers the speed by 1/48000 per sample; zero seconds gives a step of
    // 20, a halt within one sample.
    const double dec = 1.0 / std::max((double) s.seconds * sampleRate, 0.05);
    const auto length = (double) bufL.size();
    const auto fadeInc = (float) (1.0 / (0.03 * sampleRate));

    for (int i = 0; i < n; ++i)
    {
        const float liveL = left[i], liveR = right[i];
        bufL[writePos] = storable(liveL);
        bufR[writePos] = storable(liveR);

        if (stop)
            tapeSpeed = std::max(tapeSpeed - dec, 0.0);
        else if (tapeSpeed < 1.0)
            tapeSpeed = std::min(tapeSpeed + 2.0 * dec, 1.0); // restarting takes half the stop time
        playLag = std::min(playLag + (1.0 - tapeSpeed), length - 8.0);

        // A fade of 1 means no crossfade is running, so this starts one; the min above lands on
        // exactly 1.0, which makes the comparison reliable.
        if (! stop && tapeSpeed == 1.0 && playLag > 0.0 && fade == 1.0f)
            fade = 0.0f;

        float outL = liveL, outR = liveR;
        if (playLag > 0.5)
        {
            double r = (double) writePos - playLag;
            while (r < 0.0)
                r += length;
            const auto i0 = (size_t) r % bufL.size();
            const auto i1 = i0 + 1 < bufL.size() ? i0 + 1 : 0;
            const auto f = (float) (r - std::floor(r));
            const float yL = bufL[i0] + f * (bufL[i1] - bufL[i0]);
            const float yR = bufR[i0] + f * (bufR[i1] - bufR[i0]);
            // Below a sixth of full speed the level falls too, 0.6 at speed 0.1, so a halted tape
            // is silent instead of holding one value.
            const auto g = (float) std::min(6.0 * tapeSpeed, 1.0);
            if (fade < 1.0f)
            {
                fade = std::min(fade + fadeInc, 1.0f);
                outL = liveL * fade + yL * g * (1.0f - fade);
                outR = liveR * fade + yR * g * (1.0f - fade);
                if (fade >= 1.0f)
                    playLag = 0.0;
            }
            else
            {
                outL = yL * g;
                outR = yR * g;
            }
        }
        left[i] = outL;
        right[i] = outR;
        writePos = (writePos + 1) % bufL.size();
    }
}
} // namespace sg
