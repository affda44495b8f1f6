// Starting a slot loader on a new list. A running load is asked to give up and the new list
// starts once that run has ended; the message thread waits for it only briefly and otherwise
// retries from its own loop, so it never blocks for long and the thread is never killed.
#include "loading/UserLoader.h"

#include <juce_events/juce_events.h>

namespace qzsg
{
namespace
{
constexpr int briefWaitMs = 50;
constexpr int retryMs = 10;
} // namespace

class UserLoader::Restarter : public juce::Timer
{
public:
    explicit Restarter(UserLoader& l) : loader(l) {}
    ~Restarter() override { stopTimer(); }
    void timerCallback() override { loader.startPendingWhenIdle(); }

private:
    UserLoader& loader;
};

void UserLoader::load(const juce::Array<UserFile>& newFiles)
{
    if (restarter == nullptr)
        restarter = std::make_unique<Restarter>(*this);
    pending = newFiles; // a copy, also when given our own list
    hasPending = true;
    ++generation;
    signalThreadShouldExit();
    waitForThreadToExit(briefWaitMs);
    startPendingWhenIdle();
}

void UserLoader::startPendingWhenIdle()
{
    if (!hasPending)
    {
        restarter->stopTimer();
        return;
    }
    if (isThreadRunning())
    {
        if (!restarter->isTimerRunning())
            restarter->startTimer(retryMs);
        return;
    }
    restarter->stopTimer();
    files.swapWith(pending);
    pending.clear();
    hasPending = false;
    startedGeneration = generation;
    awaitingDelivery = true;
    progress = 0.0f;
    startThread();
}

void UserLoader::abandon()
{
    ++generation;
    hasPending = false;
    awaitingDelivery = false;
    pending.clear();
    if (restarter != nullptr)
        restarter->stopTimer();
    signalThreadShouldExit();
}

bool UserLoader::isBusy() const
{
    return hasPending || awaitingDelivery || isThreadRunning();
}

const juce::Array<UserFile>& UserLoader::latestList() const
{
    return hasPending ? pending : files;
}

bool UserLoader::isCurrent(int run) const
{
    return !hasPending && run == startedGeneration && startedGeneration == generation;
}
} // namespace qzsg
