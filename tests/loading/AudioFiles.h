#pragma once
// Test audio files written with the framework's own writers, and byte-level damage to them.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <memory>

namespace loadtest
{
// The framework's FLAC reader left-shifts negative values (undefined behaviour that wraps
// in practice) on every file, and its MP3 decoder indexes one past its 576 values on damaged
// files; the sanitizer build stops on both, so there those readers are left out.
#if QZ_SANITIZED
constexpr bool sanitizerBuild = true;
#else
constexpr bool sanitizerBuild = false;
#endif

// Level of channel c at frame i.
using Shape = std::function<float(int c, int i)>;

inline Shape sine(double hz, double rate, float level = 0.5f)
{
    return [=](int, int i) { return level * (float) std::sin(6.283185307179586 * hz * i / rate); };
}

inline Shape constant(float level)
{
    return [=](int, int) { return level; };
}

inline bool writeAudio(const juce::File& file, juce::AudioFormat& format, int channels, double rate, int frames,
                       const Shape& shape, int bits = 16, int quality = 0)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(out.get(), rate, (unsigned) channels, bits, {}, quality));
    if (writer == nullptr)
        return false;
    out.release(); // the writer owns the stream now

    juce::AudioBuffer<float> block(channels, 4096);
    for (int pos = 0; pos < frames; pos += 4096)
    {
        const int n = juce::jmin(4096, frames - pos);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample(c, i, shape(c, pos + i));
        if (!writer->writeFromAudioSampleBuffer(block, 0, n))
            return false;
    }
    return true;
}

inline bool writeWav(const juce::File& file, int channels, double rate, int frames, const Shape& shape, int bits = 16)
{
    juce::WavAudioFormat wav;
    return writeAudio(file, wav, channels, rate, frames, shape, bits);
}

// Byte offset of a RIFF chunk's four-letter id, or -1.
inline int findChunk(const juce::MemoryBlock& bytes, const char* id)
{
    const auto* d = static_cast<const char*>(bytes.getData());
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp(d + i, id, 4) == 0)
            return (int) i;
    return -1;
}

inline void pokeLE(juce::MemoryBlock& bytes, int offset, juce::uint32 value, int size)
{
    auto* d = static_cast<juce::uint8*>(bytes.getData());
    for (int b = 0; b < size; ++b)
        d[offset + b] = (juce::uint8) (value >> (8 * b));
}

// Rewrites fields of a WAV file's header: channels, rate, data size (negative = leave as is).
inline void damageWav(const juce::File& file, long long channels, long long rate, long long dataBytes)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const int fmt = findChunk(bytes, "fmt ");
    const int data = findChunk(bytes, "data");
    if (channels >= 0)
        pokeLE(bytes, fmt + 10, (juce::uint32) channels, 2);
    if (rate >= 0)
        pokeLE(bytes, fmt + 12, (juce::uint32) rate, 4);
    if (dataBytes >= 0)
        pokeLE(bytes, data + 4, (juce::uint32) dataBytes, 4);
    file.replaceWithData(bytes.getData(), bytes.getSize());
}

// Rewrites the sample size of an AIFF file's COMM chunk (big-endian).
inline void damageAiffBits(const juce::File& file, int bits)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const int comm = findChunk(bytes, "COMM");
    auto* d = static_cast<juce::uint8*>(bytes.getData());
    d[comm + 14] = (juce::uint8) (bits >> 8);
    d[comm + 15] = (juce::uint8) bits;
    file.replaceWithData(bytes.getData(), bytes.getSize());
}

inline void truncateTo(const juce::File& file, juce::int64 size)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    bytes.setSize((size_t) juce::jmin<juce::int64>(size, (juce::int64) bytes.getSize()));
    file.replaceWithData(bytes.getData(), bytes.getSize());
}

inline juce::File fixture(const char* name)
{
    return juce::File(QZ_FIXTURES_DIR).getChildFile("loading").getChildFile(name);
}
} // namespace loadtest
