/*
 * Covers the steps that turn a decoded file into a playable sample: fitting its points to the real
 * length, blending the loop, working out the scale and naming the map. The first tests call each
 * step on samples made in memory, where the expected values can be worked out by hand.
 * DecodeJobTest then runs decodeJob on real audio files to show that the steps are joined in the
 * right order and that a failed read gives no sample.
 */
#include "AudioFiles.h"

#include "loading/LibrarySamples.h"

#include <gtest/gtest.h>

namespace
{
namespace ls = qzsg::librarySamples;

// The points as the index gives them, followed by what repairPoints must leave; -1 stands for
// none.
struct RepairCase
{
    const char* what;
    int frames, loopStart, loopEnd, noteOff, startOffset;
    int wantStart, wantEnd, wantNoteOff, wantOffset;
};

TEST(LibrarySamples, RepairFitsPointsToTheFile)
{
    // A loop has to be longer than 64 frames, so 1064 - 1000 is refused and 1065 - 1000 is kept. A
    // refused loop loses both points together. A loop end past the file moves to the last frame,
    // 49999, while a release point may equal the length, 50000. A start offset beyond the end
    // falls back to 0 instead of being clamped, which would leave nothing to play.
    const RepairCase cases[] = {
        { "loop of 50 frames", 50000, 1000, 1050, -1, 0, -1, -1, -1, 0 },
        { "loop of 64 frames", 50000, 1000, 1064, -1, 0, -1, -1, -1, 0 },
        { "loop of 65 frames", 50000, 1000, 1065, -1, 0, 1000, 1065, -1, 0 },
        { "loop end past the file", 50000, 1000, 100000, -1, 0, 1000, 49999, -1, 0 },
        { "no loop stays none", 50000, -1, -1, -1, 0, -1, -1, -1, 0 },
        { "negative start", 50000, -5, 20000, -1, 0, -1, -1, -1, 0 },
        { "extreme end", 50000, 0, std::numeric_limits<int>::min(), -1, 0, -1, -1, -1, 0 },
        { "release past the file", 50000, -1, -1, 60000, 0, -1, -1, 50000, 0 },
        { "start offset past the file", 100, -1, -1, -1, 192, -1, -1, -1, 0 },
        { "start offset kept", 50000, -1, -1, -1, 192, -1, -1, -1, 192 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        sg::Sample s;
        s.frames = c.frames;
        s.loopStart = c.loopStart;
        s.loopEnd = c.loopEnd;
        s.noteOff = c.noteOff;
        s.startOffset = c.startOffset;
        ls::repairPoints(s);
        EXPECT_EQ(s.loopStart, c.wantStart);
        EXPECT_EQ(s.loopEnd, c.wantEnd);
        EXPECT_EQ(s.noteOff, c.wantNoteOff);
        EXPECT_EQ(s.startOffset, c.wantOffset);
    }
}

// Gives neighbouring frames and the two channels different values, so a read from the wrong place
// shows up. Frame 1 of channel 1 is 13 + 5000 - 30000 = -24987, and the modulo keeps each value
// between -30000 and 29999, inside 16 bits.
sg::Sample ramp(int frames, int channels, double rate)
{
    sg::Sample s;
    s.frames = frames;
    s.channels = channels;
    s.sampleRate = rate;
    s.data.resize((size_t) (frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.data[(size_t) (i * channels + c)] = (int16_t) ((i * 13 + c * 5000) % 60000 - 30000);
    return s;
}

TEST(LibrarySamples, LoopCrossfadeBlendsTheLeadInIntoTheTail)
{
    auto s = ramp(20000, 2, 48000.0);
    s.loopStart = 1000;
    s.loopEnd = 11000;
    // The fade is written in place, so the expected values need a copy from before.
    const auto before = s.data;
    ls::bakeLoopCrossfade(s);
    ASSERT_EQ(s.xfade, 1000); // min(50 ms = 2400, loopStart, half the loop)

    for (int l : { 0, 1, 250, 500, 999 })
        for (int c = 0; c < 2; ++c)
        {
            // The last 1000 frames of the loop fade into the 1000 frames before its start. At l =
            // 0 the tail is untouched; near the end it is almost the lead-in, which runs straight
            // on into frame 1000 when the loop jumps back. Square root weights keep the power
            // even: halfway both are about 0.707.
            const double t = l / 1000.0;
            const double tail = before[(size_t) ((11000 - 1000 + l) * 2 + c)];
            const double lead = before[(size_t) ((1000 - 1000 + l) * 2 + c)];
            const double want = std::sqrt(1.0 - t) * tail + std::sqrt(t) * lead;
            // The two weights can add up to 1.41, so loud material may pass the 16-bit range and
            // has to be limited before the cast.
            EXPECT_EQ(s.data[(size_t) ((10000 + l) * 2 + c)], (int16_t) juce::jlimit(-32767.0, 32767.0, want)) << l;
        }
    // Outside the fade nothing moved.
    for (int i = 0; i < 10000 * 2; ++i)
        ASSERT_EQ(s.data[(size_t) i], before[(size_t) i]);
    // Frames from loopEnd on play only after the loop has been left and must keep their original
    // values.
    for (int i = 11000 * 2; i < 20000 * 2; ++i)
        ASSERT_EQ(s.data[(size_t) i], before[(size_t) i]);
}

TEST(LibrarySamples, ShortLeadInMeansNoCrossfade)
{
    struct Case { int loopStart, loopEnd, want; };
    // A fade under 16 frames is not made: lead-ins of 10 and 15 frames give 0, and 16 is the first
    // that counts. With 3000 to 3100 the limit is half the loop, 50 frames.
    const Case cases[] = { { 10, 200, 0 }, { 15, 200, 0 }, { 16, 200, 16 }, { 3000, 3100, 50 }, { -1, -1, 0 } };
    for (const auto& c : cases)
    {
        auto s = ramp(5000, 1, 48000.0);
        s.loopStart = c.loopStart;
        s.loopEnd = c.loopEnd;
        const auto before = s.data;
        ls::bakeLoopCrossfade(s);
        EXPECT_EQ(s.xfade, c.want) << c.loopStart;
        if (c.want == 0)
        {
            EXPECT_EQ(s.data, before);
        }
    }
}

TEST(LibrarySamples, LevelCorrection)
{
    // The factor 2.5118864 equals 10^(8/20), a lift of 8 dB, and dividing by 32767 brings 16-bit
    // values to floating point.
    const float boost = 2.5118864f / 32767.0f;
    EXPECT_FLOAT_EQ(ls::scaleFor(0.0f), boost);
    EXPECT_FLOAT_EQ(ls::scaleFor(-3.0f), boost * std::pow(10.0f, -3.0f / 20.0f));
    EXPECT_FLOAT_EQ(ls::scaleFor(-99.9f), boost * std::pow(10.0f, -99.9f / 20.0f));
    // From -100 dB down the result is exactly zero, not just very small, hence the exact
    // comparison; -99.9 still follows the formula.
    EXPECT_EQ(ls::scaleFor(-100.0f), 0.0f);
    EXPECT_EQ(ls::scaleFor(-150.0f), 0.0f);
}

TEST(LibrarySamples, MapNamesWithNotesAndLayers)
{
    struct Case { const char* label; int note, layers, rank; const char* name; };
    // The octave is note / 12 - 1, so 60 is DO4 and 5 is FA-1, and the remainder picks the name:
    // 37 leaves 1, DO#. The layer suffix appears only with more than one layer and counts from 1,
    // so rank 1 reads "din. 2".
    const Case cases[] = { { "Piano", 60, 3, 0, "Piano DO4 - din. 1" },
                           { "Moog", 37, 1, 0, "Moog DO#2" },
                           { "E7 Amber", 57, 1, 0, "E7 Amber LA3" },
                           { "Moog Sub", 5, 2, 1, "Moog Sub FA-1 - din. 2" } };
    for (const auto& c : cases)
    {
        sg::KeyMap map;
        auto s = std::make_shared<sg::Sample>();
        s->note = c.note;
        s->layers = c.layers;
        s->rank = c.rank;
        // The map shares ownership with s, so the name set through the map can be read from s
        // afterwards.
        map.samples.push_back(s);
        ls::nameMap(map, c.label);
        EXPECT_EQ(s->name, c.name);
        EXPECT_EQ(s->index, 0);
    }
}

TEST(LibrarySamples, Summary)
{
    // One byte short of 301 MB still prints 300: megabytes are 1048576 bytes and are rounded down.
    EXPECT_EQ(ls::summary(88, 12, 14, 300LL * 1048576 + 1048575),
              "88 note di pianoforte, 12 effetti, 14 patch E7, Moog Sub 37 - 300 MB");
}

TEST(LibrarySamples, DecodePoolSize)
{
    struct Case { int hardware, extra; };
    // Two hardware threads are left out of the count and the result stays between 0 and 7: 8 gives
    // 6, 9 gives 7, and 16 also stops at 7.
    const Case cases[] = { { 1, 0 }, { 2, 0 }, { 3, 1 }, { 8, 6 }, { 9, 7 }, { 16, 7 } };
    for (const auto& c : cases)
        EXPECT_EQ(qzsg::LibraryHolder::extraDecodeThreads(c.hardware), c.extra) << c.hardware;
}

class DecodeJobTest : public ::testing::Test
{
protected:
    juce::File dir = juce::File::createTempFile("qz-libjob");
    juce::AudioFormatManager formats;
    void SetUp() override
    {
        ASSERT_TRUE(dir.createDirectory());
        // Without registered formats the manager has no reader for any file, and each decode would
        // fail.
        formats.registerBasicFormats();
    }
    void TearDown() override { dir.deleteRecursively(); }
};

TEST_F(DecodeJobTest, JobFieldsAndRepairsReachTheSample)
{
    const auto f = dir.getChildFile("a.wav");
    ASSERT_TRUE(loadtest::writeWav(f, 2, 48000.0, 50000, loadtest::sine(220.0, 48000.0)));
    // The loop end and the release point lie past the 50000 frames on purpose, so the repairs can
    // be seen in the finished sample.
    qzsg::LibraryHolder::Job job;
    job.path = f.getFullPathName();
    job.gainDb = -6.0f;
    job.note = 57;
    job.cents = 3.5f;
    job.velLo = 20;
    job.velHi = 80;
    job.rank = 1;
    job.layers = 2;
    job.loopStart = 10000;
    job.loopEnd = 100000;
    job.noteOff = 60000;
    job.startOffset = 192;
    const auto s = ls::decodeJob(job, formats, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->channels, 2);
    EXPECT_EQ(s->frames, 50000);
    EXPECT_FLOAT_EQ(s->scale, ls::scaleFor(-6.0f));
    EXPECT_EQ(s->note, 57);
    EXPECT_FLOAT_EQ(s->cents, 3.5f);
    EXPECT_EQ(s->velLo, 20);
    EXPECT_EQ(s->velHi, 80);
    EXPECT_EQ(s->rank, 1);
    EXPECT_EQ(s->layers, 2);
    EXPECT_EQ(s->loopStart, 10000);
    EXPECT_EQ(s->loopEnd, 49999);
    EXPECT_EQ(s->noteOff, 50000);
    // The repair has to come before the fade, which writes just ahead of loopEnd and would
    // otherwise land outside the data. The length is the smallest of 2400, 10000 and half of
    // 39999.
    EXPECT_EQ(s->xfade, 2400);
    EXPECT_EQ(s->startOffset, 192);
}

TEST_F(DecodeJobTest, FailedReadsDropTheSample)
{
    // A variable-rate MP3 cut in half announces more frames than it holds.
    const auto cut = dir.getChildFile("cut.mp3");
    // Works on a copy, because truncating the fixture itself would break each later use of it.
    ASSERT_TRUE(loadtest::fixture("tone330-vbr.mp3").copyFileTo(cut));
    loadtest::truncateTo(cut, cut.getSize() / 2);
    qzsg::LibraryHolder::Job job;
    job.path = cut.getFullPathName();
    EXPECT_EQ(ls::decodeJob(job, formats, nullptr), nullptr);

    // The whole file decodes, so the null above comes from the cut and not from a missing MP3
    // reader.
    job.path = loadtest::fixture("tone330-vbr.mp3").getFullPathName();
    EXPECT_NE(ls::decodeJob(job, formats, nullptr), nullptr);
    // A folder and a missing file end like a broken one, with a null result.
    job.path = dir.getFullPathName();
    EXPECT_EQ(ls::decodeJob(job, formats, nullptr), nullptr);
    job.path = dir.getChildFile("missing.wav").getFullPathName();
    EXPECT_EQ(ls::decodeJob(job, formats, nullptr), nullptr);
}
} // namespace
