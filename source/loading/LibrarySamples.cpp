/*
 * Turns a decode job into a finished 16-bit sample and labels finished maps. decodeJob reads the
 * audio, copies the job's facts onto it, fits the loop points to the real length and then blends
 * the loop's end into its start. Playback level is kept as a factor in scale, so gain never alters
 * the stored frames.
 */
#include "loading/LibrarySamples.h"

#include "loading/NoteName.h"
#include "loading/SampleDecoding.h"

#include <cmath>

namespace qzsg::librarySamples
{
namespace
{
constexpr float libraryBoost = 2.5118864f; // +8 dB
constexpr float silenceDb = -100.0f;
constexpr int minLoopFrames = 64;
constexpr double crossfadeSeconds = 0.05;
constexpr int minCrossfade = 16;
} // namespace

float scaleFor(float gainDb)
{
    // At 0 dB the factor is 2.5118864 / 32767, so a full-scale sample plays at about 2.51.
    return gainDb > silenceDb ? libraryBoost * std::pow(10.0f, gainDb / 20.0f) / 32767.0f : 0.0f;
}

void repairPoints(sg::Sample& s)
{
    const int n = s.frames;
    if (s.noteOff > n)
        s.noteOff = n;
    // The end is clamped before the length test below. With 1000 frames, a loop of 940 to 1000
    // becomes 940 to 999 and is cleared, since 940 is not below 999 - 64 = 935.
    if (s.loopEnd >= n)
        s.loopEnd = n - 1;
    // A negative start can never play either; clearing it keeps every stored loop valid.
    if ((juce::int64) s.loopStart >= (juce::int64) s.loopEnd - minLoopFrames || s.loopStart < 0)
        s.loopStart = s.loopEnd = -1;
    if (s.startOffset > n)
        s.startOffset = 0;
}

void bakeLoopCrossfade(sg::Sample& s)
{
    if (s.loopStart < 0 || s.loopEnd <= s.loopStart + minLoopFrames)
        return;
    // The fade needs that many frames before loopStart, and the half-loop limit keeps it within
    // the loop's second half. At 44100 Hz a loop from 1000 to 5000 gets min(2205, 1000, 2000) =
    // 1000 frames.
    const int length = juce::jmin((int) (s.sampleRate * crossfadeSeconds), s.loopStart, (s.loopEnd - s.loopStart) / 2);
    if (length < minCrossfade)
        return;
    s.xfade = length;
    const int channels = s.channels;
    for (int l = 0; l < length; ++l)
    {
        const double t = (double) l / (double) length;
        // The squares of a and b add up to 1; halfway both are about 0.707.
        const double a = std::sqrt(1.0 - t), b = std::sqrt(t);
        int16_t* tail = s.data.data() + (size_t) (s.loopEnd - length + l) * (size_t) channels;
        const int16_t* lead = s.data.data() + (size_t) (s.loopStart - length + l) * (size_t) channels;
        for (int c = 0; c < channels; ++c)
        {
            const double v = a * tail[c] + b * lead[c];
            // Similar signals can add up beyond 16 bits: 30000 and 30000 at the midpoint make
            // about 42426.
            tail[c] = (int16_t) juce::jlimit(-32767.0, 32767.0, v);
        }
    }
}

sg::SamplePtr decodeJob(const LibraryHolder::Job& job, juce::AudioFormatManager& formats,
                        const std::function<bool()>& shouldStop)
{
    auto reader = decoding::openReader(formats, juce::File(job.path));
    if (reader == nullptr || !decoding::headerIsSane(*reader, 1, maxFrames))
        return nullptr;
    auto s = decoding::decode(*reader, decoding::OnFailedRead::drop, shouldStop);
    if (s == nullptr)
        return nullptr;

    s->scale = scaleFor(job.gainDb);
    s->note = job.note;
    s->cents = job.cents;
    s->velLo = job.velLo;
    s->velHi = job.velHi;
    s->rank = job.rank;
    s->layers = job.layers;
    s->loopStart = job.loopStart;
    s->loopEnd = job.loopEnd;
    s->noteOff = job.noteOff;
    s->startOffset = job.startOffset;
    // Must precede the cross-fade, which uses the loop points as unchecked offsets into the data.
    repairPoints(*s);
    bakeLoopCrossfade(*s);
    return s;
}

void nameMap(sg::KeyMap& map, const juce::String& label)
{
    map.index();
    for (auto& s : map.samples)
    {
        auto name = label + " " + noteName(s->note);
        // Rank counts from 0, so the softest-numbered layer reads "din. 1"; single-layer samples
        // get no suffix.
        if (s->layers >= 2)
            name << " - din. " << (s->rank + 1);
        s->name = name.toStdString();
    }
}

juce::String summary(size_t pianoSamples, size_t effects, size_t e7Maps, juce::int64 totalBytes)
{
    return juce::String((int) pianoSamples) + " note di pianoforte, " + juce::String((int) effects) + " effetti, "
         + juce::String((int) e7Maps) + " patch E7, Moog Sub 37 - " + juce::String(totalBytes / 1048576) + " MB";
}
} // namespace qzsg::librarySamples
