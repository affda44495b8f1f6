// The host's 33 ms housekeeping on the message thread: touched parameters of the hosted
// instruments, automatic captures, withdrawn and stopped captures, invalid output, macro and controller
// notifications, latency.
#include "host/QZDornaProcessor.h"

void QZDornaProcessor::timerCallback()
{
    for (int lane = 0; lane < numLanes; ++lane)
    {
        publishSlotTouch(lane);
        captureChangedSound(lane);
        withdrawEmptiedCapture(lane);
        stopCaptureForLivePlay(lane);
        watchInvalidOutput(lane);
    }
    notifyDirtyTargets();
    sorvel->notifyControllerChanges();
    alignLatency();
}

void QZDornaProcessor::publishSlotTouch(int lane)
{
    const auto& slot = slots[(size_t) lane];
    const int touches = slot.touchCount.load();
    if (touches == seenTouch[lane])
        return;
    seenTouch[lane] = touches;
    const int index = slot.lastTouched.load();
    if (index < 0)
        return;
    touchedKind.store(lane == 0 ? kindLaneA : kindLaneB);
    touchedIndex.store(index);
    ++touchedCounter;
}

// A newly loaded or changed instrument is captured by itself once, unless its lane plays live
// or the lane's Sorvel slot holds the user's own files.
void QZDornaProcessor::captureChangedSound(int lane)
{
    const auto& slot = slots[(size_t) lane];
    auto* live = laneParams[(size_t) lane].live;
    if (slot.instance == nullptr || slot.loading || (live != nullptr && live->get())
        || capturers[(size_t) lane].isThreadRunning())
        return;
    const int swaps = slot.swapCount.load();
    if (swaps == capturedSwap[lane] || swaps == requestedSwap[lane])
        return;
    if (sorvel->holdsUserFiles(lane))
    {
        requestedSwap[lane] = swaps;
        captureStatus[lane] = userFilesKeptText(lane);
        ++statusCounter;
        return;
    }
    capture(lane, false);
}

void QZDornaProcessor::withdrawEmptiedCapture(int lane)
{
    const auto& slot = slots[(size_t) lane];
    if (slot.instance != nullptr || slot.loading || !captured[lane].load()
        || capturers[(size_t) lane].isThreadRunning())
        return;
    // The user's files that replaced the capture meanwhile stay where they are.
    if (!sorvel->holdsUserFiles(lane))
        sorvel->setExternalMap(lane, nullptr);
    captured[lane].store(false);
    capturedSwap[lane] = -1;
    captureStatus[lane] = {};
    ++statusCounter;
}

// A lane switched to live play takes its instrument back: a capture still running on it stops
// (a capture never runs while its lane is live), and back in CATTURATO the lane is captured by
// itself again.
void QZDornaProcessor::stopCaptureForLivePlay(int lane)
{
    auto& capturer = capturers[(size_t) lane];
    const auto& lp = laneParams[(size_t) lane];
    if (lp.live == nullptr || !lp.live->get() || captureBeganLive[lane] || !capturer.isThreadRunning() || capturer.threadShouldExit())
        return;
    capturer.signalThreadShouldExit();
    requestedSwap[lane] = -1;
}

// The status line says so while a lane's instrument gives invalid output, and for two seconds after.
void QZDornaProcessor::watchInvalidOutput(int lane)
{
    auto& w = invalidWatch[(size_t) lane];
    const int count = pathState.invalidBlocks[lane].load(std::memory_order_relaxed);
    const auto now = juce::Time::getMillisecondCounter();
    if (count != w.seen)
    {
        w.seen = count;
        w.lastMs = now;
        if (!w.shown)
        {
            w.shown = true;
            ++statusCounter;
        }
    }
    else if (w.shown && now - w.lastMs > 2000)
    {
        w.shown = false;
        ++statusCounter;
    }
}

juce::String QZDornaProcessor::invalidOutputText(int lane) const
{
    const auto& w = invalidWatch[(size_t) (lane > 0 ? 1 : 0)];
    if (!w.shown)
        return {};
    return "uscita non valida silenziata (" + juce::String(w.seen) + (w.seen == 1 ? " blocco)" : " blocchi)");
}
