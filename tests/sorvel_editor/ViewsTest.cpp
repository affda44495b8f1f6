// The keyboard, the envelope and filter graphs with the output spectrum, the generator screen,
// the cell grid and the effect tiles, each from a known state.
#include "EditorFixture.h"

#include "support/GestureTree.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <cmath>

using namespace qzsetest;

namespace
{
// Turns a point of a child component into editor coordinates, which is what the mouse helper works
// in here.
juce::Point<float> in(juce::Component& editor, juce::Component& c, float x, float y)
{
    return editor.getLocalPoint(&c, juce::Point<float>(x, y));
}

// Takes a colour as 0xRRGGBB and fills in the alpha byte; without it the colour would be fully
// transparent.
juce::Colour rgb(juce::uint32 v)
{
    return juce::Colour(0xff000000u | v);
}
} // namespace

TEST_F(EditorTest, TheKeyboardPlaysIntoTheInstrumentAndShowsHeldNotes)
{
    qztest::OnScreen window(*editor, 1440, 900);
    auto& keys = *editor->keyboard;
    // 24..96 is six octaves of seven white keys plus the last DO, 43 in all, so a white key is
    // about 32.7 px wide.
    const float ww = 1408.0f / 43.0f;
    // White key 21 of 24..96 is DO4 (60); press at the front edge, then glide to RE4.
    const auto c4 = in(*editor, keys, 21 * ww + ww / 2, 120.0f);
    qztest::Mouse mouse(*editor);
    mouse.press(c4.x, c4.y);
    EXPECT_TRUE(instrument.keyboardState.isNoteOn(1, 60));
    // One key width to the right is exactly the next white key, so the glide must release 60 and
    // start 62.
    mouse.drag(ww, 0.0f, 4);
    EXPECT_FALSE(instrument.keyboardState.isNoteOn(1, 60));
    EXPECT_TRUE(instrument.keyboardState.isNoteOn(1, 62));
    mouse.release();
    EXPECT_FALSE(instrument.keyboardState.isNoteOnForChannels(0xffff, 62));

    EXPECT_FLOAT_EQ(keys.velocityAt(0.0f), 0.35f);
    // Velocity grows with the depth of the press: at 93 px it is about 0.836. At 125 px the same
    // line would give 1.003, so the result is held at 1.
    EXPECT_NEAR(keys.velocityAt(93.0f), 0.35f + 0.7f * 93.0f / 134.0f, 1e-5f);
    EXPECT_FLOAT_EQ(keys.velocityAt(125.0f), 1.0f);

    // Neither a ctrl click nor a right click may leave the note held; the mask 0xffff asks about
    // all 16 channels.
    for (auto mods : { qztest::ctrl, qztest::rightButton })
    {
        qztest::Mouse(*editor).click(c4.x, c4.y, mods);
        EXPECT_FALSE(instrument.keyboardState.isNoteOnForChannels(0xffff, 60));
    }

    // A note from MIDI lights its key within one tick; the note reaches the block's MIDI too.
    juce::MidiBuffer midi;
    // Channel 3, not the mouse's channel 1, shows that the held keys do not depend on the channel.
    // The block must be processed before the tick that is to show it.
    midi.addEvent(juce::MidiMessage::noteOn(3, 64, (juce::uint8) 90), 0);
    process(midi);
    tick();
    EXPECT_TRUE(keys.held[64]);
    const auto image = render();
    qztest::saveScreenshot(image, "sorvel-keyboard-held");
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOff(3, 64), 0);
    process(midi);
    tick();
    EXPECT_FALSE(keys.held[64]);
}

TEST_F(EditorTest, EnvelopeNodesSitAndDragOnTheLogTimeAxis)
{
    auto& env = *editor->envGraph;
    editor->showPage(2);
    for (const char* id : { "aA", "aD", "aR" })
        qzse::setPlain(instrument.apvts.getParameter(id), 0.0f);
    qztest::renderComponent(env, 674, 340);
    // The plot has an 18 px margin on either side, which leaves 638 px for the time axis.
    const float W = 674.0f - 36.0f;
    // Times at their lowest: each node 3 px past the last (the lowest legal time rounds to it).
    EXPECT_NEAR(env.node[0].x - 18.0f, qzui::EnvGraph::segmentWidth(0.001f, W), 1e-3f);
    // With the times at their lowest, the third node still stands 12% of the width after the
    // second, about 76.6 px.
    EXPECT_NEAR(env.node[2].x - env.node[1].x, 0.12f * W, 1e-3f);
    EXPECT_NEAR(qzui::EnvGraph::segmentWidth(20.0f, W), 0.29f * W, 0.01f);
    // The two conversions must undo each other, or a dragged node would set a time other than the
    // one drawn under it.
    EXPECT_NEAR(qzui::EnvGraph::timeForWidth(qzui::EnvGraph::segmentWidth(0.3f, W), W), 0.3f, 1e-4f);
    // Times under a second read in whole milliseconds; from one second on they read in seconds
    // with two decimals.
    EXPECT_EQ(qzui::EnvGraph::txt(0.5f), "500 ms");
    EXPECT_EQ(qzui::EnvGraph::txt(1.0f), "1.00 s");

    // One drag of node D is one gesture on decay and one on sustain; above the plot it is 1.
    qztest::OnScreen window(*editor, 1440, 900);
    editor->timerCallback();
    qztest::pumpFor(30);
    std::vector<juce::String> begun;
    // Logs the start of a gesture as "+id" and its end as "-id". Both listeners write to one list,
    // so the order between the two parameters shows as well. The list is held by reference and
    // must outlive them.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        std::vector<juce::String>& log;
        juce::String id;
        Recorder(std::vector<juce::String>& l, juce::String i) : log(l), id(std::move(i)) {}
        void parameterValueChanged(int, float) override {}
        void parameterGestureChanged(int, bool starting) override { log.push_back((starting ? "+" : "-") + id); }
    } decay(begun, "aD"), sustain(begun, "aS");
    instrument.apvts.getParameter("aD")->addListener(&decay);
    instrument.apvts.getParameter("aS")->addListener(&sustain);
    const auto d = in(*editor, env, env.node[1].x, env.node[1].y);
    // 400 px up takes the pointer past the top of the plot, so sustain has to stop at 1 while the
    // 60 px to the right lengthen the decay.
    qztest::Mouse(*editor).press(d.x, d.y).drag(60.0f, -400.0f).release();
    // The listeners live on this test's stack and the parameters do not, so they are taken off
    // before they go out of scope.
    instrument.apvts.getParameter("aD")->removeListener(&decay);
    instrument.apvts.getParameter("aS")->removeListener(&sustain);
    // Both gestures open before either closes, and a single pair for each parameter shows that the
    // drag was not split into several gestures.
    EXPECT_EQ(begun, (std::vector<juce::String> { "+aD", "+aS", "-aD", "-aS" }));
    EXPECT_FLOAT_EQ(qzse::plainValue(instrument.apvts.getParameter("aS")), 1.0f);
    EXPECT_GT(qzse::plainValue(instrument.apvts.getParameter("aD")), 0.01f);
}

TEST_F(EditorTest, TheFilterResponseAndTheSpectrumReadTheirLevels)
{
    auto& graph = *editor->filterGraph;
    auto& tree = instrument.apvts;
    qzse::setPlain(tree.getParameter("fOn"), 1.0f);
    qzse::setPlain(tree.getParameter("fType"), 0.0f);
    qzse::setPlain(tree.getParameter("fSlope"), 0.0f);
    qzse::setPlain(tree.getParameter("hpCut"), 20.0f);
    qzse::setPlain(tree.getParameter("hpReso"), 0.0f);
    qzse::setPlain(tree.getParameter("cutoff"), 1000.0f);
    // Read back from the parameter, so the response is measured at the value it really holds, even
    // if 1000 was rounded on the way in.
    const float cutoff = qzse::plainValue(tree.getParameter("cutoff"));
    // Levels at the cutoff itself: -6.02 dB is a gain of one half, and 26 dB is a gain of about
    // 20.
    const struct { float reso; double dB; } peaks[] { { 0.0f, -6.02 }, { 1.0f, 26.0 } };
    for (const auto& p : peaks)
    {
        qzse::setPlain(tree.getParameter("reso"), p.reso);
        EXPECT_NEAR(20.0 * std::log10(graph.response(cutoff)), p.dB, 0.1) << "resonance " << p.reso;
    }
    qzse::setPlain(tree.getParameter("fOn"), 0.0f);
    // With the filter off the gain is exactly 1, with no rounding from the filter's formula, so
    // the comparison needs no tolerance.
    EXPECT_EQ(graph.response(5000.0), 1.0);
    // Switched off, the curve is a flat line in dim at 18/66 of the plot below its top.
    const auto off = qztest::renderComponent(graph, 674, 340);
    // 24 + 292 * 18 / 66 is 103.6, so the line is looked for in pixel row 104.
    const int flatY = (int) std::round(24.0f + (340.0f - 48.0f) * 18.0f / 66.0f);
    const auto onLine = off.getPixelAt(301, flatY);
    EXPECT_GT(onLine.getBrightness(), qzui::col::screen.getBrightness() + 0.3f) << qztest::argb(onLine);
    EXPECT_NEAR(onLine.getHue(), qzui::col::dim.getHue(), 0.05f);
    // Eight pixels lower the screen colour must be back, which shows a thin line and not a filled
    // area.
    EXPECT_PRED3(qztest::colourNear, off.getPixelAt(301, flatY + 8), qzui::col::screen, 24);

    // A full-scale sine in the output ring reads 0 dB at its bin, as the host's graph does.
    std::vector<float> ring(QZSorvelProcessor::ringSize);
    // 93 whole cycles fit in 4096 samples, so the sine falls exactly on bin 93 and its peak is not
    // shared with a neighbour.
    const int bin = 93;
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = (float) std::sin(juce::MathConstants<double>::twoPi * bin * (double) i / 4096.0);
    graph.updateSpectrum(ring.data(), (int) ring.size(), 12345u);
    EXPECT_NEAR(graph.spectrum[(size_t) bin], 0.0f, 0.1f);

    // NaN in the ring reads as silence and never reaches the spectrum; silence sinks by quarters.
    std::fill(ring.begin(), ring.end(), std::numeric_limits<float>::quiet_NaN());
    graph.updateSpectrum(ring.data(), (int) ring.size(), 0u);
    // The bin stood at 0 dB and the floor is -120 dB. One update covers a quarter of the way down,
    // which gives -30.
    EXPECT_NEAR(graph.spectrum[(size_t) bin], -30.0f, 0.1f);
    // Each update leaves three quarters of the distance to the floor, so 17 more already bring
    // this bin within 1 dB of it; 200 leave ample room.
    for (int i = 0; i < 200; ++i)
        graph.updateSpectrum(ring.data(), (int) ring.size(), (juce::uint32) i);
    for (float v : graph.spectrum)
        ASSERT_TRUE(std::isfinite(v) && v >= -120.0f && v < -119.0f);
    qztest::saveScreenshot(qztest::renderComponent(graph, 674, 340), "sorvel-filtergraph");
}

TEST_F(EditorTest, FilterNodesDragAndTheWheelPicksTheSlope)
{
    editor->showPage(2);
    qztest::OnScreen window(*editor, 1440, 900);
    editor->timerCallback();
    qztest::pumpFor(30);
    auto& graph = *editor->filterGraph;
    const auto main = in(*editor, graph, graph.node[1].x, graph.node[1].y);
    // The drag goes far beyond the plot in both directions, so cutoff and resonance must both stop
    // at the top of their ranges.
    qztest::Mouse(*editor).press(main.x, main.y).drag(2000.0f, -2000.0f).release();
    EXPECT_FLOAT_EQ(qzse::plainValue(instrument.apvts.getParameter("cutoff")), 20000.0f);
    EXPECT_FLOAT_EQ(qzse::plainValue(instrument.apvts.getParameter("reso")), 1.0f);
    const auto centre = in(*editor, graph, 300.0f, 200.0f);
    // One wheel move up raises the slope by a step and one down takes it back. The pointer is in
    // the plot, away from the node just dragged.
    qztest::Mouse(*editor).wheel(centre.x, centre.y, 0.5f);
    EXPECT_EQ(qzse::plainValue(instrument.apvts.getParameter("fSlope")), 1.0f);
    qztest::Mouse(*editor).wheel(centre.x, centre.y, -0.5f);
    EXPECT_EQ(qzse::plainValue(instrument.apvts.getParameter("fSlope")), 0.0f);
}

TEST_F(EditorTest, TheGeneratorScreenShowsTheLatestEvents)
{
    auto& engine = instrument.engine;
    instrument.beatPos = 0.5f;
    // 300 entries: only the latest 256 count; one at the current beat, one ahead, extremes clamped.
    for (uint32_t k = 0; k < 300; ++k)
    {
        // The log is a ring: the index wraps at kLogSize, so later events overwrite the oldest.
        // Beat -100 lies far behind the current beat, which keeps these entries away from the
        // pixel checked below.
        auto& e = engine.eventLog[k % sg::Engine::kLogSize];
        e.beat = -100.0f;
        e.note = 60;
        e.kind = (int) (k % 5);
        e.velocity = 0.8f;
    }
    // The newest event sits at (300 - 1) % kLogSize, because eventCount is the running total and
    // not the number of entries kept.
    auto& now = engine.eventLog[299 % sg::Engine::kLogSize];
    now.beat = 0.5f;
    now.note = 120;
    now.kind = sg::logKind::note;
    engine.eventCount = 300;
    editor->generatorView.setSize(458, 262);
    const auto image = qztest::renderComponent(editor->generatorView, 458, 262);
    qztest::saveScreenshot(image, "sorvel-generator");
    const float pw = 458.0f - 24.0f, ph = 262.0f - 38.0f;
    // The current beat is drawn 8/11 of the way across the plot: 12 + 8 / 11 * 434 gives column
    // 327.
    const int x = (int) (12.0f + 8.0f / 11.0f * pw);
    const int y = (int) (10.0f + ph - (108.0f - 24.0f) / 84.0f * ph); // note 120 drawn on DO8
    EXPECT_PRED3(qztest::colourNear, image.getPixelAt(x + 2, y), qzui::col::rosso, 40) << qztest::argb(image.getPixelAt(x + 2, y));
}

TEST_F(EditorTest, CellGridEditsReachTheInstrumentsCells)
{
    auto& grid = *editor->cellGrid;
    grid.setSize(808, 330);
    auto& engine = instrument.engine;
    // Every row starts dark, so the masks expected below hold only the cells this test touches.
    for (auto& row : engine.cellsShown)
        row = 0;
    // A 10 px margin on each side leaves cells of 49.25 by 38.75 px. Row 0 is at the bottom, hence
    // 7 - r: the centre of cell (2, 0) is near (133, 301).
    const float cw = (808.0f - 20.0f) / 16.0f, ch = (330.0f - 20.0f) / 8.0f;
    const auto cell = [&](int c, int r) { return juce::Point<float>(10.0f + (c + 0.5f) * cw, 10.0f + (7 - r + 0.5f) * ch); };

    const auto published = [&engine] { return engine.cellsPattern.published(); };
    // Reads the pattern as published, without waiting for a block. Each row is a bit mask with
    // column c at bit c.
    const auto row = [&engine](int r)
    {
        sg::CellPattern::Grid rows;
        engine.cellsPattern.read(rows);
        return rows[r];
    };
    const auto publishedBefore = published();
    // True marks a press, which picks what the stroke writes from the cell under it: this one is
    // dark, so the stroke lights cells. False carries the stroke on.
    grid.toggleAt(cell(2, 0), true);
    grid.toggleAt(cell(3, 0), false);
    grid.toggleAt(cell(3, 0), false); // staying on a cell writes it once
    grid.toggleAt(cell(4, 1), false);
    // Four calls but three publications, since the repeated cell changes nothing.
    EXPECT_EQ(published(), publishedBefore + 3);
    EXPECT_EQ(row(0), (1 << 2) | (1 << 3));
    EXPECT_EQ(row(1), 1 << 4);
    grid.toggleAt(cell(2, 0), true); // a press on a lit cell starts a clearing stroke
    EXPECT_EQ(row(0), 1 << 3);
    // The cells end at x = 798 and y = 320, so these presses at x = 803 and y = 325 fall in the
    // right and bottom margins and must change nothing.
    grid.toggleAt({ 808.0f - 5.0f, 100.0f }, true);
    grid.toggleAt({ 100.0f, 330.0f - 5.0f }, true);
    EXPECT_EQ(row(0), 1 << 3);
    grid.toggleAt({ 4.0f, 4.0f }, true); // the left and top margins count as column 0 and row 7
    EXPECT_EQ(row(7), 1);

    // The engine takes the edit at its next block.
    juce::MidiBuffer none;
    process(none);
    EXPECT_EQ(engine.cellsShown[1].load(), 1 << 4);
    qzui::CellGrid::clear(instrument);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(row(r), 0);
    qzui::CellGrid::randomise(instrument);
    int lit = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c)
            lit += (row(r) >> c) & 1;
    // The fill is random, so only wide bounds on the 128 cells are checked: neither nearly empty
    // nor more than about half full.
    EXPECT_GT(lit, 4);
    EXPECT_LT(lit, 70);
    qztest::saveScreenshot(qztest::renderComponent(grid, 808, 330), "sorvel-cells");
}

TEST_F(EditorTest, TheReverbTileSwitchesTheEffectAndShowsItsControls)
{
    editor->showPage(5);
    qztest::OnScreen window(*editor, 1440, 900);
    // Renders afresh on each call, so the colour is that of the moment. The same point is clicked
    // below, so the light is also the switch.
    auto led = [this] { return render().getPixelAt(1249, 171); };
    auto* revOn = instrument.apvts.getParameter("revOn");
    // Forced off first, so that the click has to turn the effect on whatever the default is.
    qzse::setInGesture(revOn, 0.0f);
    EXPECT_PRED3(qztest::colourNear, led(), rgb(0x4A4038), 4) << qztest::argb(led());
    qztest::Mouse(*editor).click(1249, 171);
    qztest::pumpFor(20);
    EXPECT_EQ(qzse::plainValue(revOn), 1.0f);
    EXPECT_PRED3(qztest::colourNear, led(), rgb(0x5A9BE0), 4) << qztest::argb(led());
    // The click on the light also selects the tile, and the controls checked next follow that
    // selection.
    EXPECT_EQ(editor->selectedFx, 7);
    screenshot("effects-reverb");

    std::vector<juce::String> shown;
    // Only knobs that are showing in the row at y = 330 count, listed in the order the editor
    // holds them.
    for (auto* k : editor->knobs)
        if (k->isShowing() && k->getY() == 330)
            shown.push_back(k->getComponentID());
    EXPECT_EQ(shown, (std::vector<juce::String> { "revSize", "revSus", "revMix" }));
    juce::MemoryBlock saved;
    instrument.getStateInformation(saved);
    EXPECT_TRUE(juce::String::createStringFromData(saved.getData(), (int) saved.getSize()).isNotEmpty());
    // A second processor that never saw the click, so the value can only have come through the
    // saved state.
    QZSorvelProcessor restored;
    restored.setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(qzse::plainValue(restored.apvts.getParameter("revOn")), 1.0f);
}
