/*
 * Runs the whole user loader on real files: a list of paths with optional notes goes in, a
 * background thread decodes them, and onDone receives a key map and the list of files that were
 * usable. Delivery comes through the message loop, so the tests must pump it, or hold it back on
 * purpose, to see a result. The tests cover formats, levels, root notes, length limits and damaged
 * files, and then restarts, late results and destruction during a load. Most go through loadAll,
 * which makes one loader for one list and returns what it delivered.
 */
#include "AudioFiles.h"
#include "support/MessageLoop.h"

#include "loading/SampleDecoding.h"
#include "loading/UserLoader.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

namespace
{
using qzsg::UserFile;

// What onDone received, plus how often it was called. The count tells a missing or repeated
// delivery apart from one with an empty map.
struct Delivery
{
    int calls = 0;
    std::shared_ptr<sg::KeyMap> map;
    juce::Array<UserFile> loaded;
};

// What the instrument's load does: abandon a running load, take the list, start again.
void startLoad(qzsg::UserLoader& loader, const juce::Array<UserFile>& files)
{
    // The old run has to be stopped before the list is replaced, since the loader's thread works
    // from that list.
    ASSERT_TRUE(loader.cancel());
    loader.files = files;
    // An idle loader stands at 1.0. Starting from 0 lets a test wait for progress above 0 as the
    // sign that this run has taken a file.
    loader.progress = 0.0f;
    ASSERT_TRUE(loader.startThread());
}

// Installs an onDone that records into a shared Delivery. The callback holds its own reference, so
// the record can still be read after the loader is gone. Must be called before the load starts.
std::shared_ptr<Delivery> watch(qzsg::UserLoader& loader)
{
    auto d = std::make_shared<Delivery>();
    loader.onDone = [d](std::shared_ptr<sg::KeyMap> map, juce::Array<UserFile> loaded, int) {
        ++d->calls;
        d->map = std::move(map);
        d->loaded = std::move(loaded);
    };
    return d;
}

class UserLoaderTest : public ::testing::Test
{
protected:
    // Each test gets its own fixture object and so its own folder name; SetUp creates the folder
    // and TearDown removes it with its files.
    juce::File dir = juce::File::createTempFile("qz-user-loader");

    void SetUp() override { ASSERT_TRUE(dir.createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File wav(const juce::String& name, int channels, double rate, int frames, const loadtest::Shape& shape)
    {
        auto f = dir.getChildFile(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(loadtest::writeWav(f, channels, rate, frames, shape));
        return f;
    }

    // Loads one list from start to finish and returns a copy of the delivery. On a timeout the map
    // stays null, so a test that expects a slow load must raise the limit.
    Delivery loadAll(const juce::Array<UserFile>& files, int timeoutMs = 20000)
    {
        qzsg::UserLoader loader;
        auto d = watch(loader);
        startLoad(loader, files);
        // The result is posted to the message loop, so it has to be pumped here; just waiting for
        // the thread would leave calls at 0.
        EXPECT_TRUE(qztest::pumpUntil([&] { return d->calls > 0; }, timeoutMs));
        // Progress must end at 1 even when files were skipped or the list was empty.
        EXPECT_FLOAT_EQ(loader.progress.load(), 1.0f);
        return *d;
    }

    // A note of -1 means that none was chosen, which leaves the root to the file's name or its
    // pitch.
    static juce::Array<UserFile> entries(std::initializer_list<juce::File> files)
    {
        juce::Array<UserFile> list;
        for (const auto& f : files)
            list.add({ f.getFullPathName(), -1 });
        return list;
    }

    // Reduces a list to its paths, so that one comparison checks which files were loaded and in
    // what order.
    static juce::StringArray paths(const juce::Array<UserFile>& list)
    {
        juce::StringArray out;
        for (const auto& f : list)
            out.add(f.path);
        return out;
    }
};

TEST_F(UserLoaderTest, ThreadAndInitialState)
{
    qzsg::UserLoader loader;
    EXPECT_EQ(loader.getThreadName(), juce::String("QZ-Sorvel campioni"));
    // A loader that has not run yet reports 1.0, the same as one that has finished.
    EXPECT_FLOAT_EQ(loader.progress.load(), 1.0f);
    EXPECT_TRUE(loader.files.isEmpty());
    EXPECT_FALSE(loader.onDone);
    EXPECT_FALSE(loader.isThreadRunning());
}

// One file to write and what to expect back. Where lossless is false, the decoded values
// themselves are not compared, just the format, pitch and peak.
struct FormatCase
{
    const char* name;
    int channels;
    double rate;
    int bits;
    bool lossless;
};

// Every format the basic formats read, written by the framework's own writers.
TEST_F(UserLoaderTest, DecodesEveryWrittenFormat)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const std::pair<FormatCase, juce::AudioFormat*> cases[] = {
        { { "a.wav", 1, 48000.0, 16, true }, &wav },     { { "b.wav", 2, 44100.0, 24, true }, &wav },
        { { "c.aif", 2, 48000.0, 16, true }, &aiff },    { { "d.aiff", 1, 96000.0, 24, true }, &aiff },
        { { "e.flac", 2, 48000.0, 16, true }, &flac },   { { "f.flac", 1, 44100.0, 24, true }, &flac },
        { { "g.ogg", 2, 48000.0, 16, false }, &ogg },    { { "h.ogg", 1, 44100.0, 16, false }, &ogg },
    };
    juce::Array<UserFile> list;
    // Holds the cases actually written, in step with the list, so that index k still matches after
    // a format is left out.
    std::vector<FormatCase> kept;
    for (const auto& [c, format] : cases)
    {
        if (loadtest::sanitizerBuild && format == &flac)
            continue;
        kept.push_back(c);
        const int frames = (int) (c.rate * 0.5);
        const auto shape = loadtest::sine(440.0, c.rate, 0.5f);
        // The right channel is inverted and at half level, so swapped, mixed or duplicated
        // channels would not match.
        const auto shapeR = [&](int ch, int i) { return ch == 0 ? shape(0, i) : -0.5f * shape(0, i); };
        ASSERT_TRUE(loadtest::writeAudio(dir.getChildFile(c.name), *format, c.channels, c.rate, frames, shapeR, c.bits,
                                         format == &ogg ? 5 : 0))
            << c.name;
        list.add({ dir.getChildFile(c.name).getFullPathName(), -1 });
    }

    const auto d = loadAll(list);
    ASSERT_EQ(d.map->samples.size(), kept.size());
    EXPECT_EQ(d.map->name, "Campioni miei");
    for (size_t k = 0; k < kept.size(); ++k)
    {
        const auto& c = kept[k];
        SCOPED_TRACE(c.name);
        const auto& s = *d.map->samples[k]; // all at one note: the map keeps the list's order
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_DOUBLE_EQ(s.sampleRate, c.rate);
        EXPECT_EQ(s.note, 69);
        EXPECT_NEAR(s.cents, 0.0f, 5.0f);
        EXPECT_NEAR(s.peak, 0.32f, 0.001f);
        if (!c.lossless)
            continue;
        // Half a second must come back with its exact length, for example 24000 frames at 48000
        // Hz. This is asked of the lossless formats alone.
        ASSERT_EQ(s.frames, (int) (c.rate * 0.5));
        const auto shape = loadtest::sine(440.0, c.rate, 0.5f);
        int worst = 0;
        for (int i = 0; i < s.frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                const float expected = ch == 0 ? shape(0, i) : -0.5f * shape(0, i);
                // Writer and decoder may round differently, so a difference of one 16-bit step is
                // accepted, but no more.
                worst = juce::jmax(worst, std::abs(s.data[(size_t) (i * c.channels + ch)] - qzsg::decoding::toInt16(expected)));
            }
        EXPECT_LE(worst, 1);
    }
}

TEST_F(UserLoaderTest, DecodesMp3FilesMadeWithLame)
{
    const auto mono = loadtest::fixture("tone440-mono.mp3");
    const auto stereo = loadtest::fixture("tone220-stereo.mp3");
    ASSERT_TRUE(mono.existsAsFile());
    // The 440 Hz file is first in the list, but the map is sorted by note, so the 220 Hz file
    // (note 57) comes out ahead of it (note 69).
    const auto d = loadAll(entries({ mono, stereo }));
    ASSERT_EQ(d.map->samples.size(), 2u);
    const auto& low = *d.map->samples[0];
    const auto& high = *d.map->samples[1];
    EXPECT_EQ(low.name, "tone220-stereo.mp3");
    EXPECT_EQ(low.channels, 2);
    EXPECT_DOUBLE_EQ(low.sampleRate, 48000.0);
    EXPECT_EQ(low.note, 57);
    EXPECT_EQ(high.channels, 1);
    EXPECT_DOUBLE_EQ(high.sampleRate, 44100.0);
    EXPECT_EQ(high.note, 69);
    // Only a lower bound is checked here, just under the 22050 frames of half a second at 44100
    // Hz.
    EXPECT_GT(high.frames, 22000);
}

TEST_F(UserLoaderTest, ThreeChannelsKeepTheFirstTwo)
{
    // The channels hold 0.1, 0.2 and 0.3. The first two must come back as 3277 and 6553; mixing
    // the third in would shift them. 4800 frames of two channels make the 9600 values.
    const auto f = wav("three.wav", 3, 48000.0, 4800, [](int c, int) { return 0.1f * (float) (c + 1); });
    const auto d = loadAll({ { f.getFullPathName(), 60 } });
    ASSERT_EQ(d.map->samples.size(), 1u);
    const auto& s = *d.map->samples[0];
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.data.size(), 9600u);
    EXPECT_NEAR(s.data[0], 3277, 1);
    EXPECT_NEAR(s.data[1], 6553, 1);
}

// A constant level to write and the gain expected for it. The gain is seen through the sample's
// scale, which also includes the division by 32767.
struct LevelCase
{
    float level;
    float gain; // 0 = whatever brings the peak to 0.32
};

TEST_F(UserLoaderTest, NormalisesTheLevelThroughTheScale)
{
    // A level of 0.5 needs a gain of about 0.64 and 0.05 about 6.4. A level of 0.001 would need
    // about 320 and is held at 16. The level 0.00001 is below half a 16-bit step, so it decodes to
    // zero and keeps a gain of 1.
    const LevelCase cases[] = {
        { 1.0f, 0.0f },
        { 0.5f, 0.0f },
        { 0.05f, 0.0f },
        { 0.001f, 16.0f },   // capped at +24 dB
        { 0.00001f, 1.0f },  // silent: left alone
        { 0.0f, 1.0f },
    };
    juce::Array<UserFile> list;
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const auto f = wav("level" + juce::String((int) k) + ".wav", 1, 48000.0, 4800, loadtest::constant(cases[k].level));
        // The same chosen note for all files keeps the map in list order, so sample k belongs to
        // case k.
        list.add({ f.getFullPathName(), 60 });
    }
    const auto d = loadAll(list);
    ASSERT_EQ(d.map->samples.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const auto& s = *d.map->samples[k];
        SCOPED_TRACE(cases[k].level);
        const float m = (float) std::abs(s.data[0]);
        // The gain is worked out from the decoded value and not from the level written, because
        // rounding to 16 bits has already moved quiet levels slightly.
        const float gain = cases[k].gain > 0.0f ? cases[k].gain : 0.32f / (m / 32767.0f);
        EXPECT_NEAR(s.scale, gain / 32767.0f, gain / 32767.0f * 1e-5f);
        EXPECT_EQ(s.peak, m * s.scale);
        if (cases[k].gain == 0.0f)
        {
            EXPECT_NEAR(s.peak, 0.32f, 1e-6f);
        }
    }
}

// Covers the order in which a root is decided: the entry's own note, then the file name, then the
// detected pitch, then middle C. The list is deliberately not in note order, so the sorting of the
// map shows.
TEST_F(UserLoaderTest, RootNotesFromEntryNameOrPitch)
{
    const auto tone = loadtest::sine(440.0, 48000.0);
    const auto a = wav("Vln C4 p.wav", 1, 48000.0, 9600, tone);
    const auto b = wav("Vln C4 f.wav", 1, 48000.0, 9600, tone);
    const auto c = wav("Vln D4.wav", 1, 48000.0, 9600, tone);
    const auto e = wav("unnamed.wav", 1, 48000.0, 9600, loadtest::sine(452.0, 48000.0));
    const auto f = wav("chosen high.wav", 1, 48000.0, 9600, tone);
    const auto g = wav("chosen zero LA4.wav", 1, 48000.0, 9600, tone);
    // 4447 frames is one less than pitch detection needs at 48000 Hz: 2400 skipped and 2048 to
    // listen to.
    const auto h = wav("short.wav", 1, 48000.0, 4447, tone);

    juce::Array<UserFile> list = entries({ c, a, b, e, h });
    // A chosen note above the range is brought down to 127.
    list.add({ f.getFullPathName(), 200 });
    // Note 0 is a real choice and must not be taken for "none chosen", which is -1. The name would
    // give 69.
    list.add({ g.getFullPathName(), 0 });
    const auto d = loadAll(list);
    ASSERT_EQ(d.map->samples.size(), 7u);

    struct Expect { const char* name; int note; int rank; int layers; float cents; };
    // The map runs from low to high notes. Samples with the same note keep their list order and
    // are ranked from 0, so the three at note 60 have ranks 0, 1 and 2 and each says 3 layers.
    const Expect expected[] = {
        { "chosen zero LA4.wav", 0, 0, 1, 0.0f },  // a chosen note wins over the name
        { "Vln C4 p.wav", 60, 0, 3, 0.0f },        // the name wins over the pitch
        { "Vln C4 f.wav", 60, 1, 3, 0.0f },
        { "short.wav", 60, 2, 3, 0.0f },           // too short to listen to: middle C
        { "Vln D4.wav", 62, 0, 1, 0.0f },
        { "unnamed.wav", 69, 0, 1, 46.6f },        // by listening
        { "chosen high.wav", 127, 0, 1, 0.0f },
    };
    for (size_t k = 0; k < std::size(expected); ++k)
    {
        const auto& s = *d.map->samples[k];
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(s.name, expected[k].name);
        EXPECT_EQ(s.note, expected[k].note);
        EXPECT_EQ(s.rank, expected[k].rank);
        EXPECT_EQ(s.layers, expected[k].layers);
        EXPECT_NEAR(s.cents, expected[k].cents, 3.0f);
        // The index is the position in the sorted map, not in the list that was loaded.
        EXPECT_EQ(s.index, (int) k);
        EXPECT_EQ(s.loopStart, -1);
        EXPECT_EQ(s.velLo, 1);
        EXPECT_EQ(s.velHi, 127);
    }

    // The loaded list keeps the entries' order and paths, with the final notes.
    ASSERT_EQ(d.loaded.size(), 7);
    // The same notes in list order: 62 for the D4 file, which was first, and 127 for the entry
    // that asked for 200.
    const int notes[] = { 62, 60, 60, 69, 60, 127, 0 };
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ(d.loaded[k].path, list[k].path);
        EXPECT_EQ(d.loaded[k].note, notes[k]);
    }
}

TEST_F(UserLoaderTest, LengthLimits)
{
    // At 1000 Hz ten minutes are 600000 frames.
    const auto tone = loadtest::sine(100.0, 1000.0);
    // Both limits are tested from each side: 64 and 600000 frames are kept, 63 and 600001 are
    // dropped. The low rate keeps the ten-minute files small.
    const auto shortest = wav("len64.wav", 1, 48000.0, 64, tone);
    const auto tooShort = wav("len63.wav", 1, 48000.0, 63, tone);
    const auto longest = wav("len600s.wav", 1, 1000.0, 600000, tone);
    const auto tooLong = wav("len600s1.wav", 1, 1000.0, 600001, tone);
    const auto d = loadAll(entries({ shortest, tooShort, longest, tooLong }));
    EXPECT_EQ(paths(d.loaded), paths(entries({ shortest, longest })));
}

TEST_F(UserLoaderTest, EmptyListStillDelivers)
{
    // An empty list still has to call onDone, with a map that exists but holds no samples. Without
    // the call loadAll would run into its timeout.
    const auto d = loadAll({});
    ASSERT_NE(d.map, nullptr);
    EXPECT_TRUE(d.map->samples.empty());
    EXPECT_TRUE(d.loaded.isEmpty());
}

TEST_F(UserLoaderTest, ProgressCountsSkippedEntries)
{
    const auto tone = loadtest::sine(440.0, 48000.0);
    const auto good = wav("big.wav", 2, 48000.0, 48000 * 20, tone);
    qzsg::UserLoader loader;
    auto d = watch(loader);
    // The first entry cannot be read; the second takes long enough to be watched.
    startLoad(loader, entries({ dir.getChildFile("missing.wav"), good, good }));
    EXPECT_TRUE(qztest::pumpUntil([&] { return loader.progress.load() > 0.0f; }, 5000));
    const float seen = loader.progress.load();
    // The loader may have taken further files before progress is read here, so any of the three
    // steps is right. What matters is that they are thirds: the unreadable entry counts.
    EXPECT_TRUE(seen == 1.0f / 3.0f || seen == 2.0f / 3.0f || seen == 1.0f) << seen;
    EXPECT_TRUE(qztest::pumpUntil([&] { return d->calls > 0; }, 20000));
    // The missing file counted towards progress but adds no sample.
    EXPECT_EQ(d->map->samples.size(), 2u);
}

// Damaged or hostile files: each is skipped and the files around it still load.
TEST_F(UserLoaderTest, DamagedFilesAreSkippedAndTheRestLoads)
{
    const auto tone = loadtest::sine(440.0, 48000.0);
    // Writes a proper tone first and then applies the harm, so that the named damage is what sets
    // the file apart. Where the harm does nothing, the file name alone is the reason for skipping
    // it.
    auto damaged = [&](const char* name, const std::function<void(const juce::File&)>& harm, int frames = 9600) {
        const auto f = wav(name, 1, 48000.0, frames, tone);
        harm(f);
        return f;
    };

    struct Case { const char* what; juce::File file; };
    // The WAV header cases change one value each and leave the others at -1. The announced length
    // of 0xFFFFFFF0 bytes is 2147483640 frames of 16-bit mono, far more than the file holds.
    const Case cases[] = {
        { "zero length", damaged("empty.wav", [](const juce::File& f) { f.deleteFile(); f.create(); }) },
        { "garbage header", damaged("garbage.wav", [](const juce::File& f) { f.replaceWithText(juce::String::repeatedString("not audio ", 500)); }) },
        { "garbage as mp3", damaged("garbage.mp3", [](const juce::File& f) { f.replaceWithText(juce::String::repeatedString("xyz", 3000)); }) },
        { "garbage as flac", damaged("garbage.flac", [](const juce::File& f) { f.replaceWithText(juce::String::repeatedString("fLaC", 30)); }) },
        { "garbage as ogg", damaged("garbage.ogg", [](const juce::File& f) { f.replaceWithText("OggS" + juce::String::repeatedString("?", 300)); }) },
        { "wrong extension", damaged("audio.txt", [](const juce::File&) {}) },
        { "no extension", damaged("audio", [](const juce::File&) {}) },
        { "header cut", damaged("header-cut.wav", [](const juce::File& f) { loadtest::truncateTo(f, 30); }) },
        { "rate 5 Hz", damaged("slow.wav", [](const juce::File& f) { loadtest::damageWav(f, -1, 5, -1); }) },
        { "rate 4 GHz", damaged("fast.wav", [](const juce::File& f) { loadtest::damageWav(f, -1, 4000000000LL, -1); }) },
        { "length 2 G frames", damaged("long.wav", [](const juce::File& f) { loadtest::damageWav(f, -1, -1, 0xFFFFFFF0LL); }) },
        { "0 channels", damaged("nochannels.wav", [](const juce::File& f) { loadtest::damageWav(f, 0, -1, -1); }) },
        // wide enough frames that the file still holds more than 64 of them
        { "5000 channels", damaged("wide.wav", [](const juce::File& f) { loadtest::damageWav(f, 5000, -1, -1); }, 400000) },
        { "65535 channels", damaged("widest.wav", [](const juce::File& f) { loadtest::damageWav(f, 65535, -1, -1); }, 4000000) },
        { "AIFF of 26788-bit values", [&] {
              // The lambda is called on the spot, so the table receives the finished file like the
              // other cases.
              juce::AiffAudioFormat aiff;
              const auto f = dir.getChildFile("wide.aiff");
              EXPECT_TRUE(loadtest::writeAudio(f, aiff, 1, 48000.0, 400000, tone));
              loadtest::damageAiffBits(f, 26788);
              return f;
          }() },
        { "missing", dir.getChildFile("missing.wav") },
        { "folder", dir },
        { "device", juce::File("/dev/zero") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The files on either side differ in channels and rate, so settings left over from one
        // decode would show in the next. Both sound at 440 Hz, which puts them on one note and
        // keeps them in list order.
        const auto before = wav("before.wav", 1, 48000.0, 9600, tone);
        const auto after = wav("after.wav", 2, 44100.0, 9600, loadtest::sine(440.0, 44100.0));
        const auto d = loadAll(entries({ before, c.file, after }));
        EXPECT_EQ(paths(d.loaded), paths(entries({ before, after })));
        ASSERT_EQ(d.map->samples.size(), 2u);
        EXPECT_EQ(d.map->samples[0]->name, "before.wav");
        EXPECT_EQ(d.map->samples[1]->name, "after.wav");
    }
}

TEST_F(UserLoaderTest, FifoDoesNotBlockTheLoader)
{
    const auto fifo = dir.getChildFile("pipe.wav");
    // Opening a FIFO for reading waits until somebody opens it for writing, which nobody does
    // here. The loader must recognise it without opening it, or the shorter timeout below fails
    // the test.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto good = wav("good.wav", 1, 48000.0, 9600, loadtest::sine(440.0, 48000.0));
    const auto d = loadAll(entries({ fifo, good }), 5000);
    EXPECT_EQ(paths(d.loaded), paths(entries({ good })));
}

// A file cut short must not repeat earlier audio where its data is missing.
TEST_F(UserLoaderTest, TruncatedFilesNeverRepeatStaleAudio)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const std::pair<const char*, juce::AudioFormat*> formats[] = {
        { "cut.wav", &wav }, { "cut.aiff", &aiff }, { "cut.flac", &flac }, { "cut.ogg", &ogg }
    };
    // 144000 frames, long enough that reading fails after earlier blocks have already filled the
    // buffers with loud audio.
    const int frames = 48000 * 3; // several decode blocks
    for (const auto& [name, format] : formats)
    {
        SCOPED_TRACE(name);
        if (loadtest::sanitizerBuild && format == &flac)
            continue;
        const auto f = dir.getChildFile(name);
        ASSERT_TRUE(loadtest::writeAudio(f, *format, 1, 48000.0, frames, loadtest::sine(440.0, 48000.0, 0.8f), 16,
                                         format == &ogg ? 5 : 0));
        // The length in the header stays as it was written, while just a third of the bytes
        // remains.
        loadtest::truncateTo(f, f.getSize() / 3);

        const auto d = loadAll({ { f.getFullPathName(), 60 } });
        if (d.map->samples.empty())
            continue; // skipping the file is a sound answer too
        const auto& s = *d.map->samples[0];
        // Whatever was decoded, the part after the cut must be silence.
        int loudTail = 0;
        // The data ends after about a third of the file. Starting at two thirds leaves room for
        // codecs whose bytes are not spread evenly over time.
        for (int i = s.frames * 2 / 3; i < s.frames; ++i)
            loudTail = juce::jmax(loudTail, std::abs((int) s.data[(size_t) i]));
        EXPECT_EQ(loudTail, 0);
    }
}

// An MP3 whose header announces more frames than its stream holds fails its last reads:
// the audio before the cut is kept and the rest is silence.
TEST_F(UserLoaderTest, CutVariableRateMp3KeepsItsAudioThenSilence)
{
    const auto whole = loadtest::fixture("tone330-vbr.mp3");
    const auto cut = dir.getChildFile("cut-vbr.mp3");
    ASSERT_TRUE(whole.copyFileTo(cut));
    loadtest::truncateTo(cut, whole.getSize() / 2);

    // Both files hold the same tone and so get the same note, which keeps the whole file at index
    // 0 and the cut one at index 1.
    const auto d = loadAll(entries({ whole, cut }));
    ASSERT_EQ(d.map->samples.size(), 2u);
    const auto& full = *d.map->samples[0];
    const auto& half = *d.map->samples[1];
    EXPECT_EQ(half.name, "cut-vbr.mp3");
    EXPECT_EQ(half.frames, full.frames); // the header's length
    EXPECT_EQ(half.note, full.note);

    // Works on the stored 16-bit values, before the scale, so normalising cannot hide or create a
    // difference.
    auto loudest = [](const sg::Sample& s, int from, int to) {
        int m = 0;
        for (int i = from; i < to; ++i)
            m = juce::jmax(m, std::abs((int) s.data[(size_t) i]));
        return m;
    };
    EXPECT_GT(loudest(half, 2000, half.frames / 3), 10000);
    EXPECT_EQ(loudest(half, half.frames * 2 / 3, half.frames), 0);
    // The whole file is loud in the part where the cut one is silent, which shows that the silence
    // comes from the cut and not from the recording.
    EXPECT_GT(loudest(full, half.frames * 2 / 3, half.frames * 5 / 6), 10000);
}

TEST_F(UserLoaderTest, RestartAbandonsTheRunningLoadWithoutDelivering)
{
    const auto tone = loadtest::sine(440.0, 48000.0);
    const auto big = wav("big.wav", 2, 48000.0, 48000 * 60, tone); // about 3 M frames each
    const auto small = wav("small.wav", 1, 48000.0, 9600, tone);

    qzsg::UserLoader loader;
    auto d = watch(loader);
    startLoad(loader, entries({ big, big, big, big }));
    // The run has taken a file (progress is set as each is taken), so the restart stops a decode.
    ASSERT_TRUE(qztest::pumpUntil([&] { return loader.progress.load() > 0.0f; }, 10000));
    // Nothing may have been delivered yet; otherwise the restart would not be interrupting
    // anything.
    ASSERT_EQ(d->calls, 0);
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    // startLoad cancels first and waits for the old run to end, so the time measured includes
    // giving up the large files.
    startLoad(loader, entries({ small }));
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - t0, 1000.0); // given up between blocks
    EXPECT_TRUE(qztest::pumpUntil([&] { return d->calls > 0; }, 10000));
    // Runs what is still queued after the first delivery, so that a late result from the abandoned
    // run would be counted below.
    ASSERT_TRUE(qztest::runPosted());
    EXPECT_EQ(d->calls, 1);
    EXPECT_EQ(paths(d->loaded), paths(entries({ small })));
}

// A run that has finished and posted its result before a newer list was asked for: the result
// arrives after the newer run started and must not count as current; the newer one does.
TEST_F(UserLoaderTest, AResultPostedBeforeANewerLoadIsNotCurrent)
{
    const auto tone = loadtest::sine(440.0, 48000.0);
    const auto first = wav("first.wav", 1, 48000.0, 4800, tone), second = wav("second.wav", 1, 48000.0, 4800, tone);
    qzsg::UserLoader loader;
    std::vector<std::pair<juce::StringArray, bool>> deliveries; // the files delivered, and whether current
    // Each delivery is noted together with its answer from isCurrent at that moment, since a later
    // load would change the answer. Only a current run is marked as delivered.
    loader.onDone = [&](std::shared_ptr<sg::KeyMap>, juce::Array<UserFile> loaded, int run) {
        deliveries.push_back({ paths(loaded), loader.isCurrent(run) });
        if (loader.isCurrent(run))
            loader.markDelivered();
    };
    loader.load(entries({ first }));
    // The run ends and posts its result; the message loop is not run, so it waits in the queue.
    for (int waited = 0; loader.isThreadRunning() && waited < 10000; waited += 5)
        juce::Thread::sleep(5);
    ASSERT_FALSE(loader.isThreadRunning());
    loader.load(entries({ second }));
    ASSERT_TRUE(qztest::pumpUntil([&] { return deliveries.size() == 2; }, 10000));
    EXPECT_EQ(deliveries[0].first, paths(entries({ first })));
    // The first run's result still arrives, but a newer load has replaced it, so its number is no
    // longer current.
    EXPECT_FALSE(deliveries[0].second);
    EXPECT_EQ(deliveries[1].first, paths(entries({ second })));
    EXPECT_TRUE(deliveries[1].second);
    // The loader counts as idle once the current result has been marked as delivered.
    EXPECT_FALSE(loader.isBusy());
}

TEST_F(UserLoaderTest, DestroyedWhileLoadingDeliversNothing)
{
    const auto big = wav("big.wav", 2, 48000.0, 48000 * 60, loadtest::sine(440.0, 48000.0));
    auto d = std::make_shared<Delivery>();
    {
        // The inner scope destroys the loader in the middle of a decode, while the record lives on
        // outside it.
        qzsg::UserLoader loader;
        d = watch(loader);
        startLoad(loader, entries({ big, big }));
        ASSERT_TRUE(qztest::pumpUntil([&] { return loader.progress.load() > 0.0f; }, 10000));
        ASSERT_EQ(d->calls, 0);
    }
    // Gives anything the dead loader may have posted its chance to run; it must neither call
    // onDone nor touch the loader.
    ASSERT_TRUE(qztest::runPosted());
    EXPECT_EQ(d->calls, 0);
}

TEST_F(UserLoaderTest, WithoutACompletionTheRunStillEnds)
{
    const auto small = wav("small.wav", 1, 48000.0, 9600, loadtest::sine(440.0, 48000.0));
    qzsg::UserLoader loader;
    startLoad(loader, entries({ small }));
    // There is no onDone to count, so the end of the thread is what can be waited for.
    ASSERT_TRUE(qztest::pumpUntil([&] { return !loader.isThreadRunning(); }, 5000));
    ASSERT_TRUE(qztest::runPosted()); // the run's delivery, with no completion to call
    EXPECT_FLOAT_EQ(loader.progress.load(), 1.0f);
}
} // namespace

// Files decode on several threads at once; the result must be what loading each file on its
// own gives, in the list's order, with the unusable ones left out.
TEST_F(UserLoaderTest, ManyFilesLoadAsEachAloneInListOrder)
{
    juce::Array<UserFile> list;
    for (int k = 0; k < 14; ++k)
    {
        // Five files span an octave: file 0 is at 110 Hz and file 5 at 220 Hz. Rate, length, level
        // and channel count vary as well, so results mixed up between threads would not match.
        const double hz = 110.0 * std::pow(2.0, k / 5.0);
        // 40 frames is below the minimum of 64, so this file leaves a gap in the middle of the
        // list.
        const int frames = k == 6 ? 40 : 9000 + 700 * k; // the seventh is too short to use
        const auto f = wav("tone " + juce::String(k) + ".wav", 1 + k % 2, 44100.0 + 1000.0 * k, frames,
                           loadtest::sine(hz, 44100.0 + 1000.0 * k, 0.1f + 0.05f * (float) k));
        list.add({ f.getFullPathName(), -1 });
    }
    const auto together = loadAll(list);
    ASSERT_EQ(together.loaded.size(), 13);
    int at = 0;
    for (int k = 0; k < list.size(); ++k)
    {
        juce::Array<UserFile> one;
        one.add(list[k]);
        const auto alone = loadAll(one);
        // The file that is unusable alone must be missing from the joint load too, so the position
        // there does not move on.
        if (alone.loaded.isEmpty())
            continue;
        SCOPED_TRACE(list[k].path);
        ASSERT_LT(at, together.loaded.size());
        EXPECT_EQ(together.loaded[at].path, list[k].path);
        const auto& a = *alone.map->samples[0];
        const sg::Sample* s = nullptr;
        // The map is sorted by note and not by list position, so the sample is looked up by its
        // name, which is different for each file.
        for (const auto& x : together.map->samples)
            if (x->name == a.name)
                s = x.get();
        ASSERT_NE(s, nullptr);
        // Exact equality, also for the floating-point values below: decoding side by side may not
        // change a single bit.
        EXPECT_EQ(s->data, a.data);
        EXPECT_EQ(s->note, a.note);
        EXPECT_EQ(s->cents, a.cents);
        EXPECT_EQ(s->scale, a.scale);
        EXPECT_EQ(s->sampleRate, a.sampleRate);
        ++at;
    }
    // Confirms that 13 files were really compared, so the loop cannot pass by skipping them.
    EXPECT_EQ(at, 13);
}
