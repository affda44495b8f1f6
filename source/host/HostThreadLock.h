#pragma once
// What a host may call from a thread of its own (preparation, a save) reads and changes what
// is otherwise the message thread's alone: the lanes' instances and records, the macros, the
// latency alignment. Such a call holds the message manager's lock for its length, taken before
// any lock of the host's own, in the order the message thread itself holds them (it holds the
// message manager's lock throughout, and the hosted VST3 instances take it again inside).
#include <juce_events/juce_events.h>

#include <optional>

namespace qzd
{
class HostThreadLock
{
public:
    // Nothing to take on the message thread, on a thread that already holds the lock, or with
    // no message manager (then there is no message thread to keep out). A JUCE thread asked to
    // exit stops waiting, so a thread that the message thread joins never deadlocks with it.
    HostThreadLock();

    // False only when the calling thread was asked to exit before the lock came.
    bool gained() const { return !lock.has_value() || lock->lockWasGained(); }

private:
    std::optional<juce::MessageManagerLock> lock;
};
} // namespace qzd
