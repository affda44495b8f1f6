// Page CAMPIONATORE: the sample list's values and menu, the waveform view and the zone strip,
// and a map replaced while another page shows.
#include "EditorFixture.h"

#include "support/MenuProbe.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

using namespace qzsetest;

namespace
{
// A mono sample of the given length: silence, then a loud stretch from `loudFrom` to `loudTo`.
sg::SamplePtr makeSample(int note, int frames, int loudFrom, int loudTo, const std::string& name)
{
    auto s = std::make_shared<sg::Sample>();
    s->frames = frames;
    s->channels = 1;
    s->sampleRate = 48000.0;
    s->note = note;
    s->name = name;
    s->data.assign((size_t) frames, 0);
    // The loud stretch runs from loudFrom up to but not including loudTo. Alternating between
    // -20000 and 20000 keeps every frame in it at full strength, so its edges are sharp: with 100
    // and 30000 the first loud frame is 100 and the last 29999.
    for (int i = loudFrom; i < loudTo; ++i)
        s->data[(size_t) i] = (int16_t) ((i % 2) ? 20000 : -20000);
    s->scale = 1.0f / 32767.0f;
    // Given in scaled units, about 0.61, and also set for a silent sample, whose data does not
    // reach it.
    s->peak = 20000.0f * s->scale;
    return s;
}

std::shared_ptr<sg::KeyMap> makeMap(std::vector<sg::SamplePtr> samples)
{
    auto map = std::make_shared<sg::KeyMap>();
    map->name = "prova";
    map->samples = std::move(samples);
    // Called once the samples are in place, since it works on the list as it then stands.
    map->index();
    return map;
}

// The roots differ, 60 for the first file and 72 for the second, so the two can be told apart even
// when their file names are equal.
juce::Array<qzsg::UserFile> twoFiles(const juce::File& a, const juce::File& b)
{
    juce::Array<qzsg::UserFile> files;
    files.add({ a.getFullPathName(), 60 });
    files.add({ b.getFullPathName(), 72 });
    return files;
}

// Turns a point inside a child into the editor's coordinates, which the mouse helper works in.
juce::Point<float> in(juce::Component& editor, juce::Component& c, float x, float y)
{
    return editor.getLocalPoint(&c, juce::Point<float>(x, y));
}
} // namespace

TEST_F(EditorTest, DraggingTheValuesOfARowReachesTheOverridesAndTheSavedState)
{
    instrument.setExternalMap(0, makeMap({ makeSample(60, 4800, 0, 4800, "uno"), makeSample(64, 4800, 0, 4800, "due") }));
    tick();
    qztest::OnScreen window(*editor, 1440, 900);
    auto& list = *editor->sampleList;
    // A heading of 26 px, one whole row of 20 px and half of the next one: y = 56 is the middle of
    // row 1.
    const float rowY = 26 + 20 + 10; // the second row
    // Overrides are stored under the sample's own index, which need not be its row number.
    const int index = instrument.slotMaps[0]->samples[1]->index;
    auto& gains = instrument.sampleOverrides[1][0];
    auto& cents = instrument.sampleOverrides[1][1];

    // Gain moves by 0.1 for each pixel, and upwards raises it: 37 px up gives 3.7. The long drags
    // would reach -40 and 50 and stop at the limits, -24 and 12. The last case starts 70 px
    // further right, in the cents column.
    const struct { float x, dy; bool isCents; float expected; } drags[] {
        { 364 - 100, -37, false, 3.7f }, { 364 - 100, 400, false, -24.0f }, { 364 - 100, -500, false, 12.0f },
        { 364 - 30, 5, true, -3.0f },
    };
    for (const auto& d : drags)
    {
        // Both values are cleared so that every drag starts from zero and its result does not
        // depend on the one before.
        gains[index] = 0.0f;
        cents[index] = 0.0f;
        const auto p = in(*editor, list, d.x, rowY);
        qztest::Mouse(*editor).press(p.x, p.y).drag(0, d.dy).release();
        EXPECT_FLOAT_EQ((d.isCents ? cents : gains)[index].load(), d.expected) << "drag " << d.dy;
    }
    // Dragging in the second row must leave the first sample's gain alone.
    EXPECT_EQ(instrument.sampleOverrides[1][0][instrument.slotMaps[0]->samples[0]->index].load(), 0.0f);

    // The values travel with the saved state.
    gains[index] = 3.7f;
    juce::MemoryBlock saved;
    instrument.getStateInformation(saved);
    QZSorvelProcessor restored;
    restored.setStateInformation(saved.getData(), (int) saved.getSize());
    restored.setExternalMap(0, makeMap({ makeSample(60, 4800, 0, 4800, "uno") }));
    EXPECT_TRUE(instrument.extraState().toXmlString().contains("3.7"));

    // A double click resets only the clicked value.
    cents[index] = 12.0f;
    const auto p = in(*editor, list, 364 - 30, rowY);
    qztest::Mouse(*editor).doubleClick(p.x, p.y);
    EXPECT_EQ(cents[index].load(), 0.0f);
    EXPECT_EQ(gains[index].load(), 3.7f);
}

TEST_F(EditorTest, AMapReplacedWhileAnotherPageShowsIsNeverReadThroughTheOldSample)
{
    instrument.setExternalMap(0, makeMap({ makeSample(60, 48000, 4800, 9600, "vecchio") }));
    tick();
    ASSERT_NE(editor->waveView->sample, nullptr);
    // A weak pointer does not keep the old sample alive, so the test itself cannot hide a release
    // that comes too early.
    std::weak_ptr<sg::Sample> old = editor->waveView->sample;

    editor->showPage(3);
    instrument.setExternalMap(0, makeMap({ makeSample(62, 48000, 100, 40000, "nuovo") }));
    // Blocks run so that the audio side can move to the new map, and the release after each one
    // lets go of maps no longer in use. After 40 rounds a raw pointer to the old sample would have
    // had every chance to go stale.
    for (int i = 0; i < 40; ++i)
    {
        juce::MidiBuffer none;
        process(none);
        instrument.releaseRetiredMaps();
    }
    editor->showPage(1);
    ASSERT_NE(editor->waveView->sample, nullptr);
    EXPECT_EQ(editor->waveView->sample->name, "nuovo");
    editor->snapStart();
    const float frames = 48000.0f;
    // The result tells which sample was read: the new one is loud from frame 100 and gives about
    // 0.0016, while the old one, loud from 4800, would give about 0.0995.
    EXPECT_NEAR(qzse::plainValue(editor->waveView->pStart), (100.0f - 24.0f) / frames, 1e-4f);
    render();
    EXPECT_TRUE(old.expired() || old.lock()->name == "vecchio");
}

TEST_F(EditorTest, SnapFindsTheSoundAndLeavesSilenceAlone)
{
    // The start is placed 24 frames before the first loud frame and the end 480 frames after the
    // last, so the first case gives 76/48000 and 30479/48000. In the second the sound fills the
    // whole sample and both margins are cut off at 0 and 1.
    const struct { int from, to; float start, end; } cases[] {
        { 100, 30000, (100.0f - 24.0f) / 48000.0f, (29999.0f + 480.0f) / 48000.0f },
        { 0, 48000, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        instrument.setExternalMap(0, makeMap({ makeSample(60, 48000, c.from, c.to, "s") }));
        tick();
        editor->snapStart();
        editor->snapEnd();
        EXPECT_NEAR(qzse::plainValue(editor->waveView->pStart), c.start, 2e-4f);
        EXPECT_NEAR(qzse::plainValue(editor->waveView->pEnd), c.end, 2e-4f);
    }
    // Silence, a zero scale and a zero rate change nothing.
    auto odd = makeSample(60, 48000, 0, 0, "muto");
    instrument.setExternalMap(0, makeMap({ odd }));
    tick();
    auto* start = editor->waveView->pStart;
    // A start that no snap would choose, so any movement shows.
    qzse::setPlain(start, 0.2f);
    editor->snapStart();
    EXPECT_NEAR(qzse::plainValue(start), 0.2f, 1e-3f);
    // The sample is shared with the map by pointer, so these changes reach the view without a new
    // map being set.
    odd->scale = 0.0f;
    odd->sampleRate = 0.0;
    editor->snapStart();
    editor->snapEnd();
    EXPECT_NEAR(qzse::plainValue(start), 0.2f, 1e-3f);
}

TEST_F(EditorTest, RemovingARowRemovesThatFileEvenWhenTwoShareItsName)
{
    // Neither file is written to disk. Only the two paths count here, different folders with the
    // same file name.
    const auto a = home.home().getChildFile("uno/pad.wav"), b = home.home().getChildFile("due/pad.wav");
    instrument.userFiles[0] = twoFiles(a, b);
    instrument.setExternalMap(0, nullptr);
    instrument.userFiles[0] = twoFiles(a, b);
    auto map = makeMap({ makeSample(60, 4800, 0, 4800, "pad.wav"), makeSample(72, 4800, 0, 4800, "pad.wav") });
    // The map is put in place by hand to give the list rows to act on, without a load.
    instrument.slotMaps[0] = map;
    auto& list = *editor->sampleList;
    list.slot = 0;

    // Row 1 is b's sample (root 72): removing it keeps a.
    auto& loader = *instrument.userLoaders[0];
    // The path passed along says which file the caller saw in that row, so the row can be checked
    // before anything is removed.
    list.removeRow(1, b.getFullPathName());
    ASSERT_TRUE(qztest::pumpUntil([&] { return !loader.isBusy(); }, 5000));
    ASSERT_EQ(loader.files.size(), 1);
    EXPECT_EQ(loader.files[0].path, a.getFullPathName());

    // A row that now shows another file (the map was replaced meanwhile) is left alone.
    ASSERT_TRUE(qztest::pumpUntil([&] { return instrument.slotMaps[0] == nullptr; }, 5000));
    instrument.slotMaps[0] = map;
    instrument.userFiles[0] = twoFiles(a, b);
    const int changes = instrument.libraryChanges.load();
    // Row 0 belongs to a's file but the path names b, so both calls have to be ignored. The pump
    // that follows gives a load started by mistake time to show.
    list.removeRow(0, b.getFullPathName());
    list.setRootNote(0, b.getFullPathName(), 40);
    qztest::pumpFor(50);
    EXPECT_FALSE(loader.isBusy());
    EXPECT_EQ(instrument.libraryChanges.load(), changes) << "no new load was started";
    // Takes the hand-placed map out again before the fixture is torn down.
    instrument.slotMaps[0] = nullptr;
}

TEST_F(EditorTest, TheWaveViewDrawsTheWindowFadesAndHandles)
{
    auto s = makeSample(60, 48000, 0, 48000, "onda");
    instrument.setExternalMap(0, makeMap({ s }));
    tick();
    auto& view = *editor->waveView;
    // The window covers the middle half of the sample, which leaves a shaded part on each side.
    qzse::setPlain(view.pStart, 0.25f);
    qzse::setPlain(view.pEnd, 0.75f);
    qzse::setPlain(view.pFin, 0.1f);
    const auto image = qztest::renderComponent(view, 648, 226);
    qztest::saveScreenshot(image, "sorvel-waveview");
    // A fade of 0.1 beginning at IN, 0.25, has to end at 0.35 of the sample, to within half a
    // pixel.
    EXPECT_NEAR(view.xOf(0.25f + view.fadeFraction(qzse::plainValue(view.pFin))), view.xOf(0.35f), 0.5f);
    // Outside the window is shaded, inside not: compare a column left of IN with one inside.
    const int left = (int) view.xOf(0.1f), inside = (int) view.xOf(0.5f);
    EXPECT_NE(image.getPixelAt(left, 40), image.getPixelAt(inside, 40));

    // The fade-in handle 5 px right of IN; a press 8 px right of IN has the handle 3 px away.
    qztest::OnScreen window(*editor, 1440, 900);
    editor->timerCallback();
    // Dividing by the view's width turns 5 px into the fade's own unit, so the distance holds for
    // any layout.
    qzse::setPlain(view.pFin, 5.0f / view.area.getWidth());
    view.repaint();
    qztest::pumpFor(30);
    const float inX = view.xOf(0.25f);
    // Both presses share one x position, and the height decides what they take: 60 px below the
    // top edge it is mode 1, at 4 px it is mode 3.
    const struct { float y; int mode; } presses[] { { view.area.getY() + 60.0f, 1 }, { view.area.getY() + 4.0f, 3 } };
    for (const auto& p : presses)
    {
        const auto at = in(*editor, view, inX + 8.0f, p.y);
        qztest::Mouse mouse(*editor);
        mouse.press(at.x, at.y);
        EXPECT_EQ(view.dragMode, p.mode) << "press at " << p.y;
        mouse.release();
    }
}

TEST_F(EditorTest, TheZoneStripColoursKeysByTheSampleTheyPlay)
{
    const auto track = qzui::col::track;
    auto image = qztest::renderComponent(*editor->zoneStrip, 648, 44);
    // The strip shows 88 keys between margins of 6 px on each side, so a key is 636/88 or about
    // 7.2 px wide.
    const float kw = (648.0f - 12.0f) / 88.0f;
    // The first, a middle and the last key stand for the whole strip, which has the plain track
    // colour while no sample is mapped.
    for (int k : { 0, 40, 87 })
        EXPECT_PRED3(qztest::colourNear, image.getPixelAt((int) (6 + k * kw + kw / 2), 22), track, 2);

    auto s = makeSample(60, 4800, 0, 4800, "do");
    instrument.setExternalMap(0, makeMap({ s }));
    tick();
    // With the spread on, the single sample also covers keys far from its root, which the checks
    // at 30 and 100 rely on.
    qzse::setInGesture(instrument.apvts.getParameter("aSpread"), 1.0f);
    editor->zoneStrip->sample = nullptr;
    image = qztest::renderComponent(*editor->zoneStrip, 648, 44);
    qztest::saveScreenshot(image, "sorvel-zonestrip");
    // The strip begins at note 21, so note 60 is key 39 and its middle is sampled at x = 291.
    const auto keyColour = [&](int note) { return image.getPixelAt((int) (6 + (note - 21) * kw + kw / 2), 22); };
    EXPECT_NE(keyColour(60), keyColour(30)) << "the root key is stronger";
    // Keys on either side of the root play the same sample, so they share one colour however far
    // away they are.
    EXPECT_EQ(keyColour(30), keyColour(100));
    // x = 2 lies in the margin, outside the keys, so a covered key has to stand out from the
    // background.
    EXPECT_NE(keyColour(30), image.getPixelAt(2, 22));
}

TEST_F(EditorTest, TheRowMenuOffersFileActionsOnlyForTheSlotsOwnSamples)
{
    instrument.setExternalMap(0, makeMap({ makeSample(60, 4800, 0, 4800, "uno") }));
    tick();
    qztest::OnScreen window(*editor, 1440, 900);
    auto& list = *editor->sampleList;
    const auto row = in(*editor, list, 100.0f, 26.0f + 10.0f);
    // With the source at 0 the menu has three entries; at 1, the user's own samples, the file
    // actions raise it to six.
    const struct { float srcA; size_t entries; } cases[] { { 0.0f, 3 }, { 1.0f, 6 } };
    for (const auto& c : cases)
    {
        qzse::setInGesture(instrument.apvts.getParameter("srcA"), c.srcA);
        qztest::Mouse(*editor).click(row.x, row.y, qztest::rightButton);
        ASSERT_TRUE(qztest::waitForMenu());
        const auto items = qztest::menuItems();
        // Closed before the checks, so a failure does not leave a menu open for the next pass.
        qztest::dismissMenus();
        EXPECT_EQ(items.size(), c.entries) << "srcA " << c.srcA;
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].text, "uno");
    }
    // "Suona solo questo" selects the row and switches the slot to its single sample.
    qztest::Mouse(*editor).click(row.x, row.y, qztest::rightButton);
    ASSERT_TRUE(qztest::waitForMenu());
    ASSERT_TRUE(qztest::pickMenuItem("Suona solo questo (SINGOLO)"));
    // One choice from the menu sets both things: the slot's single-sample switch and the number of
    // the selected sample, here 0 for the first row.
    EXPECT_EQ(qzse::plainValue(instrument.apvts.getParameter("aSingle")), 1.0f);
    EXPECT_EQ(instrument.selectedSample[0].load(), 0);
}
