#pragma once
// Turns files and folders dropped on the editor into a list of files off the message thread:
// each folder is searched (bounded, sample extensions only, no link cycles) up to the room the
// slot's list has left; the result comes back on the message thread in drop order, with word
// of a folder that the search's caps cut short.
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace qzse
{
// What a search found, and whether a folder's search met its caps (time or entries) before it
// had seen the whole folder, so that sample files below it were left out.
struct Collected
{
    juce::Array<juce::File> files;
    bool cut = false;
};

class DropCollector
{
public:
    using Done = std::function<void(Collected)>;

    DropCollector();
    ~DropCollector();

    // Plain files pass unchanged; folders give the sample files below them. done runs on the
    // message thread unless the collector is destroyed first.
    void collect(const juce::StringArray& paths, int capacity, Done done);

    // Blocks until every collection handed out so far has finished its search (for tests).
    bool waitUntilIdle(int timeoutMs);

private:
    juce::ThreadPool pool { 1 };
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The search itself: what collect runs on its thread.
Collected expandDropped(const juce::StringArray& paths, int capacity,
                                      const std::function<bool()>& shouldStop);
} // namespace qzse
