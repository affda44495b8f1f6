#pragma once
// The equaliser's audio processor: up to eight bands in series over a stereo or mono float block, in double
// precision, every control change smoothed. Fixed size: it allocates nothing, locks nothing and never waits.
#include "eq/Band.h"
#include "eq/Biquad.h"
#include "eq/SteepBell.h"

#include <atomic>

namespace qeq
{
class Engine
{
public:
    static constexpr int numBands = 8;
    static constexpr int subBlock = 16;

    struct BandState
    {
        bool active = false;
        bool dirty = true;
        int type = -1, slope = -1, shape = -1;
        double freq = 1000.0, q = 1.0;
        double designedFreq = -1.0, designedQ = -1.0;
        int bankCount = 0;
        double bankGain[8] = {}, bankA1[8] = {}, bankA2[8] = {};
        BQ lowpass;
        BQ cut[4];
        BQ steep[8];
        SteepBellShape steepShape; // of the designed frequency and Q: a gain that moves alone reuses it
        int cutCount = 0, steepCount = 0;
        double steepGainDb = 0.0;
        double designedGainDb = 1e9;
        double gainMinus1 = 0.0, gainMinus1Target = 0.0;
        double mix = 0.0, mixTarget = 0.0;
        double env = 0.0;
        double attackCoef = 0.0, releaseCoef = 0.0;
        double msCoef = 0.0;
        double dcCoef = 0.999;
        double harmonicWeight[4] = {}, harmonicTarget[4] = {};
        // Per channel: [0..15] band-pass bank, [16, 17] low-pass, [18..25] cuts, [26..41] steep bell,
        // [42] harmonic mean square, [43] previous harmonic sum, [44] previous DC blocker output.
        double memory[2][45] = {};

        // Caches that spare the audio thread transcendental calls while a value stands still.
        double targetDb = 1e9;
        double attackMs = -1.0, releaseMs = -1.0;
    };

    Engine();

    // Sets the sample rate and starts every band afresh. Not while a block is processed.
    void prepare(double newSampleRate);

    // Filters n >= 1 samples in place; right may be null for mono.
    void process(float* left, float* right, int n, const Settings& s) noexcept;

    double sampleRate = 44100.0;
    double outGain = -1.0; // negative: the next block starts at its target
    bool resetRequested = false;
    BandState bands[numBands];
    // Per band, the dynamic gain change in dB now applied; read by the graph without a lock.
    std::atomic<float> dynChange[numBands];

private:
    void prepareBand(BandState& st, const Band& b, const Settings& s, int n, std::atomic<float>& change) noexcept;
    void design(BandState& st) const noexcept;
    double detectorChange(BandState& st, const Band& b, double scale) const noexcept;
    void updateHarmonics(BandState& st, const Band& b, int n) const noexcept;
    double smoothingFactor(int n, double seconds) const noexcept;
    void resetAll() noexcept;

    double kMixPerSample = 0.0, kGainPerSample = 0.0;
    double kShapeFull = 0.0, kSteepGainFull = 0.0, kHarmonicFull = 0.0; // for a full sub-block
    double dcCoefForRate = 0.999;
};
} // namespace qeq
