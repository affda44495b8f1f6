#pragma once
// Turns the recorded takes of a capture into one key map of levelled, trimmed 16-bit
// samples, looped where the sound is held; also the plans and texts of a capture run.
// Pure functions on plain data, so every rule can be checked without a plug-in.
#include "hosting/CaptureResult.h"

#include <vector>

namespace qzd
{
// One recorded note at one velocity, as the capture thread leaves it.
struct CaptureTake
{
    int note = 60;
    int velocity = 100;
    int velLo = 1;
    int velHi = 127;
    int rank = 0;
    int layers = 1;
    int noteOff = 0; // frame of the note-off: the smaller of the recorded length and the hold
    std::vector<float> left;
    std::vector<float> right;
};

namespace capture
{
// Notes between the two bounds (either order, clamped to 0..127) every step semitones;
// the upper bound is always captured.
std::vector<int> notePlan(int lowNote, int highNote, int stepSemis);

// Note-on velocities for the number of dynamics asked for (1..3, outside values clamp).
std::vector<int> velocityPlan(int dynamics);

struct VelocityRange
{
    int lo = 1;
    int hi = 127;
};

// The velocities that dynamic v of the plan stands for: the plan's velocities split halfway.
VelocityRange velocityRange(const std::vector<int>& velocities, int v);

// Megabytes the capture's 16-bit stereo result would take.
double estimatedMegabytes(int framesPerTake, int takes);

constexpr double largestCaptureMegabytes = 1500.0;

// The refusal text of a capture whose result would be too large.
juce::String tooLargeMessage(double megabytes);

struct Loop
{
    int start = -1;
    int end = -1;
    int xfade = 0;
    bool linear = true; // linear cross-fade for alike stretches, equal-power otherwise
};

// RMS of frames [begin, end) of a stereo pair, in double precision; 0 for an empty span.
double spanRms(const float* left, const float* right, int begin, int end);

// Gain shared by all takes: the loudest lands at 0.32 of full scale, within 0.05..40.
float commonGain(const std::vector<CaptureTake>& takes);

// Whether the held part (the first heldFrames frames) keeps its level to its end.
bool sustains(const float* left, const float* right, int length, int heldFrames);

// Loop of whole pitch periods inside the held part; start < 0 when none fits.
Loop findLoop(const float* left, const float* right, int heldFrames, int note, double sampleRate);

// Rewrites the frames just before the loop end so that they run into the loop start.
void bakeCrossfade(float* left, float* right, const Loop& loop);

// Cuts the tail after the last loud stretch with a short raised-cosine fade; returns the
// new length.
int trimTail(float* left, float* right, int length, int heldFrames, float takePeak, double sampleRate);

// The summary shown after a successful capture.
juce::String summaryText(int plannedNotes, int dynamicsAsked, int velocitiesUsed, size_t sampleBytes, bool looped);

struct AnalysisInput
{
    double sampleRate = 48000.0;
    juce::String instrumentName;
    int plannedNotes = 0;
    int dynamicsAsked = 1;
    int velocitiesUsed = 1;
};

// The whole analysis. Consumes the takes: each one's audio is released as soon as its
// sample is made, so the float and 16-bit copies of the capture never coexist in full.
CaptureResult analyseTakes(std::vector<CaptureTake>&& takes, const AnalysisInput& input);
} // namespace capture
} // namespace qzd
