#include "loading/LibraryIndex.h"

#include "loading/E7Patches.h"
#include "loading/LibraryFacts.h"
#include "loading/SampleDecoding.h"
#include "platform/SafeXml.h"

#include <cmath>
#include <cstring>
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

// A number as float; one beyond float's range becomes infinite (a plain cast would be undefined),
// which the record checks then refuse.
float asFloat(double d)
{
    if (std::fabs(d) <= (double) std::numeric_limits<float>::max() || std::isnan(d))
        return (float) d;
    return d > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

const juce::Array<juce::var>* arrayMember(const juce::var& object, const juce::String& name)
{
    if (!isJsonObject(object))
        return nullptr;
    return object.getProperty(juce::Identifier(name), {}).getArray();
}

// A job the loader may run: facts a sample can keep, a usable gain (any gain of -100 dB or less
// silences), and a file inside the library folder (the index may name "..", absolute or "~"
// paths; none of those is opened).
bool jobIsUsable(const LibraryHolder::Job& job, const juce::File& folder)
{
    const bool gainUsable = job.gainDb <= -100.0f || (std::isfinite(job.gainDb) && job.gainDb <= maxLibraryGainDb);
    return libraryFactsAreSane(job.note, job.cents, job.velLo, job.velHi) && gainUsable
        && juce::File(job.path).isAChildOf(folder);
}

void addJobs(std::vector<LibraryHolder::Job>& jobs, const juce::Array<juce::var>* entries, const juce::File& folder,
             int group, int index, float gainDb, int startOffset)
{
    if (entries == nullptr)
        return;
    for (const auto& entry : *entries)
        if (auto job = LibraryHolder::makeJob(folder, entry, group, index, gainDb, startOffset); jobIsUsable(job, folder))
            jobs.push_back(std::move(job));
}

// The framework's JSON reader accumulates a number's integer digits in a signed 64-bit value
// and its exponent digits in an int, both unchecked, and recurses once per nesting level. The
// text is bounded before it parses: integer runs within 18 digits, exponents within 4, and a
// nesting depth far beyond what the index needs.
constexpr int maxIntegerDigits = 18;
constexpr int maxExponentDigits = 4;
constexpr int maxJsonNesting = 64;
constexpr juce::int64 maxIndexBytes = 64 * 1024 * 1024;

size_t digitRun(const char* p, size_t n, size_t& i)
{
    const size_t start = i;
    while (i < n && p[i] >= '0' && p[i] <= '9')
        ++i;
    return i - start;
}

bool jsonTextIsBounded(const char* p, size_t n)
{
    int depth = 0;
    for (size_t i = 0; i < n;)
    {
        const char c = p[i];
        if (c == '"' || c == '\'')
        {
            for (++i; i < n && p[i] != c; ++i)
                if (p[i] == '\\')
                    ++i;
            ++i;
            continue;
        }
        if (c == '{' || c == '[')
        {
            if (++depth > maxJsonNesting)
                return false;
        }
        else if (c == '}' || c == ']')
        {
            --depth;
        }
        else if (c >= '0' && c <= '9')
        {
            if (digitRun(p, n, i) > maxIntegerDigits)
                return false;
            if (i < n && p[i] == '.')
                digitRun(p, n, ++i);
            if (i < n && (p[i] == 'e' || p[i] == 'E'))
            {
                if (++i < n && (p[i] == '+' || p[i] == '-'))
                    ++i;
                if (digitRun(p, n, i) > maxExponentDigits)
                    return false;
            }
            continue;
        }
        ++i;
    }
    return true;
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
    job.cents = asFloat(numberMember(entry, "cents", 0.0));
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
    juce::MemoryBlock bytes;
    if (!decoding::isRegularFile(indexFile) || indexFile.getSize() > maxIndexBytes || !indexFile.loadFileAsData(bytes))
        return {};
    const auto* text = static_cast<const char*>(bytes.getData());
    const auto size = bytes.getSize();
    if (size == 0 || std::memchr(text, 0, size) != nullptr || !qzd::isValidUtf8(text, size)
        || !jsonTextIsBounded(text, size))
        return {};
    auto parsed = juce::JSON::parse(juce::String::fromUTF8(text, (int) size));
    return isJsonObject(parsed) ? parsed : juce::var();
}

std::vector<LibraryHolder::Job> libraryJobs(const juce::var& index, const juce::File& folder)
{
    std::vector<LibraryHolder::Job> jobs;
    const auto gains = index.getProperty("gain", {});
    auto gainOf = [&](const juce::String& key) {
        return isJsonObject(gains) ? asFloat(numberMember(gains, key, 0.0)) : 0.0f;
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
