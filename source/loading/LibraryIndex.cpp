#include "loading/LibraryIndex.h"

#include "loading/E7Patches.h"

#include <cmath>
#include <limits>

namespace qzsg
{
namespace
{
constexpr int pianoStartOffset = 192; // the recordings' first frames hold the hammer's click
constexpr int moogWaveforms = 9;

// juce::var::isObject() also holds for arrays.
bool isJsonObject(const juce::var& v) { return v.getDynamicObject() != nullptr; }

bool isNumber(const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble() || v.isBool(); }

// The framework's integer reading of a JSON number (fractions truncated), kept inside int's range.
int intMember(const juce::var& entry, const char* name, int fallback)
{
    const auto v = entry.getProperty(name, {});
    if (!isNumber(v))
        return fallback;
    if (v.isDouble())
    {
        const double d = (double) v;
        if (std::isnan(d))
            return fallback;
        return (int) juce::jlimit((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d);
    }
    return (int) juce::jlimit((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(),
                              (juce::int64) v);
}

double numberMember(const juce::var& object, const juce::String& name, double fallback)
{
    const auto v = object.getProperty(juce::Identifier(name), {});
    return isNumber(v) ? (double) v : fallback;
}

const juce::Array<juce::var>* arrayMember(const juce::var& object, const juce::String& name)
{
    if (!isJsonObject(object))
        return nullptr;
    return object.getProperty(juce::Identifier(name), {}).getArray();
}

void addJobs(std::vector<LibraryHolder::Job>& jobs, const juce::Array<juce::var>* entries, const juce::File& folder,
             int group, int index, float gainDb, int startOffset)
{
    if (entries == nullptr)
        return;
    for (const auto& entry : *entries)
        jobs.push_back(LibraryHolder::makeJob(folder, entry, group, index, gainDb, startOffset));
}
} // namespace

LibraryHolder::Job LibraryHolder::makeJob(const juce::File& folder, const juce::var& entry, int group, int index,
                                          float gainDb, int startOffset)
{
    Job job;
    job.path = folder.getChildFile(entry.getProperty("file", juce::String()).toString()).getFullPathName();
    job.group = group;
    job.index = index;
    job.gainDb = gainDb;
    job.startOffset = startOffset;
    job.note = intMember(entry, "note", 60);
    job.cents = (float) numberMember(entry, "cents", 0.0);
    job.velLo = intMember(entry, "velLo", 1);
    job.velHi = intMember(entry, "velHi", 127);
    job.rank = intMember(entry, "rank", 0);
    job.layers = intMember(entry, "layers", 1);
    job.loopStart = intMember(entry, "loopStart", -1);
    job.loopEnd = intMember(entry, "loopEnd", -1);
    job.noteOff = intMember(entry, "noteOff", -1);
    return job;
}

juce::var readLibraryIndex(const juce::File& indexFile)
{
    auto parsed = juce::JSON::parse(indexFile.loadFileAsString());
    return isJsonObject(parsed) ? parsed : juce::var();
}

std::vector<LibraryHolder::Job> libraryJobs(const juce::var& index, const juce::File& folder)
{
    std::vector<LibraryHolder::Job> jobs;
    const auto gains = index.getProperty("gain", {});
    auto gainOf = [&](const juce::String& key) {
        return isJsonObject(gains) ? (float) numberMember(gains, key, 0.0) : 0.0f;
    };

    addJobs(jobs, arrayMember(index, "piano"), folder, 0, 0, 0.0f, pianoStartOffset);
    addJobs(jobs, arrayMember(index, "pianofx"), folder, 1, 0, 0.0f, pianoStartOffset);

    const auto e7 = index.getProperty("e7", {});
    const auto& patches = e7Patches();
    for (int p = 0; p < (int) patches.size(); ++p)
    {
        const juce::String id(patches[(size_t) p].first);
        const auto patch = isJsonObject(e7) ? e7.getProperty(juce::Identifier(id), {}) : juce::var();
        addJobs(jobs, arrayMember(patch, "takes"), folder, 2, p, gainOf("e7:" + id), 0);
    }

    const auto moog = index.getProperty("moog", {});
    for (int w = 0; w < moogWaveforms; ++w)
    {
        const auto name = "osc1_w" + juce::String(w);
        addJobs(jobs, arrayMember(moog, name), folder, 3, w, gainOf("moog:" + name), 0);
    }
    addJobs(jobs, arrayMember(moog, "sub"), folder, 4, 0, gainOf("moog:sub"), 0);
    return jobs;
}
} // namespace qzsg
