/*
 * Measures one gain over all takes, then turns them one by one into 16-bit samples of a shared key
 * map. Each take is cut at its onset, tested for a held level, looped if it qualifies, trimmed and
 * only then converted, so cross-fade and tail fade are written into the float audio in place. Loop
 * points and note-off count from the onset cut, not from the start of the recording.
 */
#include "hosting/CaptureAnalysis.h"

#include <algorithm>
#include <cmath>

namespace qzd::capture
{
namespace
{
// Takes that peak below this give no sample. It is also the lowest peak commonGain divides by, so
// silence cannot cause a division by zero.
constexpr float audibleFloor = 0.00001f;
// sampleFromTake refuses anything shorter, so trimTail can return this as its minimum without
// exceeding the audio.
constexpr int shortestSample = 64;

int framesOf(double seconds, double sampleRate)
{
    return (int) (seconds * sampleRate);
}

// The right channel must hold at least as many frames as the left, whose size bounds the loop.
float peakOf(const CaptureTake& take)
{
    float peak = 0.0f;
    for (size_t i = 0; i < take.left.size(); ++i)
        peak = std::max({ peak, std::abs(take.left[i]), std::abs(take.right[i]) });
    return peak;
}

int onsetFrame(const CaptureTake& take, float takePeak)
{
    // About 50 dB below the take's own peak: a take peaking at 0.5 starts at the first frame
    // reaching 0.0015 on either channel.
    const float reach = 0.003f * takePeak;
    const int frames = (int) take.left.size();
    for (int i = 0; i < frames; ++i)
        if (std::abs(take.left[(size_t) i]) >= reach || std::abs(take.right[(size_t) i]) >= reach)
            return i;
    return frames;
}

// The loudest of the consecutive windows from the start that end at or before limit.
double loudestWindowRms(const float* left, const float* right, int windowFrames, int limit)
{
    double loudest = 0.0;
    // A partial last window is not measured, so a limit below windowFrames gives 0.
    for (int w = 0; w + windowFrames <= limit; w += windowFrames)
        loudest = std::max(loudest, spanRms(left, right, w, w + windowFrames));
    return loudest;
}

// Similarity of the two stretches the cross-fade joins: alike stretches fade linearly
// without a dip, unlike ones keep their power.
bool stretchesAlike(const float* left, const float* right, int a, int b, int length)
{
    double c = 0.0, eA = 0.0, eB = 0.0;
    for (int j = 0; j < length; ++j)
    {
        const double la = left[a + j], ra = right[a + j], lb = left[b + j], rb = right[b + j];
        c += la * lb + ra * rb;
        eA += la * la + ra * ra;
        eB += lb * lb + rb * rb;
    }
    // Normalised correlation over both channels: a copy at half the level still scores 1. A silent
    // stretch counts as unlike, which also avoids dividing by zero.
    return eA > 0.0 && eB > 0.0 && c / std::sqrt(eA * eB) > 0.6;
}

int16_t toInt16(float x, float gain)
{
    const float v = std::rint(x * gain * 32767.0f);
    // The range is symmetric: without -32768, the magnitude of each result fits int16_t when
    // makeSample looks for the loudest.
    return (int16_t) std::clamp(v, -32767.0f, 32767.0f);
}

std::string sampleName(int note, int velocity)
{
    return std::to_string(note) + "  vel " + std::to_string(velocity);
}

sg::SamplePtr makeSample(const CaptureTake& take, int start, int length, float gain, double sampleRate)
{
    auto s = std::make_shared<sg::Sample>();
    s->channels = 2;
    s->frames = length;
    s->data.resize((size_t) length * 2);
    int16_t loudest = 0;
    for (int i = 0; i < length; ++i)
    {
        const auto l = toInt16(take.left[(size_t) (start + i)], gain);
        const auto r = toInt16(take.right[(size_t) (start + i)], gain);
        s->data[(size_t) i * 2] = l;
        s->data[(size_t) i * 2 + 1] = r;
        loudest = std::max({ loudest, (int16_t) std::abs(l), (int16_t) std::abs(r) });
    }
    s->sampleRate = sampleRate;
    s->scale = 1.0f / 32767.0f;
    s->note = take.note;
    s->cents = 0.0f;
    s->velLo = take.velLo;
    s->velHi = take.velHi;
    s->rank = take.rank;
    s->layers = take.layers;
    s->startOffset = 0;
    s->peak = (float) loudest * s->scale;
    s->name = sampleName(take.note, take.velocity);
    return s;
}

void release(CaptureTake& take)
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<float>().swap(take.left);
    std::vector<float>().swap(take.right);
}

// One take into one sample, or null when the take holds nothing usable.
sg::SamplePtr sampleFromTake(CaptureTake& take, float gain, double sampleRate, bool& looped)
{
    const int frames = (int) std::min(take.left.size(), take.right.size());
    if (frames == 0)
        return nullptr;
    const float takePeak = peakOf(take);
    if (takePeak < audibleFloor)
        return nullptr;

    // Keeps one millisecond before the onset, 48 frames at 48 kHz, so the attack is not clipped.
    const int start = std::max(0, onsetFrame(take, takePeak) - framesOf(0.001, sampleRate));
    const int len = frames - start;
    if (len < shortestSample)
        return nullptr;

    float* left = take.left.data() + start;
    float* right = take.right.data() + start;
    // Zero or negative when the sound starts only at or after the note-off; the 0.4 s test then
    // rules out a loop and trimTail counts the tail from frame 0.
    const int held = take.noteOff - start;

    Loop loop;
    if (held > framesOf(0.4, sampleRate) && sustains(left, right, len, held))
        loop = findLoop(left, right, held, take.note, sampleRate);
    // Must come before makeSample, which copies the audio.
    if (loop.start >= 0)
        bakeCrossfade(left, right, loop);

    const int length = trimTail(left, right, len, held, takePeak, sampleRate);
    auto s = makeSample(take, start, length, gain, sampleRate);
    if (loop.start >= 0)
    {
        s->loopStart = loop.start;
        s->loopEnd = loop.end;
        s->noteOff = held;
        s->xfade = loop.xfade;
        // Only ever set, never cleared: one looped take is enough for the summary to report a held
        // sound.
        looped = true;
    }
    return s;
}

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

std::vector<int> notePlan(int lowNote, int highNote, int stepSemis)
{
    const int a = std::clamp(std::min(lowNote, highNote), 0, 127);
    const int b = std::clamp(std::max(lowNote, highNote), 0, 127);
    const int step = std::max(1, stepSemis);
    std::vector<int> notes;
    // From 24 to 96 in steps of 5 this ends at 94, and 96 is added below. Since a <= b the list is
    // never empty.
    for (int n = a; n <= b; n += step)
        notes.push_back(n);
    if (notes.back() != b)
        notes.push_back(b);
    return notes;
}

std::vector<int> velocityPlan(int dynamics)
{
    if (dynamics <= 1)
        return { 100 };
    if (dynamics == 2)
        return { 64, 118 };
    return { 45, 90, 124 };
}

// Needs ascending velocities. The plan 45, 90, 124 gives 1..67, 68..107 and 108..127, without gaps
// or overlaps.
VelocityRange velocityRange(const std::vector<int>& velocities, int v)
{
    const int count = (int) velocities.size();
    VelocityRange range;
    if (v > 0)
        range.lo = (velocities[(size_t) v - 1] + velocities[(size_t) v]) / 2 + 1;
    if (v < count - 1)
        range.hi = (velocities[(size_t) v] + velocities[(size_t) v + 1]) / 2;
    return range;
}

double estimatedMegabytes(int framesPerTake, int takes)
{
    // Four bytes per stereo frame, multiplied as doubles so that large counts cannot overflow an
    // int: 240000 frames times 25 takes is about 22.9 MB.
    return (double) framesPerTake * (double) takes * 4.0 / 1048576.0;
}

juce::String tooLargeMessage(double megabytes)
{
    // Ties go to even, as the current rounding mode does by default.
    const auto shown = (long long) std::nearbyint(megabytes);
    return "Cattura troppo grande (" + juce::String(shown) + utf8(" MB): cattura meno note, meno dinamiche o note più corte");
}

double spanRms(const float* left, const float* right, int begin, int end)
{
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += (double) left[i] * left[i] + (double) right[i] * right[i];
    return std::sqrt(sum / (2.0 * (end - begin)));
}

float commonGain(const std::vector<CaptureTake>& takes)
{
    float peakAll = audibleFloor;
    for (const auto& take : takes)
        peakAll = std::max(peakAll, peakOf(take));
    // One gain for all keeps the level differences between notes and dynamics. A loudest peak of
    // 0.8 gives 0.4; one of 0.001 would need 320 and stops at 40.
    return std::clamp(0.32f / peakAll, 0.05f, 40.0f);
}

bool sustains(const float* left, const float* right, int length, int heldFrames)
{
    const double maxRms = loudestWindowRms(left, right, 2048, heldFrames);
    const int a = std::clamp((int) (0.75 * heldFrames), 0, length);
    const int b = std::clamp((int) (0.95 * heldFrames), 0, length);
    const double lateRms = spanRms(left, right, a, b);
    // The stretch from 75% to 95% of the hold must stay above a tenth of the loudest window, about
    // -20 dB. A hold under 2048 frames has no window and never sustains.
    return maxRms > 0.0 && lateRms > 0.1 * maxRms;
}

Loop findLoop(const float* left, const float* right, int heldFrames, int note, double sampleRate)
{
    const int S = heldFrames;
    const int loopStart = (int) (0.35 * S);
    const double period = sampleRate / (440.0 * std::pow(2.0, (note - 69) / 12.0));
    const int k = std::max(1, (int) std::round((0.93 * S - loopStart) / period));
    // Rounded once for the whole length, so the fractional period does not add up to drift. Note
    // 69 at 48 kHz, held 48000 frames: start 16800, 255 periods of 109.09 frames, end 44618.
    int loopEnd = loopStart + (int) std::lround(period * k);
    if (loopEnd > S - 2)
        loopEnd = loopStart + (int) std::lround(period * std::max(k - 1, 1));
    // The cross-fade reads the xfade frames before the loop start, so it cannot be longer than
    // loopStart. The quarter limit keeps the frames read and the frames written apart.
    const int xfade = std::min({ (int) (0.25 * (loopEnd - loopStart)), framesOf(0.15, sampleRate), loopStart });
    if (loopEnd - loopStart < 64 || xfade < 16)
        return {};

    Loop loop;
    loop.start = loopStart;
    loop.end = loopEnd;
    loop.xfade = xfade;
    loop.linear = stretchesAlike(left, right, loopStart - xfade, loopEnd - xfade, xfade);
    return loop;
}

void bakeCrossfade(float* left, float* right, const Loop& loop)
{
    const int a = loop.start - loop.xfade;
    const int b = loop.end - loop.xfade;
    // The first frame is all old audio and the last almost all audio from just before the loop
    // start, so the jump back continues the waveform. Halfway, each weight is 0.5 if linear, about
    // 0.707 otherwise.
    for (int j = 0; j < loop.xfade; ++j)
    {
        const float t = (float) j / (float) loop.xfade;
        const float wOld = loop.linear ? 1.0f - t : std::sqrt(1.0f - t);
        const float wNew = loop.linear ? t : std::sqrt(t);
        left[b + j] = left[b + j] * wOld + left[a + j] * wNew;
        right[b + j] = right[b + j] * wOld + right[a + j] * wNew;
    }
}

int trimTail(float* left, float* right, int length, int heldFrames, float takePeak, double sampleRate)
{
    constexpr int window = 1024;
    // The 50 ms after the note-off are never cut, which also keeps the fade clear of the loop.
    const int from = std::clamp(std::max(heldFrames, 0) + framesOf(0.05, sampleRate), 0, length);
    if (length - from <= 4096)
        return length;

    // The quietest stretch of the last quarter tells the noise floor of the recording.
    const int q = (length - from) / 4;
    double quietest = -1.0;
    for (int w = length - q; w + window <= length; w += window)
    {
        const double rms = spanRms(left, right, w, w + window);
        quietest = quietest < 0.0 ? rms : std::min(quietest, rms);
    }
    // Three times the noise floor, but at least 80 dB below the take's peak, so a digitally silent
    // ending does not set the threshold to zero.
    const double threshold = std::max((double) takePeak * 0.0001, 3.0 * std::max(quietest, 0.0));

    int lastLoud = from;
    // Scans to the end instead of stopping at the first quiet window, so a pause before a late
    // echo does not cut the echo off.
    for (int w = from; w + window <= length; w += window)
        if (spanRms(left, right, w, w + window) > threshold)
            lastLoud = w + window;

    int fade = lastLoud - from;
    if (fade < 65)
        fade = 64;
    fade = std::min(fade, framesOf(0.12, sampleRate));
    // Centres the fade on lastLoud: at 48 kHz a loud tail of 10240 frames gets the longest fade,
    // 5760, running from 2880 frames before that point to 2880 after.
    const int end = std::min(lastLoud + fade / 2, length);
    const int fadeStart = std::max(end - fade, 0);
    if (fadeStart < end)
    {
        const double n = std::max(1, std::min(fade, end));
        for (int i = 0; i < end - fadeStart; ++i)
        {
            const float g = (float) ((std::cos(juce::MathConstants<double>::pi * i / n) + 1.0) / 2.0);
            left[fadeStart + i] *= g;
            right[fadeStart + i] *= g;
        }
    }
    return std::max(end, shortestSample);
}

// The size is that of the trimmed samples. The number of dynamics appears only when two or more
// were asked for.
juce::String summaryText(int plannedNotes, int dynamicsAsked, int velocitiesUsed, size_t sampleBytes, bool looped)
{
    juce::String text = juce::String(plannedNotes) + " note";
    if (dynamicsAsked >= 2)
        text << utf8(" \xc3\x97 ") << velocitiesUsed << " dinamiche";
    text << utf8("  \xc2\xb7  ") << juce::String((double) sampleBytes / 1048576.0, 1) << " MB";
    text << (looped ? utf8("  \xc2\xb7  suono tenuto (loop)") : utf8("  \xc2\xb7  suono che si spegne"));
    return text;
}

CaptureResult analyseTakes(std::vector<CaptureTake>&& takes, const AnalysisInput& input)
{
    // Must run before the loop, which empties each take once it is converted.
    const float gain = commonGain(takes);
    auto map = std::make_shared<sg::KeyMap>();
    map->name = input.instrumentName.toStdString();

    bool looped = false;
    for (auto& take : takes)
    {
        if (auto s = sampleFromTake(take, gain, input.sampleRate, looped))
            map->samples.push_back(std::move(s));
        release(take);
    }
    map->index();

    CaptureResult result;
    if (map->samples.empty())
    {
        result.message = "Lo strumento non ha suonato";
        return result;
    }
    size_t bytes = 0;
    for (const auto& s : map->samples)
        bytes += s->data.size() * sizeof(int16_t);
    result.ok = true;
    result.map = std::move(map);
    result.noteCount = input.plannedNotes;
    // Read through result.map, because the move above left map null.
    result.sampleCount = (int) result.map->samples.size();
    result.message = summaryText(input.plannedNotes, input.dynamicsAsked, input.velocitiesUsed, bytes, looped);
    return result;
}
} // namespace qzd::capture
