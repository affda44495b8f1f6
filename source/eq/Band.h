#pragma once
// One equaliser's settings as plain values: the host copies its parameters into these records every block,
// so neither the engine nor the graph ever touches a parameter.

namespace qeq
{
struct Band
{
    bool on = false;
    int type = 0;        // 0 bell, 1 low shelf, 2 high shelf, 3 low cut (high-pass), 4 high cut (low-pass)
    float freq = 1000.0f; // Hz
    float gain = 0.0f;    // dB; cuts ignore it
    float q = 1.0f;
    int slope = 1;        // cuts: 0 = 12, 1 = 24, 2 = 48 dB per octave
    int shape = 1;        // character of bells: 0 AIRWINDOWS, 1 PRECISA
    bool dyn = false;
    float thr = -24.0f;   // dB
    float range = -6.0f;  // dB; negative lowers the gain above the threshold
    float att = 10.0f;    // ms
    float rel = 150.0f;   // ms
    bool harmonics = false;
    float amount = 35.0f; // percent
    int colour = 0;       // row of the harmonic weights table
    bool scaled = false;  // gain and range are multiplied by Settings::gainScale
};

struct Settings
{
    Band bands[8];
    float out = 0.0f; // output gain, dB
    float gainScale = 1.0f;
    float drive = 0.25f; // level dependence of the AIRWINDOWS bell
};

namespace bandType
{
enum : int
{
    bell = 0,
    lowShelf = 1,
    highShelf = 2,
    lowCut = 3,
    highCut = 4
};
} // namespace bandType
} // namespace qeq
