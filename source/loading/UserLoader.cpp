#include "loading/UserLoader.h"

#include "loading/NoteFromName.h"
#include "loading/PitchDetection.h"
#include "loading/SampleDecoding.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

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

namespace
{
// Decodes one listed file into a sample ready for the map; null when it cannot be used.
sg::SamplePtr loadFile(juce::AudioFormatManager& formats, const UserFile& entry,
                       const std::function<bool()>& stopRequested)
{
    const juce::File file(entry.path);
    auto reader = decoding::openReader(formats, file);
    if (reader == nullptr || !decoding::rateIsSane(reader->sampleRate)
        || !decoding::headerIsSane(*reader, minFrames, maxFramesAt(reader->sampleRate)))
        return nullptr;
    // A stream that ends early (a cut file, an MP3 whose length was estimated) keeps
    // the audio it has and silence after it.
    auto sample = decoding::decode(*reader, decoding::OnFailedRead::keepSilence, stopRequested);
    if (sample == nullptr)
        return nullptr;
    normaliseLevel(*sample);
    settleRootNote(*sample, entry, file);
    sample->name = file.getFileName().toStdString();
    sample->startOffset = 0;
    return sample;
}

// The files of one run, shared out among the loader thread and its helpers: each takes the
// next file not yet taken, so independent files decode on several cores at once. Every file's
// result keeps its place in the list.
struct FileWork
{
    const juce::Array<UserFile>& files;
    std::function<bool()> stopRequested;
    std::atomic<float>& progress;
    std::vector<sg::SamplePtr> results;
    std::atomic<int> next { 0 };

    FileWork(const juce::Array<UserFile>& list, std::function<bool()> stop, std::atomic<float>& shown)
        : files(list), stopRequested(std::move(stop)), progress(shown), results((size_t) list.size())
    {
    }

    void work()
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const int count = files.size();
        for (int i = next++; i < count && !stopRequested(); i = next++)
        {
            showTaken((float) (i + 1) / (float) count);
            results[(size_t) i] = loadFile(formats, files.getReference(i), stopRequested);
        }
    }

    // Files are taken in list order but their threads report in any order: progress never goes back.
    void showTaken(float share)
    {
        float shown = progress.load();
        while (shown < share && !progress.compare_exchange_weak(shown, share))
        {
        }
    }
};

// A helper of the loader thread for one run; joined before the run ends, never killed.
class DecodeHelper : public juce::Thread
{
public:
    explicit DecodeHelper(FileWork& w) : juce::Thread("QZ-Sorvel campioni"), work(w) {}
    void run() override { work.work(); }

private:
    FileWork& work;
};

// Helpers besides the loader thread itself: one per further core, at most three, and none
// for a single file.
int helperCount(int files)
{
    return juce::jlimit(0, 3, juce::jmin(files, juce::SystemStats::getNumCpus()) - 1);
}
} // namespace

void UserLoader::run()
{
    const int runNumber = startedGeneration; // set before the thread started, not changed while it runs
    auto map = std::make_shared<sg::KeyMap>();
    map->name = "Campioni miei";
    juce::Array<UserFile> loaded;

    FileWork work(files, [this] { return threadShouldExit(); }, progress);
    std::vector<std::unique_ptr<DecodeHelper>> helpers;
    for (int h = helperCount(files.size()); h > 0; --h)
    {
        helpers.push_back(std::make_unique<DecodeHelper>(work));
        helpers.back()->startThread();
    }
    work.work();
    // The helpers check the same stop request as this thread, so they end as soon as it does.
    for (auto& helper : helpers)
        helper->waitForThreadToExit(-1);
    if (threadShouldExit())
        return;

    for (int i = 0; i < files.size(); ++i)
        if (const auto& sample = work.results[(size_t) i])
        {
            map->samples.push_back(sample);
            loaded.add({ files.getReference(i).path, sample->note });
        }

    map->index();
    assignLayers(*map);

    // A load abandoned while on its last file must not deliver that file half read.
    if (threadShouldExit())
        return;
    progress = 1.0f;
    juce::MessageManager::callAsync([done = onDone, map, loaded, runNumber] {
        if (done)
            done(map, loaded, runNumber);
    });
}
} // namespace qzsg
