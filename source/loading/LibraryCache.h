#pragma once
// The factory library's cache file "libreria.qzcache": the finished 16-bit samples of one
// exact index file, so that later starts read one file instead of decoding everything.
#include "engine/Sample.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

namespace qzsg
{
struct CachedSample
{
    int group = 0;
    int index = 0;
    sg::SamplePtr sample;
};

namespace libraryCache
{
constexpr int version = 2;
constexpr int maxRecords = 100000;

// Ties a cache to one index file: its full path, size and modification time.
juce::String keyFor(const juce::File& indexFile);

// Reads the whole cache or nothing: returns false (and leaves `out` empty) when the file
// is missing, belongs to another key, is damaged in any record, or shouldStop() turns true.
bool read(const juce::File& cacheFile, const juce::String& key, std::vector<CachedSample>& out,
          const std::function<bool()>& shouldStop, std::atomic<float>* progress = nullptr);

// Writes the samples beside the target and moves them over it in one step; on any failure
// or stop request the old cache stays as it was and no temporary file remains.
bool write(const juce::File& cacheFile, const juce::String& key, const std::vector<CachedSample>& samples,
           const std::function<bool()>& shouldStop);

// A record's fields make a sample the engine can play safely.
bool isPlayable(const sg::Sample& s);
} // namespace libraryCache
} // namespace qzsg
