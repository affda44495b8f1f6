#include "loading/UserLoader.h"

namespace qzsg
{
UserLoader::UserLoader() : juce::Thread("QZ-Sorvel campioni") {}

UserLoader::~UserLoader()
{
    // A thread of ours is never killed: if the wait runs out, wait on until the run has
    // left, so it can never touch this object after it is freed.
    if (!cancel(stopTimeoutMs))
        waitForThreadToExit(-1);
}

bool UserLoader::cancel(int timeoutMs)
{
    signalThreadShouldExit();
    return waitForThreadToExit(timeoutMs);
}

void UserLoader::run() {}
} // namespace qzsg
