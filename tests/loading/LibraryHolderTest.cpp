/*
 * The tests here run the loader thread of LibraryHolder from start to finish inside a temporary
 * home folder. Each test that loads something writes WAV files and a libreria.json there, starts
 * the thread, waits for it to exit and only then reads the holder's results. A run with no usable
 * cache builds the library from the files and writes the cache; a later holder in the same home
 * reads that cache back. Since the folders follow from the HOME variable, it must be set before a
 * holder looks for them.
 */
#include "AudioFiles.h"

#include "loading/LibraryCache.h"
#include "loading/LibraryHolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A home folder of its own, so the library and cache folders are the test's.
class LibraryHolderTest : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name, so nothing exists on disk until SetUp makes the
    // folder.
    juce::File home = juce::File::createTempFile("qz-home");
    // HOME belongs to the whole process, so the old value is kept here and put back in TearDown;
    // otherwise later tests would look inside a deleted folder.
    juce::String oldHome;
    juce::File lib;

    void SetUp() override
    {
        ASSERT_TRUE(home.createDirectory());
        oldHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        // This path must stay equal to the last entry of folderCandidates, or the loader would not
        // find the files the tests write.
        lib = home.getChildFile("Desktop/PROGETTI QZ/QZ-Sorvel/Libreria");
        ASSERT_TRUE(lib.createDirectory());
    }

    void TearDown() override
    {
        ::setenv("HOME", oldHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    // Writes one 48 kHz sine into the library folder. The level matters only where a test checks
    // the peak; a failed ASSERT in here ends this helper, not the test that called it.
    void tone(const char* name, int channels, int frames, float level = 0.5f)
    {
        ASSERT_TRUE(loadtest::writeWav(lib.getChildFile(name), channels, 48000.0, frames,
                                       loadtest::sine(261.6, 48000.0, level)));
    }

    // A small library with the odd cases built in: piano notes out of order, two layers on note
    // 60, an entry whose file does not exist, one effect file used twice, a loop on amber and a
    // gain low enough to mute the sub.
    void writeLibrary()
    {
        tone("p60a.wav", 2, 24000);
        tone("p60b.wav", 2, 24000, 0.9f);
        tone("p48.wav", 1, 12000);
        tone("fx.wav", 1, 6000);
        tone("amber.wav", 1, 48000);
        tone("lyra.wav", 1, 6000);
        tone("w3.wav", 1, 6000);
        tone("sub.wav", 1, 6000);
        lib.getChildFile("libreria.json").replaceWithText(R"({
            "gain": { "e7:lyra": -3, "moog:sub": -100 },
            "piano": [ { "file": "p60a.wav", "note": 60, "rank": 0, "layers": 2 },
                       { "file": "p48.wav", "note": 48 },
                       { "file": "p60b.wav", "note": 60, "rank": 1, "layers": 2 },
                       { "file": "missing.wav", "note": 50 } ],
            "pianofx": [ { "file": "fx.wav" }, { "file": "fx.wav", "note": 30 } ],
            "e7": { "amber": { "takes": [ { "file": "amber.wav", "note": 57, "loopStart": 1000, "loopEnd": 11000 } ] },
                    "lyra": { "takes": [ { "file": "lyra.wav" } ] } },
            "moog": { "osc1_w3": [ { "file": "w3.wav", "note": 37 } ], "sub": [ { "file": "sub.wav", "note": 36 } ] }
        })");
    }

    // The wait joins the thread, so its plain fields can be read afterwards without a race. A
    // loader that hangs fails after 30 seconds.
    static void runToEnd(qzsg::LibraryHolder& h)
    {
        ASSERT_TRUE(h.startThread());
        ASSERT_TRUE(h.waitForThreadToExit(30000));
    }
};

TEST_F(LibraryHolderTest, TheProgramsHolderIsReadyAndEmpty)
{
    qzsg::LibraryHolder h;
    EXPECT_TRUE(h.ready);
    EXPECT_TRUE(h.done);
    EXPECT_TRUE(h.library.loaded);
    EXPECT_FALSE(h.failed);
    EXPECT_EQ(h.getStatus(), "Suoni dagli strumenti A e B di QZ-Dorna");
    EXPECT_TRUE(h.library.piano.samples.empty());
    EXPECT_TRUE(h.library.e7.empty());
    EXPECT_EQ(h.getThreadName(), "QZ-Sorvel libreria");

    // Passing false gives a holder that is not ready until its thread has run, which is what all
    // the loading tests below use.
    qzsg::LibraryHolder waiting(false);
    EXPECT_FALSE(waiting.ready);
    EXPECT_EQ(waiting.getStatus(), "Carico la libreria...");
}

TEST_F(LibraryHolderTest, FolderCandidatesInOrder)
{
    const auto c = qzsg::LibraryHolder::folderCandidates();
    ASSERT_EQ(c.size(), 3);
    // Only the ending is compared here, while the other two candidates must lie exactly under the
    // test's HOME.
    EXPECT_TRUE(c[0].getFullPathName().endsWith("Application Support/Tarvenix/QZ-Sorvel/Libreria"));
    EXPECT_EQ(c[1], home.getChildFile(".config/Application Support/Tarvenix/QZ-Sorvel/Libreria"));
    EXPECT_EQ(c[2], lib);
    EXPECT_EQ(qzsg::LibraryHolder::cacheFile(), home.getChildFile(".config/Caches/QZ-Sorvel/libreria.qzcache"));
}

TEST_F(LibraryHolderTest, BuildsTheLibraryThenReadsItFromTheCache)
{
    writeLibrary();
    qzsg::LibraryHolder first(false);
    runToEnd(first);
    ASSERT_TRUE(first.done);
    EXPECT_TRUE(first.ready);
    EXPECT_FALSE(first.fromCache);
    EXPECT_FLOAT_EQ(first.progress.load(), 1.0f);
    EXPECT_EQ(first.folder, lib.getFullPathName());

    const auto& L = first.library;
    // Four piano entries go in and missing.wav drops out without failing the load. The rest are
    // sorted by note and then by rank: 48, 60 rank 0, 60 rank 1.
    ASSERT_EQ(L.piano.samples.size(), 3u);
    EXPECT_EQ(L.piano.samples[0]->name, "Piano DO3");
    EXPECT_EQ(L.piano.samples[1]->name, "Piano DO4 - din. 1");
    EXPECT_EQ(L.piano.samples[2]->name, "Piano DO4 - din. 2");
    EXPECT_EQ(L.piano.samples[1]->startOffset, 192);
    ASSERT_EQ(L.fx.size(), 2u);
    // Both entries name fx.wav and still become two samples. The index counts from 0 and the shown
    // name from 1, so index 1 reads "Effetto 2".
    EXPECT_EQ(L.fx[1]->name, "Effetto 2");
    EXPECT_EQ(L.fx[1]->index, 1);
    // All 14 patch slots exist even though the index fills just two. A patch sits at its fixed
    // slot: amber at 0, lyra at 2.
    ASSERT_EQ(L.e7.size(), 14u);
    EXPECT_EQ(L.e7[0].name, "E7 Amber");
    ASSERT_EQ(L.e7[0].samples.size(), 1u);
    EXPECT_EQ(L.e7[0].samples[0]->name, "E7 Amber LA3");
    // The fade is the smallest of 50 ms (2400 frames), the lead-in before the loop (1000) and half
    // the loop (5000).
    EXPECT_EQ(L.e7[0].samples[0]->xfade, 1000);
    ASSERT_EQ(L.e7[2].samples.size(), 1u);
    // Dividing the two scales cancels the boost they share and leaves the -3 dB of lyra alone,
    // about 0.708.
    EXPECT_NEAR(L.e7[2].samples[0]->scale / L.e7[0].samples[0]->scale, std::pow(10.0f, -3.0f / 20.0f), 1e-5f);
    ASSERT_EQ(L.moog.size(), 9u);
    EXPECT_EQ(L.moog[3].name, "osc1_w3");
    EXPECT_EQ(L.moog[3].samples[0]->name, "Moog DO#2");
    ASSERT_EQ(L.sub.samples.size(), 1u);
    EXPECT_EQ(L.sub.samples[0]->scale, 0.0f); // -100 dB is silence
    EXPECT_EQ(L.sub.samples[0]->peak, 0.0f);
    const auto& p = *L.piano.samples[2];
    // The peak is measured after the boost, so it may pass 1: 0.9 * 2.51 is about 2.26.
    EXPECT_NEAR(p.peak, 0.9f * 2.5118864f, 0.01f);

    // Two bytes for each 16-bit value: 96000 for the stereo pair, 12000 for p48, 12000 for the
    // effect held twice, 48000 for amber and 18000 for the last three make 186000 values, or
    // 372000 bytes. That is below one megabyte, hence "0 MB" in the status.
    const juce::int64 bytes = 2 * (2 * 24000 * 2 + 12000 + 6000 * 2 + 48000 + 6000 * 3);
    EXPECT_EQ(first.totalBytes, bytes);
    EXPECT_EQ(first.getStatus(), "3 note di pianoforte, 2 effetti, 14 patch E7, Moog Sub 37 - 0 MB");
    ASSERT_TRUE(qzsg::LibraryHolder::cacheFile().existsAsFile());

    // A changed sample file without a changed index is not noticed: the cache holds.
    lib.getChildFile("p48.wav").deleteFile();
    qzsg::LibraryHolder second(false);
    runToEnd(second);
    ASSERT_TRUE(second.done);
    EXPECT_TRUE(second.fromCache);
    const auto& C = second.library;
    ASSERT_EQ(C.piano.samples.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(C.piano.samples[k]->name, L.piano.samples[k]->name);
        // L refers into first, which therefore has to stay alive until these comparisons are done.
        EXPECT_EQ(C.piano.samples[k]->data, L.piano.samples[k]->data);
        EXPECT_EQ(C.piano.samples[k]->peak, L.piano.samples[k]->peak);
    }
    // Amber has a baked crossfade, so equal data shows that the cache holds the finished samples
    // and that the fade is not applied a second time.
    EXPECT_EQ(C.e7[0].samples[0]->data, L.e7[0].samples[0]->data);
    EXPECT_EQ(C.fx[1]->name, "Effetto 2");
    EXPECT_EQ(second.totalBytes, first.totalBytes);
    EXPECT_EQ(second.getStatus(), first.getStatus());

    // Touching the index changes the key: rebuilt from the files (now without p48).
    ASSERT_TRUE(lib.getChildFile("libreria.json").setLastModificationTime(juce::Time::getCurrentTime() + juce::RelativeTime::seconds(5)));
    qzsg::LibraryHolder third(false);
    runToEnd(third);
    EXPECT_FALSE(third.fromCache);
    EXPECT_EQ(third.library.piano.samples.size(), 2u);
}

TEST_F(LibraryHolderTest, DamagedCacheIsRebuilt)
{
    writeLibrary();
    {
        // The inner scope destroys the first holder before its cache file is cut.
        qzsg::LibraryHolder first(false);
        runToEnd(first);
    }
    const auto cache = qzsg::LibraryHolder::cacheFile();
    // Cutting the end leaves the start of the cache as it was, so the damage has to be noticed
    // from what is missing at the tail.
    loadtest::truncateTo(cache, cache.getSize() - 100);
    qzsg::LibraryHolder again(false);
    runToEnd(again);
    ASSERT_TRUE(again.done);
    EXPECT_FALSE(again.fromCache);
    EXPECT_EQ(again.library.piano.samples.size(), 3u);

    // A third run reads from the cache, which shows that the rebuild also replaced the damaged
    // file.
    qzsg::LibraryHolder fromRebuilt(false);
    runToEnd(fromRebuilt);
    EXPECT_TRUE(fromRebuilt.fromCache);
}

TEST_F(LibraryHolderTest, FailuresSayWhy)
{
    {
        lib.deleteRecursively();
        qzsg::LibraryHolder h(false);
        runToEnd(h);
        EXPECT_TRUE(h.failed);
        EXPECT_FALSE(h.done);
        EXPECT_EQ(h.getStatus(), "Libreria non trovata: reinstalla QZ-Sorvel");
    }
    // An empty file, an array at the top level and an object cut short all end in the same
    // message.
    for (const char* text : { "", "[ {} ]", "{ \"piano\": " })
    {
        // The block above deleted the folder; on later passes it already exists and the call
        // simply succeeds.
        ASSERT_TRUE(lib.createDirectory());
        lib.getChildFile("libreria.json").replaceWithText(text);
        // The empty case needs a file that is present but has no content, since a missing one
        // would test something else. create() leaves an existing file alone.
        if (juce::String(text).isEmpty())
            lib.getChildFile("libreria.json").create();
        qzsg::LibraryHolder h(false);
        runToEnd(h);
        EXPECT_TRUE(h.failed) << text;
        EXPECT_FALSE(h.ready);
        EXPECT_EQ(h.getStatus(), "libreria.json illeggibile");
    }
}

TEST_F(LibraryHolderTest, StoppedWhileLoadingPublishesNothing)
{
    writeLibrary();
    // Forty stereo files of ten seconds decode to about 77 MB, enough work for the stop to arrive
    // while loading is still going on.
    for (int i = 0; i < 40; ++i)
        tone(("big" + juce::String(i) + ".wav").toRawUTF8(), 2, 48000 * 10);
    juce::String entries;
    for (int i = 0; i < 40; ++i)
        entries << (i ? "," : "") << "{ \"file\": \"big" << i << ".wav\" }";
    // This replaces the index from writeLibrary, so only the big files are loaded.
    lib.getChildFile("libreria.json").replaceWithText("{ \"piano\": [" + entries + "] }");
    {
        qzsg::LibraryHolder h(false);
        ASSERT_TRUE(h.startThread());
        juce::Thread::sleep(30);
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        h.signalThreadShouldExit();
        ASSERT_TRUE(h.waitForThreadToExit(5000));
        // The thread has to look at its exit flag often enough to leave within two seconds, not
        // just once the whole list is done.
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - t0, 2000.0);
        EXPECT_FALSE(h.ready);
        EXPECT_FALSE(h.done);
    }
    // A stopped run must not leave a cache, or the next start could take a partial library for a
    // full one.
    EXPECT_FALSE(qzsg::LibraryHolder::cacheFile().existsAsFile());
}
} // namespace
