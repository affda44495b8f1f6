#include "hosting/Vst3Scan.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qzd
{
namespace
{
// Scans that outlived their catalogue. Deliberately never destroyed: at process exit a scan
// stuck inside a plug-in must not be waited for by a static destructor.
struct Unfinished
{
    std::mutex mutex;
    std::vector<std::unique_ptr<Vst3Scan>> scans;
};

Unfinished& unfinished()
{
    static auto* kept = new Unfinished();
    return *kept;
}

void keepUntilEnded(std::unique_ptr<Vst3Scan> scan)
{
    auto& u = unfinished();
    const std::lock_guard<std::mutex> guard(u.mutex);
    // A scan whose thread has ended since is deleted here; its thread no longer touches it.
    u.scans.erase(std::remove_if(u.scans.begin(), u.scans.end(),
                                 [](const auto& s) { return !s->isThreadRunning(); }),
                  u.scans.end());
    u.scans.push_back(std::move(scan));
}
} // namespace

Vst3Scan::Vst3Scan(std::shared_ptr<CatalogState> s)
    : juce::Thread("QZ-Dorna: cerco gli strumenti VST3"), state(*s), shared(std::move(s))
{
}

Vst3Scan::~Vst3Scan() = default;

void Vst3Scan::finish(std::unique_ptr<Vst3Scan> scan, int timeoutMs)
{
    if (scan == nullptr)
        return;
    scan->signalThreadShouldExit();
    if (scan->waitForThreadToExit(timeoutMs))
        return;
    {
        const juce::ScopedLock sl(scan->state.lock);
        scan->state.owner = nullptr;
    }
    keepUntilEnded(std::move(scan));
}

// The scanner works on a private copy of the list, so that opening a slow plug-in never
// holds the lock the message thread needs; each file's outcome is copied back under it.
void Vst3Scan::seedFrom(juce::KnownPluginList& scanList)
{
    const juce::ScopedLock sl(shared->lock);
    for (const auto& d : shared->list.getTypes())
        scanList.addType(d);
    for (const auto& b : shared->list.getBlacklistedFiles())
        scanList.addToBlacklist(b);
}

void Vst3Scan::takeResults(const juce::KnownPluginList& scanList, const juce::String& file)
{
    const juce::ScopedLock sl(shared->lock);
    for (const auto& d : scanList.getTypes())
        if (d.fileOrIdentifier == file && d.pluginFormatName == "VST3")
            shared->list.addType(d);
    for (const auto& b : scanList.getBlacklistedFiles())
        shared->list.addToBlacklist(b);
}

void Vst3Scan::run()
{
    juce::VST3PluginFormat format;
    juce::KnownPluginList scanList;
    seedFrom(scanList);
    {
        juce::PluginDirectoryScanner scanner(scanList, format, format.getDefaultLocationsToSearch(), true,
                                             scanGuardFile(), true);
        takeResults(scanList, {}); // the guard file's blacklistings, before anything is opened

        while (!threadShouldExit())
        {
            const auto next = scanner.getNextPluginFileThatWillBeScanned();
            {
                const juce::ScopedLock sl(shared->lock);
                shared->scanName = next;
            }
            juce::String ignored;
            const bool more = scanner.scanNextFile(true, ignored);
            takeResults(scanList, next);
            if (!more)
                break;
            shared->progress.store(scanner.getProgress());
        }
    }

    shared->progress.store(1.0f);
    {
        const juce::ScopedLock sl(shared->lock);
        shared->scanName = {};
    }
    shared->save();
    shared->notifyOwner();
    shared.reset(); // an unfinished scan kept after its catalogue frees the state now
}
} // namespace qzd
