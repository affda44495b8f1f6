#pragma once
// Opening and decoding of one sample file into 16-bit frames, shared by the user sample
// loader and the factory library loader. A file's header is never trusted: its rate,
// channel count and length are checked before anything is allocated.
#include "engine/Sample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace qzsg::decoding
{
constexpr double minRate = 1000.0;
constexpr double maxRate = 768000.0;
// Beyond these a header is garbage, and the framework's WAV and AIFF readers would spin
// forever on frames wider than their small read buffers.
constexpr int maxFileChannels = 64;
constexpr unsigned maxBitsPerSample = 64;
// Upper bound on the int16 values of one sample (about 1 GiB), whatever the header claims.
constexpr juce::int64 maxValues = 536870911;
constexpr int blockFrames = 32768;

// Only plain files are opened: a FIFO or device would block the loader on open or read.
bool isRegularFile(const juce::File& file);

// A reader for a regular file whose format the manager knows by its extension; null otherwise.
std::unique_ptr<juce::AudioFormatReader> openReader(juce::AudioFormatManager& formats, const juce::File& file);

// Channels the sample keeps: the first two of the file.
int keptChannels(const juce::AudioFormatReader& reader);

bool rateIsSane(double sampleRate) noexcept;

// The header describes a sample we are willing to allocate: rate, channels, and a length
// within minFrames..maxFrames and the absolute cap, all in 64-bit arithmetic.
bool headerIsSane(const juce::AudioFormatReader& reader, juce::int64 minFrames, juce::int64 maxFrames);

// Float sample value to int16, rounded to nearest and limited to -32767..32767; NaN reads as 0.
int16_t toInt16(float v) noexcept;

// What a failed block read does to the sample. Either way no audio of an earlier block is
// ever repeated: the block buffer is cleared before every read.
enum class OnFailedRead
{
    drop,         // no sample at all
    keepSilence   // keep what was decoded; the frames from the failed block on stay silent
};

// Decodes the whole file block by block into a fresh sample (channels, frames, rate, data).
// Returns null when shouldStop() turns true between blocks, or on a failed read with
// OnFailedRead::drop. Call only after headerIsSane.
sg::SamplePtr decode(juce::AudioFormatReader& reader, OnFailedRead onFailedRead,
                     const std::function<bool()>& shouldStop);
} // namespace qzsg::decoding
