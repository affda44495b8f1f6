// MIDI learn from the editor's side: the links on the instrument's controller map, the learn
// menu on a right-click and a Ctrl-click, the blinking mark, and a learning completed in a block.
#include "EditorFixture.h"

#include "support/AllocationCounter.h"
#include "support/MenuProbe.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

using namespace qzsetest;

namespace
{
// Reduces menu items to their labels in menu order, so a whole menu can be compared with a list in
// one step.
std::vector<juce::String> texts(const std::vector<qztest::MenuItem>& items)
{
    std::vector<juce::String> result;
    for (const auto& item : items)
        result.push_back(item.text);
    return result;
}

// Builds the MIDI of one block: a single controller message on channel 1 at the block's first
// frame.
juce::MidiBuffer controller(int number, int value = 64)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, number, value), 0);
    return midi;
}
} // namespace

TEST_F(EditorTest, AFreshInstrumentHasControllerOneOnMorphOnly)
{
    int assigned = 0;
    for (auto* k : editor->knobs)
    {
        // cc() gives -1 for a widget without a controller, so 0 and above count as assigned.
        const int cc = k->link.cc();
        if (cc >= 0)
        {
            ++assigned;
            EXPECT_EQ(k->getComponentID(), "morph");
            EXPECT_EQ(cc, 1);
        }
    }
    EXPECT_EQ(assigned, 2) << "the MORPH knobs of pages SUONO and CAMPIONATORE";
    for (auto* t : editor->toggles)
        EXPECT_EQ(t->link.cc(), -1);
}

TEST_F(EditorTest, RightAndCtrlClicksOpenTheLearnMenu)
{
    editor->showPage(0);
    qztest::OnScreen window(*editor, 1440, 900);
    auto* cutoff = widgetOn<qzui::Knob>(0, "cutoff");
    ASSERT_NE(cutoff, nullptr);
    // The mouse works in editor coordinates, so a point inside the knob is converted first. The
    // page has to be showing, or the click would land on another page's widget.
    const auto centre = editor->getLocalPoint(cutoff, juce::Point<int>(38, 26)).toFloat();
    const std::vector<juce::String> expected { "Nessun CC assegnato", "MIDI Learn: muovi un controllo MIDI", "Rimuovi assegnazione" };
    // Both ways of asking must give the same menu. Each pass closes its menu, so the next wait
    // cannot be met by the one before.
    for (auto mods : { qztest::rightButton, qztest::ctrl })
    {
        qztest::Mouse(*editor).click(centre.x, centre.y, mods);
        ASSERT_TRUE(qztest::waitForMenu());
        const auto items = qztest::menuItems();
        EXPECT_EQ(texts(items), expected);
        ASSERT_EQ(items.size(), 3u);
        // With no controller assigned there is nothing to remove, so that entry is shown but
        // disabled.
        EXPECT_FALSE(items[2].enabled);
        qztest::dismissMenus();
    }
}

TEST_F(EditorTest, AnArmedKnobBlinksAndTheNextSuitableControllerBindsIt)
{
    auto* cutoff = widgetOn<qzui::Knob>(0, "cutoff");
    ASSERT_NE(cutoff, nullptr);
    tick();
    cutoff->link.learn();
    EXPECT_TRUE(cutoff->link.isLearning());

    // The mark flips every 8 ticks of 33 ms (about 264 ms), the other widgets stay still.
    std::vector<bool> phases;
    // Over 24 ticks the mark flips three times. If one flip falls on the first recorded tick, it
    // has no earlier phase to be compared with and two are counted, hence the range of two to
    // three.
    for (int i = 0; i < 24; ++i)
    {
        tick();
        phases.push_back(cutoff->blink);
    }
    int flips = 0;
    for (size_t i = 1; i < phases.size(); ++i)
        flips += phases[i] != phases[i - 1] ? 1 : 0;
    EXPECT_GE(flips, 2);
    EXPECT_LE(flips, 3);

    // In the MIDI standard 0 and 32 select banks, 64 is the sustain pedal and 120 silences all
    // sound. The knob must let them pass and stay armed.
    for (int ignored : { 0, 32, 64, 120 })
    {
        auto midi = controller(ignored);
        process(midi);
        EXPECT_TRUE(cutoff->link.isLearning()) << "CC " << ignored;
    }
    auto midi = controller(21, 100);
    // The message that binds the knob also moves it: value 100 sets the parameter to 100/127,
    // about 0.787, in the same block.
    process(midi);
    EXPECT_FALSE(cutoff->link.isLearning());
    EXPECT_EQ(cutoff->link.cc(), 21);
    EXPECT_NEAR(instrument.apvts.getParameter("cutoff")->getValue(), 100.0f / 127.0f, 1e-4f);
    // Every knob of the same parameter shows the same controller.
    auto* cutoffOnPage2 = widgetOn<qzui::Knob>(2, "cutoff");
    ASSERT_NE(cutoffOnPage2, nullptr);
    EXPECT_EQ(cutoffOnPage2->link.cc(), 21);

    qztest::OnScreen window(*editor, 1440, 900);
    editor->showPage(0);
    const auto centre = editor->getLocalPoint(cutoff, juce::Point<int>(38, 26)).toFloat();
    qztest::Mouse(*editor).click(centre.x, centre.y, qztest::rightButton);
    ASSERT_TRUE(qztest::waitForMenu());
    const auto items = qztest::menuItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].text, "Assegnato al CC 21");
    // Picks from the menu still open since the right-click, so the removal goes through the same
    // path as the user's.
    qztest::pickMenuItem("Rimuovi assegnazione");
    EXPECT_EQ(cutoff->link.cc(), -1);
}

TEST_F(EditorTest, LinksOfUnknownIdentifiersDisarmAndForgetNothing)
{
    auto link = editor->makeLink("nonEsiste");
    // Pretends another parameter is already armed, so the -1 below can only come from learn() and
    // not from the starting state.
    instrument.learnParam = 5;
    const int counter = instrument.learnCounter.load();
    link.learn();
    EXPECT_EQ(instrument.learnParam.load(), -1);
    EXPECT_EQ(link.cc(), -1);
    link.forget();
    // Forgetting an unknown parameter must leave controller 1 on "morph", the assignment a fresh
    // instrument starts with.
    EXPECT_EQ(instrument.ccMap[1].load(), instrument.parameterIndex("morph"));
    // learn() and forget() each raise the counter by one even though neither found a parameter.
    EXPECT_EQ(instrument.learnCounter.load(), counter + 2);
}

TEST_F(EditorTest, BlocksWithTheEditorOpenAllocateNothing)
{
    // A sample in slot A, so the keyboard's note starts a voice.
    auto sample = std::make_shared<sg::Sample>();
    sample->frames = 48000;
    sample->data.assign(48000, 8000);
    // The peak is worked out from the same constant level and scale as the data, so the hand-made
    // sample agrees with itself.
    sample->peak = 8000.0f * sample->scale;
    sample->name = "tono";
    auto map = std::make_shared<sg::KeyMap>();
    map->samples.push_back(sample);
    map->index();
    instrument.setExternalMap(0, map);
    qzse::setInGesture(instrument.apvts.getParameter("srcA"), 1.0f);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // Room is reserved now, so that events added to this buffer later do not make it grow inside
    // the counted stretch.
    midi.ensureSize(1024);
    // Eight blocks run first, so that work done once at the start or on a new map is over before
    // counting begins.
    for (int i = 0; i < 8; ++i)
        instrument.processBlock(buffer, midi);
    auto* cutoff = widgetOn<qzui::Knob>(0, "cutoff");
    ASSERT_NE(cutoff, nullptr);
    cutoff->link.learn();
    // The keyboard's note waits for the next processed block, so the voice starts inside the
    // counted stretch, together with the learning.
    instrument.keyboardState.noteOn(1, 60, 0.8f);
    tick();
    int64_t allocations = 0;
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 21, 90), 10);
        // Counting starts after the event has been added, so the test's own work stays out of the
        // total. The total is copied out before the brace ends the counter's life.
        qztest::AllocationCounter counter;
        instrument.processBlock(buffer, midi);
        // Emptied so that the following 16 blocks do not receive the controller message again.
        midi.clear();
        for (int i = 0; i < 16; ++i)
            instrument.processBlock(buffer, midi);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    // Shows that the counted blocks did real work: the knob was bound and a voice is playing.
    // Without this, idle blocks would pass too.
    EXPECT_EQ(cutoff->link.cc(), 21);
    EXPECT_GT(instrument.activeVoices.load(), 0);
}
