// Starting a lane's capture: the checks that say why a lane cannot be captured now, the
// lane's capture settings read from its parameters, and the completion the run hands back.
#include "host/QZDornaProcessor.h"

#include <cmath>

namespace
{
// The six capture settings of a lane, with the fallbacks used for a missing or mistyped
// parameter.
struct CaptureSettings
{
    int lowNote = 24;
    int highNote = 96;
    int stepSemis = 3;
    int dynamics = 1;
    float holdSeconds = 3.0f;
    float tailSeconds = 2.0f;
};

// Null for a parameter the tree lacks and for one of another type alike, so in both cases the
// caller's fallback stays. For lane 1 and "CapHi" the identifier looked up is "bCapHi".
template <typename Param>
Param* laneParam(juce::AudioProcessorValueTreeState& tree, const juce::String& prefix, const char* suffix)
{
    return dynamic_cast<Param*>(tree.getParameter(prefix + suffix));
}

CaptureSettings readCaptureSettings(juce::AudioProcessorValueTreeState& tree, int lane)
{
    const juce::String prefix = lane == 0 ? "a" : "b";
    CaptureSettings s;
    if (auto* p = laneParam<juce::AudioParameterInt>(tree, prefix, "CapLo"))
        s.lowNote = (int) std::lround((float) p->get());
    if (auto* p = laneParam<juce::AudioParameterInt>(tree, prefix, "CapHi"))
        s.highNote = (int) std::lround((float) p->get());
    // The choice holds an index, not semitones, and is clamped before it reads the table: index 2
    // gives 3 semitones, equal to the fallback.
    if (auto* p = laneParam<juce::AudioParameterChoice>(tree, prefix, "CapStep"))
        s.stepSemis = qzd::capStepSemis[(size_t) juce::jlimit(0, (int) qzd::capStepSemis.size() - 1, p->getIndex())];
    // Index 0 stands for one dynamic, so the count is the index plus one.
    if (auto* p = laneParam<juce::AudioParameterChoice>(tree, prefix, "CapVel"))
        s.dynamics = p->getIndex() + 1;
    if (auto* p = laneParam<juce::AudioParameterFloat>(tree, prefix, "CapHold"))
        s.holdSeconds = p->get();
    if (auto* p = laneParam<juce::AudioParameterFloat>(tree, prefix, "CapTail"))
        s.tailSeconds = p->get();
    return s;
}
} // namespace

// An empty string means the capture may start. The lane is used as an index as it comes, so it
// must already be 0 or 1.
juce::String QZDornaProcessor::captureRefusal(int lane) const
{
    const auto& slot = slots[(size_t) lane];
    if (capturers[(size_t) lane].isThreadRunning())
        return juce::String::fromUTF8("Cattura gi\xc3\xa0 in corso");
    if (slot.loading)
        return "Attendi: lo strumento " + slot.letter + " si sta caricando";
    if (slot.instance == nullptr)
        return "Nessuno strumento da catturare";
    return {};
}

void QZDornaProcessor::capture(int lane, bool byUser)
{
    lane = lane > 0 ? 1 : 0;
    auto& slot = slots[(size_t) lane];
    auto& capturer = capturers[(size_t) lane];

    const auto refusal = captureRefusal(lane);
    if (refusal.isNotEmpty())
    {
        captureStatus[lane] = refusal;
        ++statusCounter;
        return;
    }

    // Both counts are taken before the run and travel with the completion. If the swap count goes
    // from 4 to 5 during the run, the result is recorded under 4 and a later timer tick still sees
    // a sound to capture.
    const int swapAtRequest = slot.swapCount.load();
    const int touchAtRequest = slot.touchCount.load();
    // Marks this sound as tried: without it, a failed run would be started again by the timer at
    // its next tick.
    requestedSwap[lane] = swapAtRequest;

    const auto settings = readCaptureSettings(apvts, lane);
    const double rate = sampleRate;
    const int block = blockSize;

    // A completion that outlives the processor finds the pointer expired and returns before it
    // touches any member.
    std::weak_ptr<bool> weakAlive = alive;
    auto completion = [this, weakAlive, lane, swapAtRequest, touchAtRequest, byUser](qzd::CaptureResult result)
    {
        if (weakAlive.expired())
            return;
        captureDone(lane, swapAtRequest, touchAtRequest, byUser, result);
    };

    // The capturer's fields are written only here, after the refusal check found its thread
    // stopped and before startThread, so the run starts with a complete set.
    capturer.slot = &slot;
    capturer.lowNote = settings.lowNote;
    capturer.highNote = settings.highNote;
    capturer.stepSemis = settings.stepSemis;
    capturer.dynamics = settings.dynamics;
    capturer.holdSeconds = settings.holdSeconds;
    capturer.tailSeconds = settings.tailSeconds;
    capturer.sampleRate = rate > 0.0 ? rate : 48000.0;
    // Blocks below 16 samples become 16, which also covers a size not set yet.
    capturer.blockSize = block >= 17 ? block : 16;
    capturer.instrumentName = slot.desc.name;
    capturer.onDone = std::move(completion);

    capturer.progress.store(0.0f);
    // Lets stopCaptureForLivePlay tell a run started on an already live lane, which it leaves
    // alone, from one overtaken by the switch to live.
    captureBeganLive[lane] = laneParams[(size_t) lane].live != nullptr && laneParams[(size_t) lane].live->get();
    slot.busy.store(true);
    capturer.startThread(juce::Thread::Priority::normal);

    captureStatus[lane] = "Catturo " + slot.desc.name + "...";
    ++statusCounter;
}
