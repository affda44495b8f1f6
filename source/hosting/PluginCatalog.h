#pragma once
// The program's one list of installed instrument plug-ins, kept in "strumenti.xml" in the
// data folder: filled from the Audio Unit registry and from a crash-safe VST3 scan on its own
// thread, handed to the plug-in browser in its display order. Shared process-wide through
// juce::SharedResourcePointer<PluginCatalog>.
#include "hosting/CatalogState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qzd
{
class Vst3Scan;

class PluginCatalog : public juce::ChangeBroadcaster
{
public:
    PluginCatalog();
    ~PluginCatalog() override;

    // The program's data folder, created when missing; callable without a catalogue.
    static juce::File dataDir();

    void save();

    // Message thread. Makes the list hold exactly the Audio Unit instruments registered now,
    // saves it and sends a change message.
    void refreshAudioUnits();

    // Message thread. The instruments a lane can load, in browser order.
    juce::Array<juce::PluginDescription> instruments() const;

    // Message thread. Adds one description (a plug-in file the user picked) under the lock
    // that the scan thread respects; the caller then saves and sends a change message.
    bool addType(const juce::PluginDescription& d);

    // The VST3 scan, started at most once at a time, run on the thread
    // "QZ-Dorna: cerco gli strumenti VST3". A start while one runs does nothing.
    void startThread(juce::Thread::Priority priority);
    bool isThreadRunning() const;

    // Whether the live catalogue has this file on its blacklist (false when none exists).
    static bool isBlacklisted(const juce::String& fileOrIdentifier);

private:
    std::shared_ptr<CatalogState> state;

public:
    // Views of the shared state under the names the browser reads: scanName under lock,
    // progress without one.
    juce::CriticalSection& lock;
    juce::KnownPluginList& list;
    juce::String& scanName;
    std::atomic<float>& progress;

private:
    std::unique_ptr<Vst3Scan> scan;

    JUCE_DECLARE_NON_COPYABLE(PluginCatalog)
};
} // namespace qzd
