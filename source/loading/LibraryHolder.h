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

    // One sample file of the library to decode, with the facts the index file gives it.
    struct Job
    {
        juce::String path;
        int group = 0;       // 0 piano, 1 piano effects, 2 E7, 3 Moog waveform, 4 Moog Sub
        int index = 0;       // E7 patch position or waveform number; 0 for the other groups
        float gainDb = 0.0f;
        int startOffset = 0;
        int note = 60, velLo = 1, velHi = 127, rank = 0, layers = 1;
        int loopStart = -1, loopEnd = -1, noteOff = -1;
        float cents = 0.0f;
    };

    // A job from one entry object of the index file; its "file" is relative to the folder.
    static Job makeJob(const juce::File& folder, const juce::var& entry, int group, int index, float gainDb,
                       int startOffset);

    // Threads started beside the holder's own to decode, for h hardware threads.
    static int extraDecodeThreads(int hardwareThreads);

    // Where the library may be installed, in the order they are tried.
    static juce::Array<juce::File> folderCandidates();
    static juce::File cacheFile();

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
