#pragma once
// Runs the message loop of the test runner until a condition holds or time runs out.
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace qztest
{
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

inline void pumpFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// Runs the message loop until everything posted to it before this call has run: a message posted
// now comes after them, the queue being first in, first out. What a finished thread posted is then
// either here or was never sent, so "nothing late arrives" needs no guessed wait.
inline bool runPosted(int timeoutMs = 10000)
{
    auto ran = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([ran] { ran->store(true); });
    return pumpUntil([&] { return ran->load(); }, timeoutMs);
}
} // namespace qztest
