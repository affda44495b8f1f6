#include "loading/UserLoader.h"

#include "loading/NoteFromName.h"
#include "loading/PitchDetection.h"
#include "loading/SampleDecoding.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <map>

namespace qzsg
{
namespace
{
constexpr int minFrames = 64;
constexpr double maxSeconds = 600.0;
constexpr float targetPeak = 0.32f;
constexpr float silentPeak = 0.00001f;
constexpr float minGain = 0.25f;
constexpr float maxGain = 16.0f;

juce::int64 maxFramesAt(double sampleRate) { return (juce::int64) (sampleRate * maxSeconds); }

// Brings the sample's peak to targetPeak through its scale, within -12..+24 dB; the frames stay as decoded.
void normaliseLevel(sg::Sample& s)
{
    int m = 0;
    for (auto v : s.data)
        m = juce::jmax(m, std::abs((int) v));
    s.scale = 1.0f / 32767.0f;
    s.peak = (float) m * s.scale;
    if (s.peak > silentPeak)
    {
        float g = targetPeak / s.peak;
        g = g < minGain ? minGain : juce::jmin(g, maxGain);
        s.scale = g / 32767.0f;
        s.peak = (float) m * s.scale;
    }
}

void settleRootNote(sg::Sample& s, const UserFile& entry, const juce::File& file)
{
    s.cents = 0.0f;
    if (entry.note >= 0)
    {
        s.note = juce::jmin(entry.note, 127);
        return;
    }
    s.note = noteFromName(file.getFileNameWithoutExtension());
    if (s.note < 0)
    {
        const auto root = rootFromPitch(detectPitch(s));
        s.note = root.note;
        s.cents = root.cents;
    }
}

// rank = place among the samples of the same note (in map order), layers = how many share it.
void assignLayers(sg::KeyMap& map)
{
    std::map<int, int> perNote;
    for (auto& s : map.samples)
        s->rank = perNote[s->note]++;
    for (auto& s : map.samples)
        s->layers = perNote[s->note];
}
} // namespace

UserLoader::UserLoader() : juce::Thread("QZ-Sorvel campioni") {}

UserLoader::~UserLoader()
{
    // A thread of ours is never killed: if the wait runs out, wait on until the run has
    // left, so it can never touch this object after it is freed.
    if (!cancel(stopTimeoutMs))
        waitForThreadToExit(-1);
}

bool UserLoader::cancel(int timeoutMs)
{
    signalThreadShouldExit();
    return waitForThreadToExit(timeoutMs);
}

void UserLoader::run()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto map = std::make_shared<sg::KeyMap>();
    map->name = "Campioni miei";
    juce::Array<UserFile> loaded;
    const auto stopRequested = [this] { return threadShouldExit(); };

    const int count = files.size();
    for (int i = 0; i < count; ++i)
    {
        if (threadShouldExit())
            return;
        const auto& entry = files.getReference(i);
        const juce::File file(entry.path);
        auto reader = decoding::openReader(formats, file);
        progress = (float) (i + 1) / (float) juce::jmax(1, count);

        if (reader == nullptr || !decoding::rateIsSane(reader->sampleRate)
            || !decoding::headerIsSane(*reader, minFrames, maxFramesAt(reader->sampleRate)))
            continue;
        // A stream that ends early (a cut file, an MP3 whose length was estimated) keeps
        // the audio it has and silence after it.
        auto sample = decoding::decode(*reader, decoding::OnFailedRead::keepSilence, stopRequested);
        if (sample == nullptr)
            continue;

        normaliseLevel(*sample);
        settleRootNote(*sample, entry, file);
        sample->name = file.getFileName().toStdString();
        sample->startOffset = 0;
        map->samples.push_back(sample);
        loaded.add({ entry.path, sample->note });
    }

    map->index();
    assignLayers(*map);

    // A load abandoned while on its last file must not deliver that file half read.
    if (threadShouldExit())
        return;
    progress = 1.0f;
    juce::MessageManager::callAsync([done = onDone, map, loaded] {
        if (done)
            done(map, loaded);
    });
}
} // namespace qzsg
