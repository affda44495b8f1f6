#pragma once
// The worker that records one lane's hosted instrument note by note, offline and as fast
// as the instrument renders, and turns the takes into a key map for the Sorvel instrument.
// A request fills the settings while the thread is idle and starts it; every run ends in
// finish, which hands the slot back to the audio path and posts the result.
#include "hosting/CaptureAnalysis.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace qzd
{
class InstrumentSlot;

class Capturer : public juce::Thread
{
public:
    using Take = CaptureTake;

    Capturer();
    ~Capturer() override;

    void run() override;

    std::atomic<float> progress { 1.0f };
    InstrumentSlot* slot = nullptr;
    int lowNote = 24;
    int highNote = 96;
    int stepSemis = 3;
    int dynamics = 1;
    float holdSeconds = 3.0f;
    float tailSeconds = 2.0f;
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::String instrumentName;
    std::function<void(CaptureResult)> onDone;

private:
    struct Session;

    CaptureResult capture();
    void finish(CaptureResult result);

    JUCE_DECLARE_NON_COPYABLE(Capturer)
};
} // namespace qzd
