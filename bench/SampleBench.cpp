/*
 * Times two costs of the sampler in isolation: picking a sample from an indexed key map, and
 * reading stereo frames at a fractional position. The maps and samples are built before the timed
 * loops, from a fixed seed and a plain arithmetic sequence, so each run measures the same data.
 * The loops vary note, velocity and position with cheap arithmetic.
 */
#include "BenchUtil.h"
#include "engine/Sample.h"

#include <random>

namespace
{
sg::KeyMap makeMap(int count)
{
    sg::KeyMap map;
    std::mt19937 rng(7);
    for (int i = 0; i < count; ++i)
    {
        auto s = std::make_shared<sg::Sample>();
        s->note = (int) (rng() % 128);
        s->velLo = 1 + (int) (rng() % 64);
        // The top velocity stays in MIDI range: at most 64 + 62 = 126.
        s->velHi = s->velLo + (int) (rng() % 63);
        s->rank = (int) (rng() % 4);
        map.samples.push_back(s);
    }
    map.index();
    return map;
}

sg::Sample makeSample(int channels, int frames)
{
    sg::Sample s;
    s.channels = channels;
    s.frames = frames;
    s.data.resize((size_t) (channels * frames));
    for (size_t i = 0; i < s.data.size(); ++i)
        s.data[i] = (int16_t) ((i * 7919) % 65535 - 32767);
    return s;
}
} // namespace

static void BM_PickFrom1024(benchmark::State& state)
{
    const auto map = makeMap(1024);
    uint32_t r = 1;
    int note = 0;
    for (auto _ : state)
    {
        r = r * 1664525u + 1013904223u;
        note = (note + 7) % 128;
        benchmark::DoNotOptimize(map.pick(note, 1 + (int) (r % 127), r, (int) (r >> 30), (int) (r % 3)));
    }
}
BENCHMARK(BM_PickFrom1024);

static void BM_Read(benchmark::State& state)
{
    const auto sample = makeSample((int) state.range(0), 1 << 16);
    const double step = 1.0013;
    double pos = 1.0;
    float l = 0, r = 0, acc = 0;
    for (auto _ : state)
    {
        sample.read(pos, l, r);
        acc += l + r;
        pos += step;
        // Wrapping here keeps every read clear of the sample's two ends.
        if (pos > sample.frames - 3)
            pos = 1.0;
    }
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations()); // items/s = frames per second
}
BENCHMARK(BM_Read)->Arg(1)->Arg(2)->ArgName("channels");
