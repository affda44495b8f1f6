#pragma once
// What the catalogue shares with its VST3 scan thread. It lives as long as either of them,
// so a scan that outlasts the catalogue's wait at destruction still finds it intact.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qzd
{
struct CatalogState
{
    // Guards scanName, owner and every operation on list: the list's own lock covers its
    // descriptions but not its blacklist.
    juce::CriticalSection lock;
    juce::KnownPluginList list;
    juce::String scanName;
    std::atomic<float> progress { 0.0f };
    juce::ChangeBroadcaster* owner = nullptr; // cleared when the catalogue goes first

    // Writes list to "strumenti.xml" in the data folder; a failed write is ignored.
    void save();

    // Tells the catalogue, if it still exists, that the list changed.
    void notifyOwner();
};

juce::File listFile();
juce::File scanGuardFile();
} // namespace qzd
