/*
 * Loads the sample library on the holder's own thread and announces it through atomic flags. run()
 * locates the folder, then takes finished samples from the cache or, when that yields nothing,
 * turns the index into jobs that several threads decode from one shared pool. Both routes produce
 * the same kind of list, which is sorted into maps by group, measured and named before ready is
 * set. A freshly decoded list goes to the cache only after that.
 */
#include "loading/LibraryHolder.h"

#include "loading/E7Patches.h"
#include "loading/LibraryCache.h"
#include "loading/LibraryIndex.h"
#include "loading/LibrarySamples.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace qzsg
{
namespace
{
constexpr int moogWaveforms = 9;

// Holds an accented letter, so it has to pass through String::fromUTF8; juce::String's plain char
// constructor expects ASCII.
const char* const rebuildingText = "Prima apertura: preparo la libreria (le prossime volte sarà rapida)...";

// The decoding shared by the holder's thread and its helpers: each takes the next job
// until none is left or the holder is asked to stop.
struct DecodePool
{
    // The pool only borrows these. The results vector must already have one slot per job, because
    // threads write their own slots without a lock and a resize would move them.
    const std::vector<LibraryHolder::Job>& jobs;
    std::vector<sg::SamplePtr>& results;
    LibraryHolder& holder;
    std::atomic<int> next { 0 };
    std::atomic<int> finished { 0 };

    void work()
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const auto stop = [this] { return holder.threadShouldExit(); };
        while (!holder.threadShouldExit())
        {
            // fetch_add gives each index to exactly one thread. The counter runs past the job
            // count as the threads finish, hence the range test before use.
            const int j = next.fetch_add(1);
            if (j >= (int) jobs.size())
                break;
            results[(size_t) j] = librarySamples::decodeJob(jobs[(size_t) j], formats, stop);
            const int done = finished.fetch_add(1) + 1;
            holder.progress = (float) done / (float) juce::jmax(1, (int) jobs.size());
        }
    }
};

class DecodeHelper : public juce::Thread
{
public:
    explicit DecodeHelper(DecodePool& p) : juce::Thread("QZ-Sorvel libreria"), pool(p) {}
    // Waits without a time limit, since run() works on a pool that belongs to the caller and must
    // not outlive it.
    ~DecodeHelper() override { waitForThreadToExit(-1); }
    void run() override { pool.work(); }

private:
    DecodePool& pool;
};

void decodeAll(DecodePool& pool)
{
    const int extra = LibraryHolder::extraDecodeThreads(juce::SystemStats::getNumCpus());
    std::vector<std::unique_ptr<DecodeHelper>> helpers;
    for (int t = 0; t < extra; ++t)
    {
        helpers.push_back(std::make_unique<DecodeHelper>(pool));
        helpers.back()->startThread();
    }
    // The calling thread decodes too, so the jobs get done even when no helper was started.
    pool.work();
    // The helpers stop by themselves once the jobs run out or the holder is asked to stop.
    for (auto& h : helpers)
        h->waitForThreadToExit(-1);
}

// A candidate folder counts only if it holds the index file; the first such folder wins, and an
// empty File means none did.
juce::File libraryFolder()
{
    for (const auto& candidate : LibraryHolder::folderCandidates())
        if (candidate.getChildFile("libreria.json").existsAsFile())
            return candidate;
    return {};
}

// Creates one empty map per patch and waveform up front, so that a sample's index can be used
// directly as the map's position. The names given to the E7 maps later become their samples'
// labels.
void makeNamedMaps(sg::Library& library)
{
    library.e7.clear();
    for (const auto& patch : e7Patches())
    {
        library.e7.emplace_back();
        library.e7.back().name = patch.second;
    }
    library.moog.clear();
    for (int w = 0; w < moogWaveforms; ++w)
    {
        library.moog.emplace_back();
        library.moog.back().name = "osc1_w" + std::to_string(w);
    }
}

// Widening to int before abs matters: -32768 becomes 32768, which int16_t cannot hold.
int peakValue(const sg::Sample& s)
{
    int m = 0;
    for (auto v : s.data)
        m = juce::jmax(m, std::abs((int) v));
    return m;
}
} // namespace

LibraryHolder::LibraryHolder(bool startReady) : juce::Thread("QZ-Sorvel libreria")
{
    if (startReady)
    {
        library.loaded = true;
        ready = true;
        done = true;
        setStatus("Suoni dagli strumenti A e B di QZ-Dorna");
    }
}

LibraryHolder::~LibraryHolder()
{
    // Decoding and cache reading check for the stop between blocks and records; never kill.
    signalThreadShouldExit();
    if (!waitForThreadToExit(20000))
        waitForThreadToExit(-1);
}

juce::String LibraryHolder::getStatus() const
{
    const juce::ScopedLock sl(lock);
    return status;
}

void LibraryHolder::setStatus(const juce::String& text)
{
    const juce::ScopedLock sl(lock);
    status = text;
}

int LibraryHolder::extraDecodeThreads(int hardwareThreads)
{
    // Together with the calling thread this leaves one hardware thread free, up to eight decoders:
    // 2 threads give 0 helpers, 4 give 2, 8 give 6, and 9 or more give 7.
    return hardwareThreads >= 3 ? juce::jmin(hardwareThreads, 9) - 2 : 0;
}

juce::Array<juce::File> LibraryHolder::folderCandidates()
{
    const auto inside = "Application Support/Tarvenix/QZ-Sorvel/Libreria";
    return { juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory).getChildFile(inside),
             juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile(inside),
             juce::File::getSpecialLocation(juce::File::userDesktopDirectory)
                 .getChildFile("PROGETTI QZ/QZ-Sorvel/Libreria") };
}

juce::File LibraryHolder::cacheFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Caches/QZ-Sorvel/libreria.qzcache");
}

void LibraryHolder::run()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto stop = [this] { return threadShouldExit(); };

    const auto found = libraryFolder();
    if (found == juce::File())
    {
        setStatus("Libreria non trovata: reinstalla QZ-Sorvel");
        failed = true;
        return;
    }
    {
        const juce::ScopedLock sl(lock);
        folder = found.getFullPathName();
    }
    makeNamedMaps(library);

    const auto indexFile = found.getChildFile("libreria.json");
    const auto key = libraryCache::keyFor(indexFile);
    setStatus("Carico la libreria...");
    std::vector<CachedSample> samples;
    const bool cached = libraryCache::read(cacheFile(), key, samples, stop, &progress);
    // A stop request also makes the cache read return false, so it is ruled out here before false
    // is taken to mean that a rebuild is needed.
    if (threadShouldExit())
        return;

    if (!cached)
    {
        samples.clear();
        const auto index = readLibraryIndex(indexFile);
        if (index.getDynamicObject() == nullptr)
        {
            setStatus("libreria.json illeggibile");
            failed = true;
            return;
        }
        const auto jobs = libraryJobs(index, found);
        setStatus(juce::String::fromUTF8(rebuildingText));
        std::vector<sg::SamplePtr> results(jobs.size());
        DecodePool pool { jobs, results, *this };
        decodeAll(pool);
        if (threadShouldExit())
            return;
        // Collecting by job number keeps the index's order whichever thread finished first; jobs
        // that gave no sample are left out.
        for (size_t j = 0; j < jobs.size(); ++j)
            if (results[j] != nullptr)
                samples.push_back({ jobs[j].group, jobs[j].index, results[j] });
    }

    for (const auto& c : samples)
    {
        auto& s = c.sample;
        switch (c.group)
        {
            case 0: library.piano.samples.push_back(s); break;
            case 1: library.fx.push_back(s); break;
            case 2:
                // The continue leaves the switch and the loop body together, so a sample with no
                // matching map adds nothing to totalBytes and gets no peak.
                if (c.index < 0 || c.index >= (int) library.e7.size())
                    continue;
                library.e7[(size_t) c.index].samples.push_back(s);
                break;
            case 3:
                if (c.index < 0 || c.index >= (int) library.moog.size())
                    continue;
                library.moog[(size_t) c.index].samples.push_back(s);
                break;
            case 4: library.sub.samples.push_back(s); break;
            default: continue;
        }
        totalBytes += (int64_t) (s->data.size() * sizeof(int16_t));
        // The peak is stored at playback level: a raw 32767 at 0 dB correction gives about 2.51,
        // because scale includes the library boost.
        s->peak = (float) peakValue(*s) * s->scale;
    }

    librarySamples::nameMap(library.piano, "Piano");
    for (auto& map : library.e7)
        librarySamples::nameMap(map, juce::String(map.name));
    for (auto& map : library.moog)
        librarySamples::nameMap(map, "Moog");
    librarySamples::nameMap(library.sub, "Moog Sub");
    // Effects are a plain list without a key map, so they are numbered here: index counts from 0,
    // the visible name from 1.
    for (size_t k = 0; k < library.fx.size(); ++k)
    {
        library.fx[k]->index = (int) k;
        library.fx[k]->name = "Effetto " + std::to_string(k + 1);
    }

    library.loaded = true;
    // Set after the maps, names and totalBytes are complete, so a thread that sees ready also sees
    // the finished library. fromCache and loadSeconds follow it; a reader that needs those should
    // wait for done.
    ready = true;
    fromCache = cached;
    loadSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    done = true;
    progress = 1.0f;
    setStatus(librarySamples::summary(library.piano.samples.size(), library.fx.size(), library.e7.size(), totalBytes));

    // Comes last so that the library is usable before the disk write starts; the result is ignored
    // because a failed write costs only another decode next time.
    if (!cached)
        libraryCache::write(cacheFile(), key, samples, stop);
}
} // namespace qzsg
