/*
 * Records plug-in paths in a text file, one per line, around their creation, and separates this
 * process's own entries there from the leftovers of another run. enter and leave change the file
 * and the in-memory list together under one lock. blacklistLeftovers subtracts that list from the
 * file; what remains goes to the catalogue and to the list that crashedWhileRestoring reads.
 */
#include "host/RestoreGuard.h"

#include "hosting/PluginCatalog.h"

namespace qzd::restoreGuard
{
namespace
{
// Entries of this process that are in the file now, and paths found left by an earlier run.
// Message thread, guarded anyway since hosts of one process share them.
juce::CriticalSection& stateLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::StringArray& ownEntries()
{
    static juce::StringArray entries;
    return entries;
}

juce::StringArray& crashed()
{
    static juce::StringArray paths;
    return paths;
}

juce::StringArray readEntries()
{
    juce::StringArray lines;
    lines.addLines(file().loadFileAsString());
    lines.trim();
    lines.removeEmptyStrings();
    return lines;
}

void writeEntries(const juce::StringArray& entries)
{
    if (entries.isEmpty())
        file().deleteFile();
    else
        file().replaceWithText(entries.joinIntoString("\n") + "\n");
}

// Takes out the first match only, since two lanes may load the same path at once: with P in the
// file twice, one leave still keeps the other's P.
void removeOne(juce::StringArray& list, const juce::String& path)
{
    const int at = list.indexOf(path);
    if (at >= 0)
        list.remove(at);
}
} // namespace

juce::File file()
{
    return PluginCatalog::dataDir().getChildFile("ripristino-in-corso.txt");
}

void blacklistLeftovers(PluginCatalog& catalog)
{
    const juce::ScopedLock sl(stateLock());
    if (!file().existsAsFile())
        return;
    auto leftovers = readEntries();
    for (const auto& own : ownEntries())
        removeOne(leftovers, own);
    if (leftovers.isEmpty())
        return;
    {
        const juce::ScopedLock catalogLock(catalog.lock);
        for (const auto& path : leftovers)
            catalog.list.addToBlacklist(path);
    }
    for (const auto& path : leftovers)
        crashed().addIfNotAlreadyThere(path);
    catalog.save();
    catalog.sendChangeMessage();
    // Written after the catalogue is saved, so a program that ends in between finds the leftovers
    // again at the next start.
    writeEntries(ownEntries());
}

bool crashedWhileRestoring(const juce::String& path)
{
    const juce::ScopedLock sl(stateLock());
    return crashed().contains(path);
}

void enter(const juce::String& path)
{
    const juce::ScopedLock sl(stateLock());
    // Entries of another run stay in the file until they are blacklisted.
    auto entries = readEntries();
    entries.add(path);
    writeEntries(entries);
    ownEntries().add(path);
}

void leave(const juce::String& path)
{
    const juce::ScopedLock sl(stateLock());
    // Without an own entry the file stays as it is, so another run's line for the same path is not
    // lost.
    if (!ownEntries().contains(path))
        return;
    removeOne(ownEntries(), path);
    auto entries = readEntries();
    removeOne(entries, path);
    writeEntries(entries);
}

void Entry::set(const juce::String& newPath)
{
    clear();
    path = newPath;
    enter(path);
}

void Entry::clear()
{
    if (path.isEmpty())
        return;
    leave(path);
    path = {};
}
} // namespace qzd::restoreGuard
