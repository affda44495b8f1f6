// The default capture of the fixture instrument (notes 24..96 every 3 semitones, one
// dynamic, 3 s held, 2 s of tail, 48 kHz): speed as a multiple of the real duration of the
// recorded takes, and the peak heap growth against the float size of those takes.
#include "BenchUtil.h"

#ifdef QZ_FIXTURE_SYNTH_SO
#include "hosting/Capturer.h"
#include "hosting/InstrumentSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>

#include <atomic>
#include <optional>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr float holdSeconds = 3.0f;
constexpr float tailSeconds = 2.0f;

// Fills `d` only when the bundle yields a plugin type. Returns null when none is found or when
// creation fails; the text in `error` is dropped.
std::unique_ptr<juce::AudioPluginInstance> loadSynth(juce::PluginDescription& d)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // The scan wants the bundle folder, not the binary inside it: from
    // X.vst3/Contents/<arch>/X.so, three parents up give X.vst3.
    const auto bundle = juce::File(QZ_FIXTURE_SYNTH_SO).getParentDirectory().getParentDirectory().getParentDirectory();
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        return nullptr;
    d = *found[0];
    juce::String error;
    return format.createInstanceFromDescription(d, rate, block, error);
}

size_t heapInUse()
{
    const auto m = mallinfo2();
    // glibc counts ordinary heap blocks and directly mapped blocks apart. Large buffers usually go
    // to the second kind, so without hblkhd the audio of the takes could be missed.
    return m.uordblks + m.hblkhd;
}

// Samples the heap in use from its own thread while a capture runs.
class HeapWatch
{
public:
    // `baseline` is declared before `peak` and so is set first. The thread starts in the body,
    // once `stop` and `peak` exist for it to read.
    HeapWatch() : baseline(heapInUse()), peak(baseline)
    {
        sampler = std::thread([this] {
            while (!stop.load())
            {
                // Load and store are two steps, which is enough because this thread alone writes
                // `peak`. A rise and fall between two samples, about 200 microseconds apart, goes
                // unseen.
                peak = std::max(peak.load(), heapInUse());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    // Call it exactly once: it joins the sampler, and a std::thread destroyed while still joinable
    // ends the program. The growth is read after the join, when `peak` can no longer change.
    size_t finish()
    {
        stop.store(true);
        sampler.join();
        return peak.load() - std::min(baseline, peak.load());
    }

private:
    size_t baseline;
    std::atomic<size_t> peak;
    std::atomic<bool> stop { false };
    std::thread sampler;
};

// Frames the capture records for each note: the instrument played directly, each take
// ending at the capture's rule (0.3 s of quiet blocks once 0.1 s past the note-off).
double recordedFrames(juce::AudioPluginInstance& synth, const std::vector<int>& notes)
{
    // At 48 kHz, hold is 144000 frames and total 240000, the longest a take can be.
    const int hold = (int) (holdSeconds * rate), total = hold + (int) (tailSeconds * rate);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    double frames = 0.0;
    for (const int note : notes)
    {
        // Clears what still rings from the note before, which would otherwise delay the quiet that
        // ends this take.
        synth.reset();
        int pos = 0, quiet = 0;
        while (pos < total)
        {
            // The last block is shorter: 240000 frames are 468 blocks of 512 and one of 384.
            const int len = std::min(block, total - pos);
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, 0, len);
            view.clear();
            midi.clear();
            if (pos == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
            // True for one block per note. With hold at 144000 that block starts at 143872, so the
            // note-off falls at offset 128.
            if (pos <= hold && hold < pos + len)
                midi.addEvent(juce::MidiMessage::noteOff(1, note, (juce::uint8) 0), hold - pos);
            synth.processBlock(view, midi);
            pos += len;
            if (pos > hold + (int) (0.1 * rate))
            {
                // A block at or above the threshold sets the count back to 0, so the quiet must be
                // unbroken. More than 14400 frames are needed: 29 full blocks (14848), as 28 give
                // only 14336.
                quiet = view.getMagnitude(0, len) < 0.00003f ? quiet + len : 0;
                if (quiet > (int) (0.3 * rate))
                    break;
            }
        }
        frames += pos;
    }
    return frames;
}
} // namespace

static void CaptureDefaultOfFixture(benchmark::State& state)
{
    juce::PluginDescription d;
    qzd::InstrumentSlot slot;
    slot.swapIn(loadSynth(d), d);
    slot.prepare(rate, block);
    if (slot.instance == nullptr)
    {
        state.SkipWithError("fixture instrument did not load");
        return;
    }
    double frames = 0.0;
    {
        // A second instance plays the reference takes, so the one in the slot stays as it was
        // prepared. It is freed at the end of this scope, before a HeapWatch takes its baseline.
        juce::PluginDescription unused;
        auto reference = loadSynth(unused);
        reference->prepareToPlay(rate, block);
        frames = recordedFrames(*reference, qzd::capture::notePlan(24, 96, 3));
    }

    qzd::Capturer capturer;
    capturer.slot = &slot;
    capturer.instrumentName = d.name;
    size_t peakBytes = 0;
    bool allOk = true;
    for (auto _ : state)
    {
        std::optional<qzd::CaptureResult> result;
        capturer.onDone = [&](qzd::CaptureResult r) { result = std::move(r); };
        // Created before the capture thread starts, so the baseline leaves out what the capture
        // allocates.
        HeapWatch watch;
        capturer.progress.store(0.0f);
        slot.busy.store(true);
        capturer.startThread();
        // Waits by running the message loop in 1 ms turns, so that callbacks posted to this thread
        // are delivered; a plain sleep would hold them back.
        while (!result)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        peakBytes = std::max(peakBytes, watch.finish());
        allOk = allOk && result->ok;
        // The same Thread object is started again in the next iteration, so this run must have
        // ended first; -1 waits without a limit.
        capturer.waitForThreadToExit(-1);
    }
    if (!allOk)
        state.SkipWithError("capture failed");

    // Two float channels make 8 bytes a frame: a full take of 240000 frames counts as 1920000
    // bytes.
    const double takeFloatBytes = frames * 2.0 * sizeof(float);
    qzbench::reportRealtime(state, frames, rate);
    state.counters["recordedSeconds"] = frames / rate;
    state.counters["takesFloatMB"] = takeFloatBytes / 1048576.0;
    state.counters["peakHeapMB"] = (double) peakBytes / 1048576.0;
    state.counters["peakOverTakes"] = (double) peakBytes / takeFloatBytes;
}
// The capture works on its own thread, so wall-clock time is used; the CPU time of the calling
// thread would leave that work out.
BENCHMARK(CaptureDefaultOfFixture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
#endif
