#pragma once
// The process-wide holder of the factory sample library, shared through
// juce::SharedResourcePointer. In this program it is created already marked ready,
// with an empty library, and its loader thread is never started.
#include "engine/Library.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace qzsg
{
class LibraryHolder : public juce::Thread
{
public:
    // The default (as the shared resource pointer builds it) is the program's state:
    // ready and done with the empty library. Pass false for a holder that still has to load.
    explicit LibraryHolder(bool startReady = true);
    ~LibraryHolder() override;

    void run() override;

    juce::String getStatus() const;
    void setStatus(const juce::String& text);

    sg::Library library;
    std::atomic<bool> ready { false };
    int64_t totalBytes = 0;
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> done { false };
    std::atomic<bool> failed { false };
    std::atomic<double> loadSeconds { 0.0 };
    std::atomic<bool> fromCache { false };
    juce::CriticalSection lock; // guards status and folder
    juce::String status { juce::String::fromUTF8("Carico la libreria...") };
    juce::String folder;

    JUCE_DECLARE_NON_COPYABLE(LibraryHolder)
};
} // namespace qzsg
