#pragma once
// Keeps a plug-in that brings the program down while a session restores it from doing so at
// every start: its path is written to a guard file in the data folder before its instance is
// made and taken out once the instance exists, so the next start finds it and blacklists it.
#include <juce_core/juce_core.h>

namespace qzd
{
class PluginCatalog;

namespace restoreGuard
{
// "ripristino-in-corso.txt" in the program's data folder.
juce::File file();

// Message thread. Blacklists in the catalogue every path the guard file names that this
// process did not put there (a run that ended while restoring it), remembers them, and leaves
// only this process's own entries in the file.
void blacklistLeftovers(PluginCatalog& catalog);

// Whether the path was found in the guard file after a run that ended while restoring it.
bool crashedWhileRestoring(const juce::String& path);

// Message thread. Around the creation of one instance: enter before, leave once it exists
// (or its creation failed or was given up).
void enter(const juce::String& path);
void leave(const juce::String& path);

// One lane's entry: leaves the file when replaced, cleared or destroyed, so a load that is
// superseded, or outlived by its host, never leaves its plug-in to be blacklisted.
class Entry
{
public:
    Entry() = default;
    ~Entry() { clear(); }
    void set(const juce::String& path);
    void clear();

    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

private:
    juce::String path;
};
} // namespace restoreGuard
} // namespace qzd
