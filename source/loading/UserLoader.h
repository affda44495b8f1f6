#pragma once
// The worker thread of one source slot that turns the user's own sample files into one
// key map ("Campioni miei") and hands it, with the files that loaded, to the message thread.
#include "engine/Sample.h"
#include "loading/UserFile.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace qzsg
{
class UserLoader : public juce::Thread
{
public:
    // The map, the files that loaded, and the number of the run that produced them.
    using Completion = std::function<void(std::shared_ptr<sg::KeyMap>, juce::Array<UserFile>, int run)>;

    // How long a restart or the destructor waits for a running load to give up.
    static constexpr int stopTimeoutMs = 10000;

    UserLoader();
    ~UserLoader() override;

    // Replaces the list and starts a new run (owned by the instrument). A running load is
    // abandoned through cancel(), never by killing the thread.
    void load(const juce::Array<UserFile>& newFiles);

    // Asks a running load to give up and waits up to timeoutMs for the thread to end.
    // The run checks between decoded blocks, so it ends within milliseconds. Never kills
    // the thread: returns false when it is still running after the wait (the caller must
    // then leave `files` alone and not restart).
    bool cancel(int timeoutMs = stopTimeoutMs);

    void run() override;

    // Cancels the running load and any list waiting to start, without waiting: a delivery of
    // the abandoned run is then no longer current.
    void abandon();

    // A run is going, its result has not been handed over yet, or a newer list waits for the
    // previous run to end.
    bool isBusy() const;
    // The owner has taken the result of the run started last.
    void markDelivered() { awaitingDelivery = false; }
    // The list a further addition should extend: the waiting one, else the one last started.
    const juce::Array<UserFile>& latestList() const;
    // False for the delivery of a run that was abandoned or overtaken by a newer list (also one
    // posted before the newer list was asked for).
    bool isCurrent(int run) const;

    Completion onDone;                  // set once by the owner; copied into each delivery
    std::atomic<float> progress { 1.0f };
    juce::Array<UserFile> files;        // written only while the thread is stopped

private:
    class Restarter;
    void startPendingWhenIdle();

    juce::Array<UserFile> pending;      // the next list, started once the thread has ended
    bool hasPending = false;
    bool awaitingDelivery = false;
    int generation = 0;                 // raised by every load and abandon (message thread)
    int startedGeneration = 0;          // the generation of the run started last
    std::unique_ptr<juce::Timer> restarter;

    JUCE_DECLARE_NON_COPYABLE(UserLoader)
};
} // namespace qzsg
