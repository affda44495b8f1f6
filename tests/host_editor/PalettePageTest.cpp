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
    mouse.press(62.0f, 62.0f).drag(0.0f, -40.0f).release();
    EXPECT_EQ(fx.editor->currentMacro, 5);
    EXPECT_EQ(fx.editor->pages[4].highlight, juce::Rectangle<int>(886, 40, 152, 214));
    EXPECT_EQ(fx.editor->pages[4].highlightColour, juce::Colour(0xFF5A9BE0));
    EXPECT_GT(fx.value("macro6"), 0.0f);
    EXPECT_TRUE(fx.editor->macroTitle.getText().startsWith("MACRO 6"));
    EXPECT_EQ(fx.processor->selectedMacro.load(), 5);
    if (fx.savesSessions())
    {
        auto xml = fx.savedState();
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getIntAttribute("macro"), 5);
    }
    const auto image = fx.render("palette");
    // Inside the frame at canvas (886, 104, 152, 214) the card shows a faint tint of the macro's blue.
    fx.editor->selectMacro(0);
    const auto elsewhere = fx.render();
    const auto tinted = image.getPixelAt(890, 109), plain = elsewhere.getPixelAt(890, 109);
    EXPECT_GT(tinted.getBlue(), plain.getBlue());
    EXPECT_NE(tinted, plain);
}

TEST(HostEditorMacros, SavedSelectionOutsideTheRangeIsClamped)
{
    qzedtest::clearHome();
    EditorFixture fx(false);
    fx.processor->selectedMacro.store(9);
    fx.openEditor();
    EXPECT_EQ(fx.editor->currentMacro, 7);
    EXPECT_EQ(fx.processor->selectedMacro.load(), 7);
}
} // namespace
