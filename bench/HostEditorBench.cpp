// The host editor's message-thread work: an idle timer tick, a full repaint of each page at design size, and
// one drag step on the equaliser graph (which recomputes only the edited equaliser's curve).
#include "host/QZDornaProcessor.h"
#include "host_editor/EqGraphMath.h"
#include "host_editor/QZDornaEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct EditorBench
{
    QZDornaProcessor processor;
    std::unique_ptr<QZDornaEditor> editor;

    EditorBench()
    {
        processor.prepareToPlay(44100.0, 512);
        editor.reset(dynamic_cast<QZDornaEditor*>(processor.createEditor()));
        editor->stopTimer();
        editor->setSize(1440, 964);
        for (int i = 0; i < 16; ++i) // settle the first tick's refreshes
            editor->timerCallback();
    }
    ~EditorBench() { editor.reset(); }
};

void idleTick(benchmark::State& state)
{
    EditorBench b;
    b.editor->showPage((int) state.range(0));
    for (auto _ : state)
        b.editor->timerCallback();
}
BENCHMARK(idleTick)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

void fullRepaint(benchmark::State& state)
{
    EditorBench b;
    b.editor->showPage((int) state.range(0));
    juce::Image image(juce::Image::ARGB, 1440, 964, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        b.editor->paintEntireComponent(g, true);
    }
}
BENCHMARK(fullRepaint)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void graphDragStep(benchmark::State& state)
{
    EditorBench b;
    auto& graph = *b.editor->eqGraph;
    auto* freq = b.processor.apvts.getParameter(qzd::bandId(0, 2, "Freq"));
    float f = 1000.0f;
    for (auto _ : state)
    {
        f = f > 5000.0f ? 1000.0f : f * 1.01f;
        freq->setValueNotifyingHost(freq->convertTo0to1(f));
        graph.update();
    }
}
BENCHMARK(graphDragStep)->Unit(benchmark::kMicrosecond);
} // namespace
