#pragma once
// Tape stop: switched on, the sound slows to a halt like a stopping tape machine; switched
// off, the tape comes back up to speed and crossfades back to the live signal.
#include "sorvel/fx/FxCommon.h"

#include <vector>

namespace sg
{
class TapeStop
{
public:
    struct Settings
    {
        bool stop = false;
        float seconds = 1.0f; // "tapeStopT"
    };

    void prepare(double sampleRate);
    void reset();
    void process(float* left, float* right, int n, const Settings& s);

    double speed() const noexcept { return tapeSpeed; }
    double lag() const noexcept { return playLag; }
    size_t length() const noexcept { return bufL.size(); }

private:
    double sampleRate = 48000.0;
    std::vector<float> bufL, bufR;
    size_t writePos = 0;
    double tapeSpeed = 1.0;
    double playLag = 0.0;
    float fade = 1.0f;
};
} // namespace sg
