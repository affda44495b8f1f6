// The editor as it opens, its pages, edited slot, effect selection and visibility groups, and
// files dropped on it through the window.
#include "EditorFixture.h"

#include "sorvel/SampleFolder.h"

#include "support/OnScreen.h"

#include <unistd.h>

using namespace qzsetest;

namespace
{
// Takes a 24-bit RRGGBB value and fills in the alpha byte, so 0xEE8A3C becomes 0xFFEE8A3C.
// juce::Colour reads the top byte as alpha; without the OR the colour would be fully transparent
// and match nothing that was drawn.
juce::Colour rgb(juce::uint32 v)
{
    return juce::Colour(0xff000000u | v);
}
} // namespace

TEST_F(EditorTest, OpensOnTheSamplerPageWithItsHeader)
{
    EXPECT_EQ(editor->shownPage, 1);
    EXPECT_EQ(editor->editSlot, 0);
    EXPECT_EQ(editor->selectedFx, 0);
    tick();
    const auto image = render();
    screenshot("opening");

    // The selected tab's bar, and the seven colour bars under the title.
    EXPECT_PRED3(qztest::colourNear, image.getPixelAt(363, 144), rgb(0xEE8A3C), 6) << qztest::argb(image.getPixelAt(363, 144));
    // The bars stand 22 px apart, so bar 0 is sampled at x = 299 and bar 6 at x = 431, in the
    // order of this table.
    const juce::uint32 bars[7] { 0xE0503F, 0xEE8A3C, 0xF0BF4C, 0x8CBF5C, 0x4CB0B6, 0x5A9BE0, 0xC070A0 };
    for (int i = 0; i < 7; ++i)
        EXPECT_PRED3(qztest::colourNear, image.getPixelAt(299 + 22 * i, 84), rgb(bars[i]), 2) << "bar " << i;

    EXPECT_EQ(qzui::SampleList::emptyText(0), "Nessun campione: AGGIUNGI FILE carica i tuoi (o scegli Pianoforte).");
    // The expected texts are made from the instrument's own values with no host attached, so these
    // lines check its starting values and the wording together.
    EXPECT_EQ(QZSorvelEditor::Back::tempoText(instrument.hostBpm.load()), "120.0");
    EXPECT_EQ(QZSorvelEditor::Back::transportText(instrument.hostPlaying.load()), "BPM  DAW FERMA");
    EXPECT_EQ(QZSorvelEditor::Back::voicesText(instrument.activeVoices.load()), "voci 0");
    // The status text is read under the library's lock, which is then held until the test returns.
    const juce::ScopedLock lock(instrument.libraryHolder->lock);
    EXPECT_EQ(instrument.libraryHolder->status, "Suoni dagli strumenti A e B di QZ-Dorna");
}

// Each page as it shows: its own tab carries the bar in the page's colour, the other tabs none, and
// below the tabs every page draws a picture of its own.
TEST_F(EditorTest, EveryPageShowsItsTabAndItsOwnPicture)
{
    // Indexed by tab number, so the order here must follow the order of the tabs.
    const juce::Colour accents[6] { qzui::col::rosso, qzui::col::arancio, qzui::col::blu,
                                    qzui::col::muschio, qzui::col::ocra, qzui::col::turchese };
    // Samples the middle of a tab's bar. Tabs repeat every 234 px from x = 16, which puts tab 0 at
    // x = 129, tab 1 at 363 and tab 5 at 1299.
    const auto barOf = [](const juce::Image& image, int tab) { return image.getPixelAt(16 + 234 * tab + 113, 144); };
    std::vector<juce::Image> bodies;
    for (int page = 0; page < 6; ++page)
    {
        SCOPED_TRACE(page);
        editor->showPage(page);
        tick(2);
        EXPECT_EQ(editor->shownPage, page);
        const auto image = render();
        qztest::saveScreenshot(image, "sorvel-page-" + juce::String(page));
        // Both sides are booleans: the shown tab has to match its accent and each other tab has to
        // miss its own. A bar left lit from the page before fails here as surely as a missing one.
        for (int tab = 0; tab < 6; ++tab)
            EXPECT_EQ(qztest::colourNear(barOf(image, tab), accents[tab], 6), tab == page)
                << "tab " << tab << ": " << qztest::argb(barOf(image, tab));
        // The crop starts at y = 160, below the bars sampled at y = 144, and runs to the bottom at
        // 900. A moved bar therefore cannot make two pages count as different.
        bodies.push_back(image.getClippedImage({ 0, 160, 1440, 740 }));
        // Each page is compared with all the pages before it, 15 pairs in the end. A pair must
        // differ in more than 53280 pixels, a twentieth of the cropped area.
        for (int before = 0; before < page; ++before)
            EXPECT_GT(qztest::differingPixels(bodies[(size_t) before], bodies.back()), 1440 * 740 / 20)
                << "pages " << before << " and " << page << " look nearly alike";
    }
}

TEST_F(EditorTest, PagesEffectsAndSlotsAreLimitedToTheirRange)
{
    // Requests outside the range land on the nearest end, so -3 gives page 0 and 9 gives page 5,
    // while 2 passes unchanged.
    const struct { int asked, page; } pages[] { { -3, 0 }, { 9, 5 }, { 2, 2 } };
    for (const auto& c : pages)
    {
        editor->showPage(c.asked);
        EXPECT_EQ(editor->shownPage, c.page);
        // Checking all six catches a page or tab that stays on after the switch, which a look at
        // the requested one alone would miss.
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(editor->pages[(size_t) i].isVisible(), i == c.page);
            EXPECT_EQ(editor->tabs[(size_t) i].getToggleState(), i == c.page);
        }
    }
    // There are nine tiles, numbered 0 to 8, so 12 is held at 8.
    const struct { int asked, tile; } tiles[] { { 12, 8 }, { -1, 0 }, { 5, 5 } };
    for (const auto& c : tiles)
    {
        editor->selectFx(c.asked);
        EXPECT_EQ(editor->selectedFx, c.tile);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(editor->fxTiles[(size_t) k]->selected, k == c.tile);
    }
    // Only slots 0 and 1 exist, so 7 ends on 1 and -2 on 0, and the two pills must agree with the
    // result.
    const struct { int asked, slot; } slots[] { { 7, 1 }, { -2, 0 } };
    for (const auto& c : slots)
    {
        editor->setEditSlot(c.asked);
        EXPECT_EQ(editor->editSlot, c.slot);
        EXPECT_EQ(editor->slotPills[0]->on, c.slot == 0);
        EXPECT_EQ(editor->slotPills[1]->on, c.slot == 1);
    }
}

TEST_F(EditorTest, SlotGroupsShowTheEditedSlotAndItsReadingMode)
{
    auto* tuned = widgetOn<qzui::Toggle>(1, "tuned");
    ASSERT_NE(tuned, nullptr);
    EXPECT_TRUE(tuned->isVisible());
    // The knob pointer stays the same across the switch; changing the slot hides this widget and
    // does not reuse it for slot B.
    editor->setEditSlot(1);
    EXPECT_FALSE(tuned->isVisible());

    // The mode panel follows "bMode" however it changes, within four ticks.
    auto* slices = widgetOn<qzui::Knob>(1, "slN");
    auto* bMode = instrument.apvts.getParameter("bMode");
    // The host-facing setter takes a normalised value, so the plain choice 3 is converted first.
    // Going through the parameter and not through a click shows that the panel follows changes
    // made elsewhere.
    bMode->setValueNotifyingHost(bMode->convertTo0to1(3.0f));
    tick(4);
    ASSERT_NE(slices, nullptr);
    // Several widgets can carry the same identifier, one for each slot, so finding one proves
    // little. Counting the visible ones shows that exactly one panel is up.
    int shownSliceKnobs = 0;
    for (auto* c : editor->pages[1].getChildren())
        if (c->getComponentID() == "slN" && c->isVisible())
            ++shownSliceKnobs;
    EXPECT_EQ(shownSliceKnobs, 1) << "only slot B's SLICE panel shows";
    // Groups are indexed by slot and then by mode. With mode 3 chosen, the widgets of slot B's
    // mode 0 must all be hidden.
    for (auto* c : editor->modeGroups[1][0])
        EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(editor->removeMinePill->isVisible()) << "slot B has no map";
}

namespace
{
// A sine written by the framework's WAV writer.
void writeWav(const juce::File& file, double frequency, double seconds = 0.3)
{
    // Creates missing parents, so a caller can ask for a nested path such as "deep/LA4.wav"
    // directly.
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    // The writer takes over the stream it is given. Its destruction at the end of this function
    // completes the file, so a caller can load the result straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    // The default 0.3 seconds gives 14400 frames at 48000 Hz, at half of full scale.
    juce::AudioBuffer<float> buffer(1, (int) (48000 * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample(0, i, 0.5f * (float) std::sin(juce::MathConstants<double>::twoPi * frequency * i / 48000.0));
    writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}
} // namespace

TEST_F(EditorTest, DroppedFilesAndFoldersLoadIntoTheEditedSlotAndPlay)
{
    const auto folder = home.home().getChildFile("drop");
    // Each tone agrees with its file name: 261.63 Hz is note 60, 392 Hz is note 67 and 440 Hz is
    // note 69. The expected roots are therefore the same whether name or pitch decides.
    writeWav(folder.getChildFile("DO4.wav"), 261.63);
    writeWav(folder.getChildFile("deep/LA4.wav"), 440.0);
    folder.getChildFile("deep/notes.txt").replaceWithText("not a sample");
    // A link back up the tree must not make the search go round.
    folder.getChildFile("deep/loop").createSymbolicLink(folder, true);
    writeWav(home.home().getChildFile("single/SOL4.wav"), 392.0);

    // Starts away from page 1, so that finding page 1 afterwards shows the drop itself switched to
    // it.
    editor->showPage(3);
    qztest::OnScreen window(*editor, 1440, 900);
    juce::ComponentPeer::DragInfo drop;
    // One drop mixes a folder with a single file from outside it, and both have to end in the same
    // map.
    drop.files = { folder.getFullPathName(), home.home().getChildFile("single/SOL4.wav").getFullPathName() };
    drop.position = { 700, 400 };
    window.peer().handleDragMove(drop);
    EXPECT_TRUE(window.peer().handleDragDrop(drop));
    // Loading goes on after the drop call has returned, so the message loop has to run until the
    // map arrives, for at most ten seconds.
    ASSERT_TRUE(qztest::pumpUntil([this] { return instrument.slotMaps[0] != nullptr; }, 10000));
    EXPECT_EQ(editor->shownPage, 1);

    const auto& map = *instrument.slotMaps[0];
    // Two samples come from the folder and its subfolder and one from the single file. A text file
    // taken as a sample, or a file met twice through the link, would change the count.
    ASSERT_EQ(map.samples.size(), 3u);
    std::vector<int> roots;
    for (const auto& s : map.samples)
        roots.push_back(s->note);
    // The roots come out in ascending order, although the folder holding 60 and 69 was listed
    // before the file with 67.
    EXPECT_EQ(roots, (std::vector<int> { 60, 67, 69 }));
    // Loading also has to switch the slot's source to the user's samples, or the note below would
    // not play them.
    EXPECT_EQ(instrument.apvts.getRawParameterValue("srcA")->load(), 1.0f);

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    instrument.processBlock(buffer, midi);
    juce::MidiBuffer none;
    // Counting the block with the note-on, five blocks or 2560 frames go by before the level is
    // read, which gives the note time to sound.
    for (int i = 0; i < 4; ++i)
        instrument.processBlock(buffer, none);
    EXPECT_GT(buffer.getMagnitude(0, 512), 0.001f);
}

// A dropped folder whose search met its entry cap says so in the slot's status, as the
// instrument's own folder search does; the next drop, searched whole, clears the notice.
TEST_F(EditorTest, ADroppedFolderCutShortByTheSearchCapsIsReported)
{
    const auto huge = home.home().getChildFile("huge");
    const auto many = huge.getChildFile("many");
    ASSERT_TRUE(many.createDirectory());
    for (int i = 0; i <= 100000; ++i) // hard links: cheap to make, and an inode takes some 65000 of them
    {
        // A new original is made at 0, 50000 and 100000. The first two take 50000 links each and
        // the third takes one, which keeps every inode below its limit while "many" receives
        // 100001 entries.
        const auto original = huge.getChildFile("x" + juce::String(i / 50000) + ".txt");
        if (i % 50000 == 0)
        {
            ASSERT_TRUE(original.create());
        }
        // link() returns 0 on success. Stopping at the first failure keeps a half-filled folder
        // from being taken for a search that was not cut.
        ASSERT_EQ(::link(original.getFullPathName().toRawUTF8(),
                         many.getChildFile("x" + juce::String(i) + ".txt").getFullPathName().toRawUTF8()), 0);
    }
    const auto small = home.home().getChildFile("small");
    writeWav(small.getChildFile("LA4.wav"), 440.0);

    const juce::String cutText(qzsg::folderSearchCutText);
    // The search's result is posted to the message thread before its job ends.
    const auto dropAndSettle = [this](const juce::File& folder) {
        // The order of the waits matters. The search ends first, then pumping delivers its posted
        // result, which starts the loader, and only then does waiting for the loader mean
        // anything. Without the pump the loader could still look idle and the wait would end at
        // once. The last tick lets the status line catch up.
        editor->filesDropped({ folder.getFullPathName() }, 700, 400);
        ASSERT_TRUE(editor->dropCollector.waitUntilIdle(20000));
        qztest::pumpFor(100);
        ASSERT_TRUE(qztest::pumpUntil([this] { return !instrument.userLoaders[0]->isBusy(); }, 10000));
        tick();
    };

    dropAndSettle(huge);
    EXPECT_TRUE(editor->statusLine->text.contains(cutText)) << editor->statusLine->text;
    // The flag belongs to the slot that received the drop, so slot B's must stay clear.
    EXPECT_TRUE(instrument.folderSearchCut[0].load());
    EXPECT_FALSE(instrument.folderSearchCut[1].load());

    dropAndSettle(small);
    EXPECT_FALSE(editor->statusLine->text.contains(cutText)) << editor->statusLine->text;
    EXPECT_TRUE(editor->statusLine->text.contains("campioni tuoi nello slot A")) << editor->statusLine->text;
    ASSERT_NE(instrument.slotMaps[0], nullptr);
    // One sample shows that the second drop was really loaded and did more than clear the notice.
    EXPECT_EQ(instrument.slotMaps[0]->samples.size(), 1u);
}
