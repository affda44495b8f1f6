// Loading an instrument into a lane and taking it out, for the user and for a restore.
#include "host/QZDornaProcessor.h"

void QZDornaProcessor::loadSlot(int lane, const juce::PluginDescription& d, const juce::MemoryBlock& state)
{
    lane = lane > 0 ? 1 : 0;
    keptRecord[(size_t) lane] = {}; // the user chose the lane's instrument
    startLoad(lane, d, state, false);
}

void QZDornaProcessor::unloadSlot(int lane)
{
    lane = lane > 0 ? 1 : 0;
    keptRecord[(size_t) lane] = {};
    restoreEntries[(size_t) lane].clear();
    capturers[(size_t) lane].signalThreadShouldExit();
    slots[(size_t) lane].unload();
    alignLatency();
    ++statusCounter;
}

void QZDornaProcessor::startLoad(int lane, const juce::PluginDescription& d, const juce::MemoryBlock& state,
                                 bool guarded)
{
    capturers[(size_t) lane].signalThreadShouldExit();

    // A guarded load that this one supersedes never reports back; its entry goes now.
    auto& entry = restoreEntries[(size_t) lane];
    entry.clear();
    if (guarded)
        entry.set(d.fileOrIdentifier);

    std::weak_ptr<bool> weakAlive = alive;
    slots[(size_t) lane].load(d, state, [this, weakAlive, lane](bool ok, const juce::String&)
    {
        if (weakAlive.expired())
            return;
        restoreEntries[(size_t) lane].clear(); // the instance exists, or none could be made
        if (ok)
            keptRecord[(size_t) lane] = {};
        alignLatency();
        ++statusCounter;
    });
    ++statusCounter;
}
