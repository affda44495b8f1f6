/*
 * Takes the message manager's lock where the thread lacks it; an early return leaves it empty,
 * which gained() counts as success.
 */
#include "host/HostThreadLock.h"

namespace qzd
{
HostThreadLock::HostThreadLock()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->currentThreadHasLockedMessageManager())
        return;
    lock.emplace(juce::Thread::getCurrentThread());
}
} // namespace qzd
