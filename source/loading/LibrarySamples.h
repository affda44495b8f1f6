#pragma once
// Turning one index entry of the factory library into a finished sample: decoding, level,
// loop repair and the baked loop cross-fade; and the naming of a finished library map.
#include "loading/LibraryHolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace qzsg::librarySamples
{
constexpr juce::int64 maxFrames = 536870911;

// The job's sample, or null when its file is missing, unreadable or fails while decoding.
sg::SamplePtr decodeJob(const LibraryHolder::Job& job, juce::AudioFormatManager& formats,
                        const std::function<bool()>& shouldStop);

// Every library sample is raised by +8 dB on top of its own correction; -100 dB or less is silence.
float scaleFor(float gainDb);

// Fits loop and release points from the index to the decoded length. Afterwards a sample
// either has no loop (-1, -1) or loopStart + 64 < loopEnd <= frames - 1.
void repairPoints(sg::Sample& s);

// Cross-fades the frames before loopEnd with those before loopStart (equal power), so the
// jump back is seamless; up to 50 ms.
void bakeLoopCrossfade(sg::Sample& s);

// Sorts and numbers the map, then names its samples "label NOTE" (+ " - din. n" for layers).
void nameMap(sg::KeyMap& map, const juce::String& label);

// "88 note di pianoforte, 12 effetti, 14 patch E7, Moog Sub 37 - 300 MB"
juce::String summary(size_t pianoSamples, size_t effects, size_t e7Maps, juce::int64 totalBytes);
} // namespace qzsg::librarySamples
