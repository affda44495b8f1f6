#pragma once
// Proposes equaliser bands from a long-term power spectrum: dynamic cuts on resonances, broad cuts on mud and
// harshness, and shelves that bring the overall tilt towards a target. Pure; runs on the message thread.
#include <string>
#include <vector>

namespace qeq
{
struct Suggestion
{
    int type = 0; // as Band::type: 0 bell, 1 low shelf, 2 high shelf
    float freq = 1000.0f;
    float gain = 0.0f;
    float q = 1.0f;
    int kind = 1; // 2 for resonances
    bool dyn = false;
    float thr = -24.0f;
    float range = 0.0f;
    std::string label; // the rule that made it
    double score = 0.0; // higher first
};

namespace target
{
enum : int
{
    naturale = 0,
    brillante = 1,
    caldo = 2
};
} // namespace target

// The frequencies the spectrum is read at: twelve per octave from 20 Hz, up to 20 kHz and 0.45 of the rate.
std::vector<double> proposalGrid(double sampleRate);

// power: one-sided power spectrum of fftSize/2 + 1 bins. Returns at most maxBands proposals, lowest frequency first.
std::vector<Suggestion> analyse(const std::vector<double>& power, double sampleRate, int target, int maxBands,
                                int fftSize);
} // namespace qeq
