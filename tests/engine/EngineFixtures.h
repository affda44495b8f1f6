#pragma once
// Small synthetic samples and an engine set up to play them plainly (no filter, no velocity
// curve, no generator), so a test sees the reader's output almost untouched.
#include "engine/Engine.h"

#include <cmath>
#include <memory>
#include <vector>

namespace enginetest
{
constexpr double kRate = 48000.0;

// A sine of the given frequency, as 16-bit frames at full scale times `amplitude`.
inline sg::SamplePtr sineSample(double hz, int frames, int note = 60, int channels = 1, double amplitude = 0.5,
                                double rate = kRate)
{
    auto s = std::make_shared<sg::Sample>();
    s->channels = channels;
    s->frames = frames;
    s->sampleRate = rate;
    s->note = note;
    s->data.resize((size_t) frames * (size_t) channels);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = (int16_t) std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hz * i / rate));
        for (int c = 0; c < channels; ++c)
            s->data[(size_t) (i * channels + c)] = c == 0 ? v : (int16_t) (-v);
    }
    s->peak = (float) amplitude;
    return s;
}

// A ramp: frame i holds the value i (times the scale of one unit), so a read position is visible.
inline sg::SamplePtr rampSample(int frames, double rate = kRate)
{
    auto s = std::make_shared<sg::Sample>();
    s->channels = 1;
    s->frames = frames;
    s->sampleRate = rate;
    s->scale = 1.0f;
    s->data.resize((size_t) frames);
    for (int i = 0; i < frames; ++i)
        s->data[(size_t) i] = (int16_t) i;
    return s;
}

inline std::shared_ptr<sg::KeyMap> mapOf(std::vector<sg::SamplePtr> samples)
{
    auto m = std::make_shared<sg::KeyMap>();
    m->name = "test";
    m->samples = std::move(samples);
    m->index();
    return m;
}

// Plain settings: slot A plays its own map, slot B is off, nothing colours the sound.
inline void plainParams(sg::Params& p)
{
    p = sg::Params {};
    p.srcA = 1;
    p.srcB = -1;
    p.genOn = false;
    p.fOn = false;
    p.velAmp = 0.0f;
    p.aA = 0.0005f;
    p.aS = 1.0f;
    p.aR = 0.01f;
    p.morph = 0.0f;
    p.morphRnd = 0.0f;
    p.waveRnd = 0.0f;
}

inline std::unique_ptr<sg::Engine> plainEngine(const sg::KeyMap* mapA)
{
    auto e = std::make_unique<sg::Engine>();
    e->prepare(kRate);
    plainParams(e->params);
    e->sources.mapA = mapA;
    e->synced = true;
    return e;
}

struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo(int n) : left((size_t) n, 0.0f), right((size_t) n, 0.0f) {}
};

inline Stereo renderFrames(sg::Engine& e, int n, int block = 256)
{
    Stereo out(n);
    for (int i = 0; i < n; i += block)
        e.render(out.left.data() + i, out.right.data() + i, std::min(block, n - i));
    return out;
}

inline double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt(sum / (double) std::max<size_t>(to - from, 1));
}

// Frequency from upward zero crossings with linear interpolation.
inline double frequency(const std::vector<float>& x, size_t from, size_t to, double rate = kRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}
} // namespace enginetest
