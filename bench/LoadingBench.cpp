// Sample loading: a hundred two-second stereo files through the user loader, and the
// pitch detection that each unnamed file costs.
#include "BenchUtil.h"

#include "loading/PitchDetection.h"
#include "loading/UserLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
constexpr int fileCount = 100;
constexpr double rate = 48000.0;
constexpr int frames = 96000; // two seconds

// Files named without a note, so each one is also listened to.
juce::Array<qzsg::UserFile> makeFiles(juce::AudioFormat& format, const juce::String& extension)
{
    static juce::TemporaryFile folder("qz-loading-bench");
    const auto dir = folder.getFile().getChildFile(extension);
    dir.createDirectory();
    juce::Array<qzsg::UserFile> list;
    juce::AudioBuffer<float> buffer(2, frames);
    for (int f = 0; f < fileCount; ++f)
    {
        const double hz = 110.0 * std::pow(2.0, f / 24.0);
        for (int i = 0; i < frames; ++i)
        {
            const float v = 0.4f * (float) std::sin(6.283185307179586 * hz * i / rate);
            buffer.setSample(0, i, v);
            buffer.setSample(1, i, 0.8f * v);
        }
        const auto file = dir.getChildFile("tone" + juce::String(f) + "." + extension);
        auto out = std::make_unique<juce::FileOutputStream>(file);
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(out.get(), rate, 2, 16, {}, 0));
        if (writer == nullptr)
            return {};
        out.release();
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
        list.add({ file.getFullPathName(), -1 });
    }
    return list;
}

void loadFiles(benchmark::State& state, juce::AudioFormat& format, const char* extension)
{
    const auto files = makeFiles(format, extension);
    if (files.size() != fileCount)
    {
        state.SkipWithError("could not write the files");
        return;
    }
    qzsg::UserLoader loader;
    loader.files = files;
    // The run decodes on helper threads too: the figures are wall time, and the CPU time of
    // every thread of the process is reported beside them.
    const std::clock_t cpuBefore = std::clock();
    for (auto _ : state)
        loader.run(); // the thread body, on this thread; its delivery is posted and dropped
    const double cpuSeconds = (double) (std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    state.counters["cpuMsAllThreads"] = 1000.0 * cpuSeconds / (double) std::max<int64_t>(state.iterations(), 1);
    qzbench::reportRealtime(state, (double) fileCount * frames, rate);
    state.counters["filesPerSecond"] = benchmark::Counter((double) fileCount, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadUserFilesWav(benchmark::State& state)
{
    juce::WavAudioFormat wav;
    loadFiles(state, wav, "wav");
}
BENCHMARK(BM_LoadUserFilesWav)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadUserFilesFlac(benchmark::State& state)
{
    juce::FlacAudioFormat flac;
    loadFiles(state, flac, "flac");
}
BENCHMARK(BM_LoadUserFilesFlac)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DetectPitch(benchmark::State& state)
{
    sg::Sample s;
    s.channels = 2;
    s.frames = frames;
    s.sampleRate = rate;
    s.data.resize((size_t) frames * 2);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = (int16_t) std::lround(12000.0 * std::sin(6.283185307179586 * 196.0 * i / rate));
        s.data[(size_t) i * 2] = s.data[(size_t) i * 2 + 1] = v;
    }
    double m = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(m = qzsg::detectPitch(s));
    state.counters["midi"] = m;
}
BENCHMARK(BM_DetectPitch)->Unit(benchmark::kMillisecond);
} // namespace
