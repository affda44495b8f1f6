/*
 * Expands dropped paths into files on a worker thread and passes the outcome to the message
 * thread. The pool has one thread, so collections run one after another in the order they were
 * asked for. A flag shared with the posted callbacks tells them whether the collector still
 * exists.
 */
#include "sorvel_editor/DropCollector.h"

#include "sorvel/SampleFolder.h"

namespace qzse
{
Collected expandDropped(const juce::StringArray& paths, int capacity, const std::function<bool()>& shouldStop)
{
    Collected result;
    juce::Array<qzsg::UserFile> found;
    for (const auto& path : paths)
    {
        // Plain files count towards the capacity too. Paths left over when the list is full do not
        // set cut.
        if (found.size() >= capacity || (shouldStop && shouldStop()))
            break;
        const juce::File f(path);
        // The search stands before the old value of cut, because the other order would skip this
        // folder once an earlier one was cut.
        if (f.isDirectory())
            result.cut = !qzsg::addSampleFolder(f, found, capacity, shouldStop) || result.cut;
        else
            found.add({ f.getFullPathName(), -1 });
    }
    for (const auto& entry : found)
        result.files.add(juce::File(entry.path));
    return result;
}

DropCollector::DropCollector() = default;

DropCollector::~DropCollector()
{
    *alive = false;
    // The searches stop at their next entry when asked; none is ever killed.
    pool.removeAllJobs(true, 10000);
}

void DropCollector::collect(const juce::StringArray& paths, int capacity, Done done)
{
    // The job holds the flag weakly, so it cannot keep it alive after the collector is gone.
    std::weak_ptr<bool> weakAlive = alive;
    pool.addJob([paths, capacity, done = std::move(done), weakAlive] {
        auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
        auto collected = expandDropped(paths, capacity, [job] { return job != nullptr && job->shouldExit(); });
        if (job != nullptr && job->shouldExit())
            return;
        juce::MessageManager::callAsync([done, collected, weakAlive] {
            const auto stillAlive = weakAlive.lock();
            if (stillAlive != nullptr && *stillAlive)
                done(collected);
        });
    });
}

bool DropCollector::waitUntilIdle(int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (pool.getNumJobs() > 0)
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        juce::Thread::sleep(2);
    }
    return true;
}
} // namespace qzse
