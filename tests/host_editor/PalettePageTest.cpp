/*
 * Drives the editor's macro page through its own labels, knobs and buttons, then checks what
 * reached the processor and the saved state. Each test calls clearHome before it builds its
 * fixture, so the editor never opens on files written by an earlier test. Edits are expected in
 * the processor at once, while what the widgets show in return is checked after a tick. Where the
 * editor's timer is stopped, the test's own ticks do that refreshing.
 */
#include "ColourExpect.h"
#include "EditorSupport.h"

#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

namespace
{
using qzedtest::EditorFixture;

TEST(HostEditorMacros, RenamingTrimsCutsAndFallsBackToTheNumber)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->stopTimer();
    // Index 2 is the third macro, so a blank name falls back to "MACRO 3". The last case types 30
    // characters and keeps the first 24, ending at "x".
    const struct
    {
        const char* typed;
        const char* stored;
    } cases[] = { { "   ", "MACRO 3" },
                  { "  Aria  ", "Aria" },
                  { "abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwx" } };
    for (const auto& c : cases)
    {
        auto& label = fx.editor->macroNames[2];
        // The synchronous notification runs the rename before setText returns, so the stored name
        // can be checked on the next line without a message loop.
        label.setText(c.typed, juce::sendNotificationSync);
        EXPECT_EQ(fx.processor->macros[2].name, c.stored) << c.typed;
        fx.tick();
        EXPECT_EQ(label.getText(), c.stored) << "the label shows the stored name after a tick";
    }
}

TEST(HostEditorMacros, DraggingAKnobSelectsItsMacro)
{
    qzedtest::clearHome();
    qzui::col::applyTheme(true);
    EditorFixture fx;
    fx.editor->tabs[4]->onClick();
    qztest::OnScreen screen(*fx.editor, 1440, 964, 0, 0);
    auto& knob = fx.editor->macroKnobs[5];
    qztest::Mouse mouse(knob);
    // Screen y grows downwards, so a drag of -40 moves up and raises the knob from zero.
    mouse.press(62.0f, 62.0f).drag(0.0f, -40.0f).release();
    EXPECT_EQ(fx.editor->currentMacro, 5);
    // The highlight is in the page's own coordinates. The page starts 64 pixels down the canvas,
    // which is why the same frame is at y 104 in the picture below.
    EXPECT_EQ(fx.editor->pages[4].highlight, juce::Rectangle<int>(886, 40, 152, 214));
    EXPECT_EQ(fx.editor->pages[4].highlightColour, juce::Colour(0xFF5A9BE0));
    EXPECT_GT(fx.value("macro6"), 0.0f);
    EXPECT_TRUE(fx.editor->macroTitle.getText().startsWith("MACRO 6"));
    EXPECT_EQ(fx.processor->selectedMacro.load(), 5);
    {
        auto xml = fx.savedState();
        ASSERT_NE(xml, nullptr);
        // Selection is counted from 0 and parameter names from 1: knob 5 moves "macro6" but is
        // saved as 5.
        EXPECT_EQ(xml->getIntAttribute("macro"), 5);
    }
    fx.tick(); // the last-touched line, as the timer fills it in
    const auto image = fx.render("palette");
    // Inside the frame at canvas (886, 104, 152, 214) the card shows a faint tint of the macro's blue.
    fx.editor->selectMacro(0);
    const auto elsewhere = fx.render();
    // The point is 4 pixels right of and 5 below the frame's corner, so it samples the card's face
    // and not the frame line.
    const auto tinted = image.getPixelAt(890, 109), plain = elsewhere.getPixelAt(890, 109);
    EXPECT_GT(tinted.getBlue(), plain.getBlue());
    EXPECT_NE(tinted, plain);
}

TEST(HostEditorMacros, SavedSelectionOutsideTheRangeIsClamped)
{
    qzedtest::clearHome();
    // The editor is opened by hand so that the bad selection is already stored when it first reads
    // it. With eight macros the last index is 7, and the clamped value must also go back to the
    // processor.
    EditorFixture fx(false);
    fx.processor->selectedMacro.store(9);
    fx.openEditor();
    EXPECT_EQ(fx.editor->currentMacro, 7);
    EXPECT_EQ(fx.processor->selectedMacro.load(), 7);
}
} // namespace

namespace
{
TEST(HostEditorTargetRow, ChoosesClearsAndBoundsADestination)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->stopTimer();
    auto& row = *fx.editor->targetRows[0];
    const auto& target = fx.processor->macros[0].targets[0];
    // The row's kind is the source being shown, the target's kind is what is stored. A free target
    // has kind 0 while its row still shows source 1.
    EXPECT_EQ(row.kind, 1);
    EXPECT_TRUE(row.sources[0]->lit) << "SORVEL for a row never set";
    EXPECT_FALSE(row.lo.isEnabled());
    EXPECT_FALSE(row.clearButton.isEnabled());
    EXPECT_EQ(row.params.getSelectedId(), 0);

    row.sources[1]->onClick(); // STRUMENTO A with slot A empty
    EXPECT_EQ(row.kind, 4);
    EXPECT_EQ(row.params.getNumItems(), 0);
    EXPECT_EQ(row.params.getTextWhenNothingSelected(), "nessuno strumento A");
    EXPECT_EQ(target.kind, 0) << "the destination stays free";

    row.sources[3]->onClick(); // QZ-DORNA: the host's parameters without the eight macros
    ASSERT_GT(row.params.getNumItems(), 0);
    for (const auto& pid : row.pids)
        EXPECT_FALSE(pid.startsWith("macro")) << pid;
    const int gain = row.pids.indexOf("mGain");
    ASSERT_GE(gain, 0);
    // Item ids are the index plus one, because a JUCE combo box uses id 0 for nothing selected.
    row.params.setSelectedId(gain + 1, juce::sendNotificationSync);
    EXPECT_EQ(target.kind, 3);
    EXPECT_EQ(target.pid, "mGain");
    fx.tick();
    EXPECT_TRUE(row.lo.isEnabled());
    EXPECT_EQ(row.params.getSelectedId(), gain + 1);

    row.sources[0]->onClick(); // a set destination pulls the row back to its own source
    EXPECT_EQ(row.kind, 3);
    EXPECT_TRUE(row.sources[3]->lit);

    // With lo at 0.9 and hi at 0.2 the range runs backwards. Neither end may be pushed or swapped
    // to keep them in order.
    row.lo.setValue(0.9, juce::sendNotificationSync);
    row.hi.setValue(0.2, juce::sendNotificationSync);
    EXPECT_NEAR(target.lo, 0.9f, 1e-6f) << "the ends may cross";
    EXPECT_NEAR(target.hi, 0.2f, 1e-6f);
    EXPECT_EQ(fx.processor->macros[0].last, -2.0f);
    EXPECT_FALSE(row.valueText(0.5f).isEmpty());

    row.clearButton.onClick();
    EXPECT_EQ(target.kind, 0);
    EXPECT_TRUE(target.pid.isEmpty());
    EXPECT_EQ(target.lo, 0.0f);
    EXPECT_EQ(target.hi, 1.0f);
    fx.tick();
    EXPECT_TRUE(row.sources[3]->lit) << "the source shown before stays";
    EXPECT_FALSE(row.clearButton.isEnabled());
    EXPECT_TRUE(row.valueText(0.5f).isEmpty());

    // The counter is read before the press, so an equal value afterwards shows that no destination
    // was changed.
    const int before = fx.processor->targetsCounter.load();
    row.lastButton.onClick(); // nothing touched yet
    EXPECT_EQ(fx.processor->targetsCounter.load(), before);
}
} // namespace
