// The instrument editor on a slot map of 1024 samples: one timer tick of each page with the
// painting it asks for, at rest and with notes playing, and a full repaint of each page at
// 1440 x 900.
#include "sorvel/SorvelProcessor.h"
#include "sorvel_editor/ParamAccess.h"
#include "sorvel_editor/SorvelEditor.h"
#include "widgets/Palette.h"

#include "support/PaintRecorder.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
std::shared_ptr<sg::KeyMap> thousandSamples()
{
    auto map = std::make_shared<sg::KeyMap>();
    for (int k = 0; k < 1024; ++k)
    {
        auto s = std::make_shared<sg::Sample>();
        s->frames = 9600;
        s->data.resize((size_t) s->frames);
        for (int i = 0; i < s->frames; ++i)
            s->data[(size_t) i] = (int16_t) (((i * (k + 3)) % 4000) - 2000);
        s->peak = 2000.0f * s->scale;
        s->note = 21 + (k % 88);
        s->velLo = 1 + (k / 88) * 10;
        s->velHi = std::min(127, s->velLo + 9);
        s->name = "campione " + std::to_string(k) + ".wav";
        map->samples.push_back(s);
    }
    map->index();
    return map;
}

struct EditorBench
{
    EditorBench()
    {
        qzui::col::applyTheme(true);
        instrument.prepareToPlay(48000.0, 512);
        instrument.setExternalMap(0, thousandSamples());
        editor = std::make_unique<QZSorvelEditor>(instrument);
        editor->setSize(1440, 900);
    }
    ~EditorBench() { qzui::col::applyTheme(false); }

    // One block of audio, starting another note every 16 blocks: the voices, their play
    // positions and envelopes, the output spectrum and the voice count keep moving (and the cell
    // grid's step, once the cells are switched on).
    void playBlock(int block)
    {
        juce::MidiBuffer midi;
        if (block % 16 == 0)
        {
            static constexpr int notes[4] { 60, 67, 48, 72 };
            if (block > 0)
                midi.addEvent(juce::MidiMessage::noteOff(1, notes[(block / 16 - 1) % 4]), 0);
            midi.addEvent(juce::MidiMessage::noteOn(1, notes[(block / 16) % 4], (juce::uint8) 100), 0);
        }
        audio.clear();
        instrument.processBlock(audio, midi);
    }

    QZSorvelProcessor instrument;
    std::unique_ptr<QZSorvelEditor> editor;
    juce::AudioBuffer<float> audio { 2, 512 };
};
} // namespace

// Kept out of line so that a profiler can single out the measured work.
[[gnu::noinline]] static juce::int64 tickAndPaint(QZSorvelEditor& editor, qztest::RecordingPeer& peer)
{
    editor.timerCallback();
    return peer.paintPending();
}

// A timer tick and the painting it asks for, through a window that paints only the areas the
// tick's repaint() calls named (as the screen's repaint manager does). Second argument: 0 at
// rest, 1 with notes playing (a block of audio between ticks, outside the timing).
static void SorvelEditorTick(benchmark::State& state)
{
    EditorBench bench;
    bench.editor->stopTimer(); // the ticks are the benchmark's own
    qztest::RecordingWindow window(*bench.editor, 1440, 900);
    bench.editor->showPage((int) state.range(0));
    const bool playing = state.range(1) != 0;
    if (playing)
        qzse::setInGesture(bench.instrument.apvts.getParameter("cellOn"), 1.0f);
    int block = 0;
    for (int i = 0; i < 4; ++i) // the first ticks take up the map and paint the page whole
    {
        if (playing)
            bench.playBlock(block++);
        bench.editor->timerCallback();
        window.peer().paintPending();
    }
    juce::int64 pixels = 0;
    for (auto _ : state)
    {
        if (playing)
        {
            state.PauseTiming();
            bench.playBlock(block++);
            state.ResumeTiming();
        }
        pixels += tickAndPaint(*bench.editor, window.peer());
    }
    state.counters["pixels"] = benchmark::Counter((double) pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(SorvelEditorTick)->ArgsProduct({ benchmark::CreateDenseRange(0, 5, 1), { 0, 1 } })->Unit(benchmark::kMillisecond);

static void SorvelEditorFullRepaint(benchmark::State& state)
{
    EditorBench bench;
    bench.editor->showPage((int) state.range(0));
    bench.editor->timerCallback();
    juce::Image image(juce::Image::ARGB, 1440, 900, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        bench.editor->paintEntireComponent(g, true);
    }
}
BENCHMARK(SorvelEditorFullRepaint)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

