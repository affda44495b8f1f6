/*
 * Saves decoded samples in one file and loads them again only if the header matches and every
 * record passes its checks. The file holds the magic, the version, the zero-terminated key and a
 * record count, then each record's fields followed directly by its 16-bit values. The reader
 * relies on this order alone, so a change to the layout has to be made on both sides together with
 * a new version. Both directions are all or nothing: read fills its result at the very end, and
 * write replaces the old file only once the new one is complete.
 */
#include "loading/LibraryCache.h"

#include "loading/LibraryFacts.h"
#include "loading/SampleDecoding.h"

#include <cmath>
#include <cstring>

namespace qzsg::libraryCache
{
namespace
{
constexpr char magic[4] = { 'Q', 'Z', 'S', 'C' };
constexpr int maxKeyBytes = 65536;
constexpr int streamBufferBytes = 1048576;
constexpr int groups = 5;

bool readKey(juce::InputStream& in, juce::MemoryBlock& key)
{
    // The stream trims the block to the bytes written when it is destroyed on return, and
    // headerMatches compares that exact size. The zero is consumed but not stored, so the longest
    // key that can be read back has 65535 bytes.
    juce::MemoryOutputStream text(key, false);
    for (int n = 0; n < maxKeyBytes; ++n)
    {
        char c = 0;
        if (in.read(&c, 1) != 1)
            return false;
        if (c == 0)
            return true;
        text.writeByte(c);
    }
    return false;
}

bool headerMatches(juce::InputStream& in, const juce::String& key)
{
    char m[4] = {};
    if (in.read(m, 4) != 4 || std::memcmp(m, magic, 4) != 0)
        return false;
    char v[4] = {};
    if (in.read(v, 4) != 4 || juce::ByteOrder::littleEndianInt(v) != (juce::uint32) version)
        return false;
    juce::MemoryBlock stored;
    if (!readKey(in, stored))
        return false;
    const auto expected = key.toUTF8();
    const auto expectedBytes = std::strlen(expected.getAddress());
    return stored.getSize() == expectedBytes && std::memcmp(stored.getData(), expected.getAddress(), expectedBytes) == 0;
}

// Either both loop points are -1 or the loop spans more than 64 frames: with loopStart 100, a
// loopEnd of 164 is refused and 165 accepted, if frames is at least 166. That loop allows a
// crossfade of at most 32, half its length rounded down; without a loop only 0 passes. The 64-bit
// sum keeps a huge loopStart from overflowing.
bool loopFieldsAreSound(const sg::Sample& s)
{
    const bool noLoop = s.loopStart == -1 && s.loopEnd == -1;
    const bool loop = s.loopStart >= 0 && (juce::int64) s.loopStart + 64 < s.loopEnd && s.loopEnd <= s.frames - 1;
    if (!noLoop && !loop)
        return false;
    if (s.xfade == 0)
        return true;
    return loop && s.xfade > 0 && s.xfade <= s.loopStart && s.xfade <= (s.loopEnd - s.loopStart) / 2;
}

// One record, or null when it is damaged (the whole file is then refused).
sg::SamplePtr readRecord(juce::InputStream& in, juce::int64 totalSize, int& group, int& index)
{
    auto s = std::make_shared<sg::Sample>();
    group = in.readInt();
    index = in.readInt();
    s->channels = in.readInt();
    s->frames = in.readInt();
    s->note = in.readInt();
    s->velLo = in.readInt();
    s->velHi = in.readInt();
    s->rank = in.readInt();
    s->layers = in.readInt();
    s->loopStart = in.readInt();
    s->loopEnd = in.readInt();
    s->noteOff = in.readInt();
    s->xfade = in.readInt();
    s->startOffset = in.readInt();
    s->sampleRate = in.readDouble();
    s->scale = in.readFloat();
    s->cents = in.readFloat();

    if (group < 0 || group >= groups || index < 0 || s->channels < 1 || s->channels > 2 || s->frames < 1)
        return nullptr;
    // Two channels of a large frame count would overflow an int. The size is held against the
    // bytes left in the file before the resize, so a damaged frame count cannot demand memory for
    // data that is not there.
    const juce::int64 values = (juce::int64) s->channels * (juce::int64) s->frames;
    const juce::int64 bytes = values * 2;
    const juce::int64 left = totalSize - in.getPosition();
    if (values > decoding::maxValues || bytes > left || !isPlayable(*s))
        return nullptr;

    s->data.resize((size_t) values);
    if (in.read(s->data.data(), (size_t) bytes) != (juce::int64) bytes)
        return nullptr;
    return s;
}

// Must mirror readRecord field by field: 14 ints, a double and two floats, 72 bytes in all. The
// caller writes the sample values right after.
void writeRecord(juce::OutputStream& out, const CachedSample& c)
{
    const auto& s = *c.sample;
    for (const int v : { c.group, c.index, s.channels, s.frames, s.note, s.velLo, s.velHi, s.rank, s.layers,
                         s.loopStart, s.loopEnd, s.noteOff, s.xfade, s.startOffset })
        out.writeInt(v);
    out.writeDouble(s.sampleRate);
    out.writeFloat(s.scale);
    out.writeFloat(s.cents);
}
} // namespace

// A changed path, size or modification time gives another key, so the old cache no longer matches.
// A missing index file counts as size 0 and time 0.
juce::String keyFor(const juce::File& indexFile)
{
    const auto size = indexFile.existsAsFile() ? indexFile.getSize() : (juce::int64) 0;
    const auto time = indexFile.existsAsFile() ? indexFile.getLastModificationTime().toMilliseconds() : (juce::int64) 0;
    return "v" + juce::String(version) + "|" + indexFile.getFullPathName() + "|" + juce::String(size) + "|"
         + juce::String(time);
}

bool isPlayable(const sg::Sample& s)
{
    // Comparisons with a NaN are false, so a NaN scale or cents fails here. noteOff and
    // startOffset may equal frames, one past the last frame.
    return s.channels >= 1 && s.channels <= 2 && s.frames >= 1 && s.noteOff <= s.frames
        && decoding::rateIsSane(s.sampleRate) && std::isfinite(s.scale) && s.scale >= 0.0f && std::isfinite(s.cents)
        && loopFieldsAreSound(s) && libraryFactsAreSane(s.note, s.cents, s.velLo, s.velHi) && s.startOffset >= 0
        && s.startOffset <= s.frames;
}

bool read(const juce::File& cacheFile, const juce::String& key, std::vector<CachedSample>& out,
          const std::function<bool()>& shouldStop, std::atomic<float>* progress)
{
    // Cleared first and filled last, so the caller sees no partial set; a stop, a foreign key and
    // a damaged record all return false with an empty result.
    out.clear();
    if (!decoding::isRegularFile(cacheFile))
        return false;
    juce::FileInputStream in(cacheFile);
    if (!in.openedOk() || !headerMatches(in, key))
        return false;

    const int count = in.getNumBytesRemaining() >= 4 ? in.readInt() : 0;
    // Checked before the reserve, which would otherwise take its size from a damaged number.
    if (count < 1 || count > maxRecords)
        return false;
    const juce::int64 totalSize = in.getTotalLength();

    std::vector<CachedSample> samples;
    samples.reserve((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        if (shouldStop && shouldStop())
            return false;
        CachedSample c;
        c.sample = readRecord(in, totalSize, c.group, c.index);
        if (c.sample == nullptr)
            return false;
        samples.push_back(std::move(c));
        // Starts from 0.05 and ends at 1: with 4 records the first one gives 0.2875.
        if (progress != nullptr)
            *progress = 0.05f + 0.95f * (float) (k + 1) / (float) count;
    }
    out = std::move(samples);
    return true;
}

bool write(const juce::File& cacheFile, const juce::String& key, const std::vector<CachedSample>& samples,
           const std::function<bool()>& shouldStop)
{
    if (!cacheFile.getParentDirectory().createDirectory())
        return false;
    // Deleted by its destructor on an early return, which leaves the previous cache in place.
    juce::TemporaryFile temp(cacheFile);
    {
        // The inner scope closes the stream before the temporary file takes the target's place.
        juce::FileOutputStream out(temp.getFile(), streamBufferBytes);
        if (!out.openedOk())
            return false;
        out.write(magic, 4);
        out.writeInt(version);
        // The extra byte is the terminating zero at which readKey stops.
        out.write(key.toRawUTF8(), std::strlen(key.toRawUTF8()) + 1);
        out.writeInt((int) samples.size());
        for (const auto& c : samples)
        {
            if (shouldStop && shouldStop())
                return false;
            writeRecord(out, c);
            // int16 frames as they lie in memory (little-endian on the platforms we build for)
            if (!out.write(c.sample->data.data(), c.sample->data.size() * sizeof(int16_t)))
                return false;
        }
        // Pushes out what is still buffered, so a disk that fills up at the last moment shows in
        // the status before the old file is replaced.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace qzsg::libraryCache
