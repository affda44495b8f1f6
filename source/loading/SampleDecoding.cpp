/*
 * Vets a sample file in stages, then turns its audio into interleaved 16-bit frames. openReader
 * turns away whatever is not a regular file, headerIsSane judges the figures the reader reports,
 * and decode sizes its buffer from those same figures without checking them again, so the order
 * matters. keptChannels serves both the size check and the decoding, which keeps their value
 * counts equal.
 */
#include "loading/SampleDecoding.h"

#include <sys/stat.h>

#include <cmath>

namespace qzsg::decoding
{
bool isRegularFile(const juce::File& file)
{
    // stat follows symbolic links, so a link to a regular file passes.
    struct stat info {};
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<juce::AudioFormatReader> openReader(juce::AudioFormatManager& formats, const juce::File& file)
{
    if (!isRegularFile(file))
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
}

int keptChannels(const juce::AudioFormatReader& reader)
{
    return reader.numChannels == 0 ? 1 : (int) juce::jmin(reader.numChannels, 2u);
}

bool rateIsSane(double sampleRate) noexcept { return sampleRate >= minRate && sampleRate <= maxRate; }

bool headerIsSane(const juce::AudioFormatReader& reader, juce::int64 minFrames, juce::int64 maxFrames)
{
    if (!rateIsSane(reader.sampleRate))
        return false;
    if (reader.numChannels < 1 || reader.numChannels > (unsigned) maxFileChannels)
        return false;
    if (reader.bitsPerSample < 1 || reader.bitsPerSample > maxBitsPerSample)
        return false;
    const juce::int64 frames = reader.lengthInSamples;
    if (frames < minFrames || frames > maxFrames)
        return false;
    // Counts kept channels, not the file's: in stereo 268435455 frames make 536870910 values and
    // pass, one more frame fails. The cap also keeps the length within decode's int.
    return frames * (juce::int64) keptChannels(reader) <= maxValues;
}

int16_t toInt16(float v) noexcept
{
    // NaN fails both limit comparisons below and would reach the integer cast, which is undefined
    // for it.
    if (std::isnan(v))
        return 0;
    const float scaled = std::round(v * 32767.0f);
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32767.0f)
        return -32767;
    return (int16_t) scaled;
}

namespace
{
void storeBlock(const juce::AudioBuffer<float>& block, int n, int pos, sg::Sample& sample)
{
    const int channels = sample.channels;
    for (int c = 0; c < channels; ++c)
    {
        const float* src = block.getReadPointer(c);
        // Channels are interleaved: in stereo, frame 3 of the second channel lands at 3 * 2 + 1 =
        // 7.
        int16_t* dst = sample.data.data() + (size_t) pos * (size_t) channels + (size_t) c;
        for (int i = 0; i < n; ++i, dst += channels)
            *dst = toInt16(src[i]);
    }
}
} // namespace

sg::SamplePtr decode(juce::AudioFormatReader& reader, OnFailedRead onFailedRead, const std::function<bool()>& shouldStop)
{
    auto sample = std::make_shared<sg::Sample>();
    sample->channels = keptChannels(reader);
    sample->frames = (int) reader.lengthInSamples;
    sample->sampleRate = reader.sampleRate;
    const int channels = sample->channels;
    sample->data.resize((size_t) sample->frames * (size_t) channels);

    juce::AudioBuffer<float> block(channels, blockFrames);
    for (int pos = 0; pos < sample->frames; pos += blockFrames)
    {
        if (shouldStop && shouldStop())
            return nullptr;
        const int n = juce::jmin(blockFrames, sample->frames - pos);
        // Cleared first, so a reader that fills less than asked can never leave the
        // previous block's audio behind.
        block.clear();
        const bool ok = reader.read(block.getArrayOfWritePointers(), channels, pos, n);
        if (!ok && onFailedRead == OnFailedRead::drop)
            return nullptr;
        // A failed read leaves zeros where it wrote nothing (the buffer was cleared).
        storeBlock(block, n, pos, *sample);
        // resize already zeroed the remaining frames, so stopping here leaves silence up to the
        // full length.
        if (!ok)
            break;
    }
    return sample;
}
} // namespace qzsg::decoding
