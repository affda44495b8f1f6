/*
 * Keeps the known plug-ins in a CatalogState that the catalogue and its scan thread share, while
 * slots query its blacklist through a process-wide weak pointer. Construction publishes that
 * state, reads the saved list, then replaces the Audio Unit entries, which also writes the file
 * back. Destruction runs the other way: the scan is ended first, then the owner is cleared and the
 * weak pointer withdrawn. liveMutex and the state's lock are never held together here, so their
 * order cannot deadlock.
 */
#include "hosting/PluginCatalog.h"

#include "hosting/AudioUnitListing.h"
#include "hosting/InstrumentOrder.h"
#include "hosting/Vst3Scan.h"
#include "platform/SafeXml.h"

#include <mutex>

namespace qzd
{
namespace
{
constexpr int scanStopTimeoutMs = 6000;

// The catalogue a slot asks about blacklisted files; message thread, but guarded anyway.
std::mutex liveMutex;
std::weak_ptr<CatalogState> liveState;

// A list file that cannot be read safely is set aside under another name rather than read;
// the start-up save then writes a fresh one, so the next start works and the old file is kept.
void readListFile(juce::KnownPluginList& list)
{
    // A missing file has size 0 and leaves the list as it is; the set-aside name is numbered when
    // taken, so an earlier damaged copy survives.
    const auto file = listFile();
    if (auto xml = parseXmlFileSafely(file))
        list.recreateFromXml(*xml);
    else if (file.getSize() > 0)
        (void) file.moveFileTo(file.getSiblingFile("strumenti-danneggiato.xml").getNonexistentSibling(false));
}
} // namespace

juce::File listFile()
{
    return PluginCatalog::dataDir().getChildFile("strumenti.xml");
}

juce::File scanGuardFile()
{
    return PluginCatalog::dataDir().getChildFile("scansione-in-corso.txt");
}

void CatalogState::save()
{
    const juce::ScopedLock sl(lock);
    if (auto xml = list.createXml())
        xml->writeTo(listFile());
}

void CatalogState::notifyOwner()
{
    // The destructor clears owner under this same lock, so the catalogue cannot vanish between the
    // test and the call. The message is delivered later, so no listener runs with the lock held.
    const juce::ScopedLock sl(lock);
    if (owner != nullptr)
        owner->sendChangeMessage();
}

PluginCatalog::PluginCatalog()
    : state(std::make_shared<CatalogState>()),
      lock(state->lock),
      list(state->list),
      scanName(state->scanName),
      progress(state->progress)
{
    state->owner = this;
    {
        const std::lock_guard<std::mutex> guard(liveMutex);
        liveState = state;
    }
    {
        const juce::ScopedLock sl(lock);
        readListFile(list);
    }
    refreshAudioUnits();
}

PluginCatalog::~PluginCatalog()
{
    // finish locks through a plain reference to the state, which this object's own pointer keeps
    // alive during the wait.
    Vst3Scan::finish(std::move(scan), scanStopTimeoutMs);
    {
        const juce::ScopedLock sl(lock);
        state->owner = nullptr;
    }
    const std::lock_guard<std::mutex> guard(liveMutex);
    // Another catalogue may have published its state meanwhile; only this one's is withdrawn.
    if (liveState.lock() == state)
        liveState.reset();
}

juce::File PluginCatalog::dataDir()
{
    const auto dir = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                         .getChildFile("Application Support")
                         .getChildFile("Tarvenix")
                         .getChildFile("QZ-Dorna");
    (void) dir.createDirectory();
    return dir;
}

void PluginCatalog::save()
{
    state->save();
}

void PluginCatalog::refreshAudioUnits()
{
    const auto found = listAudioUnitInstruments(systemComponentRegistry());
    {
        const juce::ScopedLock sl(lock);
        replaceAudioUnits(list, found);
    }
    save();
    sendChangeMessage();
}

juce::Array<juce::PluginDescription> PluginCatalog::instruments() const
{
    juce::Array<juce::PluginDescription> snapshot;
    {
        const juce::ScopedLock sl(lock);
        snapshot = list.getTypes();
    }
    return orderedInstruments(snapshot);
}

bool PluginCatalog::addType(const juce::PluginDescription& d)
{
    const juce::ScopedLock sl(lock);
    return list.addType(d);
}

void PluginCatalog::startThread(juce::Thread::Priority priority)
{
    if (isThreadRunning())
        return;
    // The earlier thread has ended by now, so the assignment deletes a stopped scan. Progress is
    // reset before the start, or it could overwrite the new thread's value.
    scan = std::make_unique<Vst3Scan>(state);
    progress.store(0.0f);
    scan->startThread(priority);
}

bool PluginCatalog::isThreadRunning() const
{
    return scan != nullptr && scan->isThreadRunning();
}

bool PluginCatalog::isBlacklisted(const juce::String& fileOrIdentifier)
{
    std::shared_ptr<CatalogState> s;
    {
        const std::lock_guard<std::mutex> guard(liveMutex);
        // This strong reference keeps the list alive after liveMutex is let go.
        s = liveState.lock();
    }
    if (s == nullptr)
        return false;
    const bool absolute = juce::File::isAbsolutePath(fileOrIdentifier);
    const juce::ScopedLock sl(s->lock);
    for (const auto& entry : s->list.getBlacklistedFiles())
    {
        if (entry == fileOrIdentifier)
            return true;
        // Compared as files, paths that differ only in a trailing separator still match.
        if (absolute && juce::File::isAbsolutePath(entry) && juce::File(entry) == juce::File(fileOrIdentifier))
            return true;
    }
    return false;
}
} // namespace qzd
