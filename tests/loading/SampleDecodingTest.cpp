/*
 * Checks the decoding layer below the loader: converting floats to 16 bits, opening files, and
 * decoding with a stop request. Opening and decoding are separate steps, with headerIsSane between
 * them, so a damaged header is turned away before decode works with its numbers. The tests write
 * their files into a temporary folder and remove it at the end.
 */
#include "AudioFiles.h"

#include "loading/SampleDecoding.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
namespace dec = qzsg::decoding;

TEST(SampleDecoding, FloatToInt16)
{
    struct Case { float v; int16_t want; };
    // Values are scaled by 32767, rounded and clamped, so full scale is symmetric and -32768 does
    // not appear. 0.5 gives 16383.5, which rounds away from zero to 16384. A NaN becomes silence,
    // and the infinities clamp like other values that are too loud.
    const Case cases[] = { { 0.0f, 0 },          { 1.0f, 32767 },      { -1.0f, -32767 },   { 2.0f, 32767 },
                           { -2.0f, -32767 },    { 0.5f, 16384 },      { -0.5f, -16384 },   { 1.0f / 32767.0f, 1 },
                           { 0.4f / 32767.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
                           { std::numeric_limits<float>::infinity(), 32767 },
                           { -std::numeric_limits<float>::infinity(), -32767 } };
    for (const auto& c : cases)
        EXPECT_EQ(dec::toInt16(c.v), c.want) << c.v;
}

// Random damage to the first bytes of real files: opening and decoding never crash or
// hang, and whatever decodes has exactly channels x frames values.
TEST(SampleDecoding, MutatedHeadersNeverBreakTheDecoder)
{
    // createTempFile only picks an unused name; the folder exists once createDirectory has run.
    const auto dir = juce::File::createTempFile("qz-mutate");
    ASSERT_TRUE(dir.createDirectory());
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const std::pair<const char*, juce::AudioFormat*> formats[] = {
        { "m.wav", &wav }, { "m.aiff", &aiff }, { "m.flac", &flac }, { "m.ogg", &ogg }, { "m.mp3", nullptr }
    };
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    // The fixed seed repeats the same sequence of damage, so a failing round can be reproduced.
    std::mt19937 rng(99);

    for (const auto& [name, format] : formats)
    {
        SCOPED_TRACE(name);
        // Builds with sanitizers leave out FLAC and MP3, the latter marked by its null format.
        if (loadtest::sanitizerBuild && (format == &flac || format == nullptr))
            continue;
        const auto original = dir.getChildFile(juce::String("orig-") + name);
        if (format != nullptr)
            ASSERT_TRUE(loadtest::writeAudio(original, *format, 2, 44100.0, 6000, loadtest::sine(440.0, 44100.0), 16,
                                             format == &ogg ? 3 : 0));
        else
            ASSERT_TRUE(loadtest::fixture("tone440-mono.mp3").copyFileTo(original));
        juce::MemoryBlock good;
        ASSERT_TRUE(original.loadFileAsData(good));
        const auto target = dir.getChildFile(name);

        for (int round = 0; round < 150; ++round)
        {
            // Each round starts from the intact bytes, so damage does not add up over the rounds.
            auto b = good;
            auto* d = static_cast<juce::uint8*>(b.getData());
            const size_t span = juce::jmin<size_t>(80, b.getSize());
            // One to four writes land within the first 80 bytes, or within the whole file if it is
            // shorter. The same place may be hit twice.
            for (int f = 1 + (int) (rng() % 4); --f >= 0;)
                d[rng() % span] = (juce::uint8) rng();
            target.replaceWithData(b.getData(), b.getSize());

            auto reader = dec::openReader(manager, target);
            // Refusing the file is a valid outcome, either at opening or by its header. Only a
            // reader that passes both has to decode.
            if (reader == nullptr || !dec::headerIsSane(*reader, 1, 48000 * 60))
                continue;
            const auto s = dec::decode(*reader, dec::OnFailedRead::keepSilence, nullptr);
            // With no stop request and failed reads kept as silence, a reader that got this far
            // must give a sample.
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->data.size(), (size_t) s->channels * (size_t) s->frames);
            EXPECT_TRUE(s->channels == 1 || s->channels == 2);
        }
    }
    dir.deleteRecursively();
}

TEST(SampleDecoding, OnlyRegularFilesOpen)
{
    const auto dir = juce::File::createTempFile("qz-regular");
    ASSERT_TRUE(dir.createDirectory());
    const auto f = dir.getChildFile("a.wav");
    ASSERT_TRUE(loadtest::writeWav(f, 1, 48000.0, 100, loadtest::constant(0.1f)));
    // The folder and /dev/null both exist, so this asks for more than existence: it must be an
    // ordinary file.
    EXPECT_TRUE(dec::isRegularFile(f));
    EXPECT_FALSE(dec::isRegularFile(dir));
    EXPECT_FALSE(dec::isRegularFile(juce::File("/dev/null")));
    EXPECT_FALSE(dec::isRegularFile(dir.getChildFile("none.wav")));
    dir.deleteRecursively();
}

TEST(SampleDecoding, StopBetweenBlocks)
{
    const auto dir = juce::File::createTempFile("qz-stop");
    ASSERT_TRUE(dir.createDirectory());
    const auto f = dir.getChildFile("long.wav");
    // The four seconds must span at least three blocks. With a shorter file decoding would finish
    // before the third question, and the stop would not be tested.
    ASSERT_TRUE(loadtest::writeWav(f, 1, 48000.0, 48000 * 4, loadtest::constant(0.1f)));
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    auto reader = dec::openReader(manager, f);
    ASSERT_NE(reader, nullptr);
    int asked = 0;
    EXPECT_EQ(dec::decode(*reader, dec::OnFailedRead::keepSilence, [&] { return ++asked > 2; }), nullptr);
    EXPECT_EQ(asked, 3); // asked once before each block, stopped before the third
    dir.deleteRecursively();
}
} // namespace
