// The instrument editor on a slot map of 1024 samples: one timer tick of each page with the
// painting it asks for, and a full repaint of each page at 1440 x 900.
#include "sorvel/SorvelProcessor.h"
#include "sorvel_editor/SorvelEditor.h"
#include "widgets/Palette.h"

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

    // What a tick on this page repaints, painted now: the views the page follows and the status cards.
    void paintTickAreas(juce::Graphics& g)
    {
        std::vector<juce::Component*> views;
        switch (editor->shownPage)
        {
            case 1: views = { editor->waveView.get(), editor->zoneStrip.get(), editor->sampleList.get() }; break;
            case 2: views = { editor->envGraph.get(), editor->filterGraph.get() }; break;
            case 3: views = { &editor->generatorView }; break;
            case 4: views = { editor->cellGrid.get() }; break;
            default: break;
        }
        for (auto* v : views)
        {
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(v->getPosition());
            v->paintEntireComponent(g, true);
        }
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(996, 24, 434, 56);
        editor->back.paintEntireComponent(g, true);
    }

    QZSorvelProcessor instrument;
    std::unique_ptr<QZSorvelEditor> editor;
};
} // namespace

static void SorvelEditorTick(benchmark::State& state)
{
    EditorBench bench;
    bench.editor->showPage((int) state.range(0));
    juce::Image image(juce::Image::ARGB, 1440, 900, true);
    for (auto _ : state)
    {
        bench.editor->timerCallback();
        juce::Graphics g(image);
        bench.paintTickAreas(g);
    }
}
BENCHMARK(SorvelEditorTick)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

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
