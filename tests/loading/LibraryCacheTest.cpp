/*
 * Writes samples to a cache file, damages the file or its key, and checks what comes back. The
 * fixture gives each test a new folder and three samples; the damage tests write a good file
 * first, change its bytes and read it again. Reading is all or nothing: a wrong key, a field out
 * of range, missing data or a stop request gives false and an empty result. Random damage may
 * still be accepted, but then each sample must be playable.
 */
#include "loading/LibraryCache.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
namespace cache = qzsg::libraryCache;

// The fields hold mostly different values, so two swapped in the file would show. They also keep
// within the reader's limits: the loop starts at 100, the crossfade of 50 fits before it, and
// loopEnd is the last frame.
sg::SamplePtr makeSample(int channels, int frames, int seed)
{
    auto s = std::make_shared<sg::Sample>();
    s->channels = channels;
    s->frames = frames;
    s->data.resize((size_t) (channels * frames));
    // A repeatable pattern within -32767 to 32767: with seed 1 the first value is 104729 % 65535 -
    // 32767 = 6427.
    for (size_t i = 0; i < s->data.size(); ++i)
        s->data[i] = (int16_t) ((int) ((i * 7919 + (size_t) seed * 104729) % 65535) - 32767);
    s->sampleRate = 44100.0 + seed;
    s->scale = 2.5f / 32767.0f;
    s->note = 40 + seed;
    s->cents = -12.5f;
    s->velLo = 5;
    s->velHi = 100;
    s->rank = 1;
    s->layers = 2;
    s->loopStart = 100;
    s->loopEnd = frames - 1;
    s->noteOff = frames;
    s->xfade = 50;
    s->startOffset = 192;
    return s;
}

class LibraryCacheTest : public ::testing::Test
{
protected:
    juce::File dir = juce::File::createTempFile("qz-cache");
    // SetUp does not create the sub folder, so write() has to make it. Members are initialised in
    // order of declaration, so dir must stay above file.
    juce::File file = dir.getChildFile("sub/libreria.qzcache");
    const juce::String key = "v2|/lib/libreria.json|123|456";
    std::vector<qzsg::CachedSample> samples;

    void SetUp() override
    {
        ASSERT_TRUE(dir.createDirectory());
        samples = { { 0, 0, makeSample(2, 1000, 1) }, { 2, 13, makeSample(1, 700, 2) }, { 3, 8, makeSample(2, 300, 3) } };
    }
    void TearDown() override { dir.deleteRecursively(); }

    bool readBack(std::vector<qzsg::CachedSample>& out, const juce::String& k)
    {
        return cache::read(file, k, out, [] { return false; });
    }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryBlock b;
        file.loadFileAsData(b);
        return b;
    }

    void replace(const juce::MemoryBlock& b) { file.replaceWithData(b.getData(), b.getSize()); }

    // Offset of the first record's fixed fields.
    size_t firstRecord() const { return 8 + (size_t) key.getNumBytesAsUTF8() + 1 + 4; }
};

TEST_F(LibraryCacheTest, KeyNamesTheIndexFileExactly)
{
    const auto index = dir.getChildFile("libreria.json");
    index.replaceWithText("{}");
    // A whole second, so a file system with coarse time stamps keeps it exactly. The key then
    // holds the file's size, 2 bytes, and this time; a missing index gives 0 for both.
    ASSERT_TRUE(index.setLastModificationTime(juce::Time(1700000000000)));
    EXPECT_EQ(cache::keyFor(index), "v2|" + index.getFullPathName() + "|2|1700000000000");
    EXPECT_EQ(cache::keyFor(dir.getChildFile("none.json")), "v2|" + dir.getChildFile("none.json").getFullPathName() + "|0|0");
}

TEST_F(LibraryCacheTest, WrittenSamplesReadBackUnchanged)
{
    ASSERT_TRUE(cache::write(file, key, samples, [] { return false; }));
    EXPECT_EQ(dir.getChildFile("sub").getNumberOfChildFiles(juce::File::findFiles), 1); // no temporary left

    const auto b = bytes();
    EXPECT_EQ(std::memcmp(b.getData(), "QZSC\x02\0\0\0", 8), 0);

    std::vector<qzsg::CachedSample> out;
    std::atomic<float> progress { 0.0f };
    ASSERT_TRUE(cache::read(file, key, out, [] { return false; }, &progress));
    EXPECT_FLOAT_EQ(progress.load(), 1.0f);
    ASSERT_EQ(out.size(), samples.size());
    for (size_t k = 0; k < out.size(); ++k)
    {
        const auto& a = *samples[k].sample;
        const auto& r = *out[k].sample;
        EXPECT_EQ(out[k].group, samples[k].group);
        EXPECT_EQ(out[k].index, samples[k].index);
        EXPECT_EQ(r.data, a.data);
        EXPECT_EQ(r.channels, a.channels);
        EXPECT_EQ(r.frames, a.frames);
        EXPECT_EQ(r.sampleRate, a.sampleRate);
        EXPECT_EQ(r.scale, a.scale);
        EXPECT_EQ(r.cents, a.cents);
        EXPECT_EQ(r.note, a.note);
        EXPECT_EQ(r.velLo, a.velLo);
        EXPECT_EQ(r.velHi, a.velHi);
        EXPECT_EQ(r.rank, a.rank);
        EXPECT_EQ(r.layers, a.layers);
        EXPECT_EQ(r.loopStart, a.loopStart);
        EXPECT_EQ(r.loopEnd, a.loopEnd);
        EXPECT_EQ(r.noteOff, a.noteOff);
        EXPECT_EQ(r.xfade, a.xfade);
        EXPECT_EQ(r.startOffset, a.startOffset);
        // Group and index travel in CachedSample; the sample's own index comes back as -1.
        EXPECT_EQ(r.index, -1);
    }
    // Trailing bytes after the last record are not examined.
    auto longer = b;
    longer.append("tail", 4);
    replace(longer);
    EXPECT_TRUE(readBack(out, key));
}

TEST_F(LibraryCacheTest, RefusedWholeWhenKeyOrFileDiffers)
{
    ASSERT_TRUE(cache::write(file, key, samples, [] { return false; }));
    std::vector<qzsg::CachedSample> out;
    // One character more, then one less: a key that merely begins alike is refused.
    EXPECT_FALSE(readBack(out, key + "0"));
    EXPECT_FALSE(readBack(out, key.dropLastCharacters(1)));
    EXPECT_TRUE(out.empty());

    const auto good = bytes();
    auto truncatedInData = good;
    // The cut falls in the last sample's data, so the first two records are still whole, yet
    // neither may be returned.
    truncatedInData.setSize(good.getSize() - 10);
    replace(truncatedInData);
    EXPECT_FALSE(readBack(out, key));
    EXPECT_TRUE(out.empty());

    replace(good);
    // Writing no samples succeeds, but such a file is refused on reading, so it cannot pass for a
    // filled cache.
    ASSERT_TRUE(cache::write(file, key, {}, [] { return false; })); // every sample failed: count 0
    EXPECT_FALSE(readBack(out, key));

    EXPECT_FALSE(cache::read(dir.getChildFile("missing"), key, out, nullptr));
    EXPECT_FALSE(cache::read(dir, key, out, nullptr));
}

// A damaged field of the first record refuses the whole file.
TEST_F(LibraryCacheTest, DamagedRecordFieldsAreRefused)
{
    ASSERT_TRUE(cache::write(file, key, samples, [] { return false; }));
    const auto good = bytes();
    const float inf = std::numeric_limits<float>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { const char* what; int offset; juce::int64 value; int size; };
    // memcpy keeps the bit pattern, so NaN and infinity reach the file as they are; a cast would
    // convert the number instead.
    auto bitsOf = [](float f) { juce::uint32 u; std::memcpy(&u, &f, 4); return (juce::int64) u; };
    auto bitsOfD = [](double d) { juce::uint64 u; std::memcpy(&u, &d, 8); return (juce::int64) u; };
    // Many rows sit just past a limit of the first sample, which has 1000 frames, a loop from 100
    // to 999 and velocities 5 to 100: loopEnd 1000 is one too many, a crossfade of 101 is longer
    // than the 100 frames before the loop, and velLo 101 passes velHi.
    const Case cases[] = {
        { "group 5", 0, 5, 4 },            { "group -1", 0, -1, 4 },          { "negative index", 4, -3, 4 },
        { "3 channels", 8, 3, 4 },         { "0 channels", 8, 0, 4 },         { "0 frames", 12, 0, 4 },
        { "negative frames", 12, -5, 4 },  { "frames beyond the file", 12, 0x7fffffff, 4 },
        { "loopEnd past frames", 40, 1001, 4 }, { "loopEnd at frames", 40, 1000, 4 },
        { "loop too short", 40, 150, 4 },  { "negative loopStart", 36, -7, 4 },
        { "noteOff past frames", 44, 1001, 4 }, { "xfade longer than the lead-in", 48, 101, 4 },
        { "negative xfade", 48, -1, 4 },   { "rate NaN", 56, bitsOfD(nan), 8 },
        { "rate 0", 56, bitsOfD(0.0), 8 }, { "rate 1e12", 56, bitsOfD(1e12), 8 },
        { "scale inf", 64, bitsOf(inf), 4 }, { "negative scale", 64, bitsOf(-1.0f), 4 },
        { "cents NaN", 68, bitsOf(std::numeric_limits<float>::quiet_NaN()), 4 },
        { "cents beyond an octave", 68, bitsOf(1200.5f), 4 }, { "cents 1e30", 68, bitsOf(-1e30f), 4 },
        { "note 128", 16, 128, 4 },        { "negative note", 16, -1, 4 },    { "note 2^31-1", 16, 0x7fffffff, 4 },
        { "velLo 0", 20, 0, 4 },           { "velLo above velHi", 20, 101, 4 }, { "velHi 128", 24, 128, 4 },
        { "velHi huge", 24, 0x7fffffff, 4 }, { "negative startOffset", 52, -1, 4 },
        { "startOffset past frames", 52, 1001, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto b = good;
        // The 29-byte key puts the record at 8 + 29 + 1 + 4 = 42, so loopEnd with offset 40 lies
        // at byte 82. The value's lowest byte goes in first.
        auto* d = static_cast<juce::uint8*>(b.getData()) + firstRecord() + (size_t) c.offset;
        for (int i = 0; i < c.size; ++i)
            d[i] = (juce::uint8) ((juce::uint64) c.value >> (8 * i));
        replace(b);
        std::vector<qzsg::CachedSample> out;
        EXPECT_FALSE(readBack(out, key));
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(LibraryCacheTest, StopRequestsLeaveEverythingAsItWas)
{
    ASSERT_TRUE(cache::write(file, key, samples, [] { return false; }));
    const auto good = bytes();
    std::vector<qzsg::CachedSample> other = { { 1, 0, makeSample(1, 200, 9) } };
    // A stopped write must leave the earlier file byte for byte and no temporary beside it.
    EXPECT_FALSE(cache::write(file, key, other, [] { return true; }));
    EXPECT_EQ(bytes(), good);
    EXPECT_EQ(dir.getChildFile("sub").getNumberOfChildFiles(juce::File::findFiles), 1);

    std::vector<qzsg::CachedSample> out;
    EXPECT_FALSE(cache::read(file, key, out, [] { return true; }));
    EXPECT_TRUE(out.empty());
}

// Random damage never crashes the reader, and whatever it accepts is playable.
TEST_F(LibraryCacheTest, MutatedFilesAreRefusedOrPlayable)
{
    ASSERT_TRUE(cache::write(file, key, samples, [] { return false; }));
    const auto good = bytes();
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round)
    {
        auto b = good;
        auto* d = static_cast<juce::uint8*>(b.getData());
        // One to six writes of a random byte, which may hit only sample data and leave the file
        // acceptable. About one round in four also cuts the file, down to zero bytes at the
        // extreme.
        const int flips = 1 + (int) (rng() % 6);
        for (int f = 0; f < flips; ++f)
            d[rng() % b.getSize()] = (juce::uint8) rng();
        if (rng() % 4 == 0)
            b.setSize(rng() % b.getSize());
        replace(b);
        std::vector<qzsg::CachedSample> out;
        if (!readBack(out, key))
            continue;
        for (const auto& c : out)
        {
            EXPECT_TRUE(cache::isPlayable(*c.sample));
            // Damaged counts must not disagree with the data actually read, or code that indexes
            // by channel and frame would run past the end.
            EXPECT_EQ(c.sample->data.size(), (size_t) (c.sample->channels * c.sample->frames));
            EXPECT_GE(c.index, 0);
            EXPECT_LE(c.group, 4);
        }
    }
}
} // namespace
