#pragma once
// About four seconds of listening to one equaliser's input: every fifth editor tick a Hann-windowed 8192-point
// snapshot of the processor's ring is turned into a one-sided power spectrum and summed; silent snapshots do
// not count. Plain state of the host editor, run on the message thread.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace qzd
{
class SpectrumListening
{
public:
    static constexpr int ringSize = 8192;
    static constexpr int bins = ringSize / 2 + 1;
    static constexpr int framesNeeded = 24;
    static constexpr int ticksPerSnapshot = 5;

    // What one tick did, for the graph's message line and the finish step.
    struct Step
    {
        bool hasMessage = false;
        juce::String message;
        bool finished = false; // analysisSum now holds the averaged spectrum
    };

    // Clears everything and starts listening to equaliser eq (0 A, 1 B, 2 master) towards target (0..2).
    void start(int eq, int target);
    // Stops without applying anything; the sum stays allocated until the next start.
    void cancel();

    // One timer tick. ring holds ringSize samples; writePos is where the next sample will be written.
    Step tick(const float* ring, int writePos);

    static juce::String waitingText();
    static juce::String progressText(int frames);

    bool analysing = false;
    int analysisEq = 0;
    int analysisTarget = 0;
    int analysisFrames = 0;
    std::uint64_t analysisTicks = 0; // wide enough never to wrap while the program runs
    std::vector<double> analysisSum;

private:
    bool addSnapshot(const float* ring, int writePos);
};
} // namespace qzd
