// What the editor window opens over itself, as a user sees it: popup menus and message boxes in the
// program's colours (JUCE draws both in its default look unless the program's reaches them), and the
// tooltips its controls carry.
#include "EditorSupport.h"

#include "support/BoxProbe.h"
#include "support/ComponentImage.h"
#include "support/MenuProbe.h"
#include "support/OnScreen.h"
#include "widgets/LookAndFeel.h"
#include "widgets/Palette.h"

#include <gtest/gtest.h>

namespace
{
using qzedtest::EditorFixture;

// The share of a window's pixels within a small tolerance of a colour: its face, whatever the text,
// icons or a highlighted row under the pointer cover.
double shareOf(juce::Component& window, juce::Colour colour)
{
    const auto image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    int near = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            near += qztest::colourNear(image.getPixelAt(x, y), colour, 3) ? 1 : 0;
    return (double) near / (double) juce::jmax(1, image.getWidth() * image.getHeight());
}

TEST(HostEditorPopups, MenusAndBoxesDrawInTheProgramsColoursInBothThemes)
{
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        qzedtest::clearHome();
        if (!dark)
        {
            qzedtest::dataFolder().createDirectory();
            qzedtest::themeFile().replaceWithText("chiaro", false, false, nullptr);
        }
        {
            EditorFixture fx;
            qztest::OnScreen screen(*fx.editor, 1440, 964, 0, 0);
            ASSERT_EQ(qzui::col::darkTheme, dark);

            fx.editor->presetButton->onClick();
            ASSERT_TRUE(qztest::waitForMenu());
            auto* menu = qztest::openMenu();
            ASSERT_NE(menu, nullptr);
            EXPECT_GT(shareOf(*menu, qzui::col::panel), 0.5) << "the menu's face is the palette's panel";
            qztest::dismissMenus();

            fx.editor->themeClicked(); // tells in a box that the theme changes at the next opening
            ASSERT_TRUE(qztest::waitForBox());
            auto* box = qztest::openBox();
            ASSERT_NE(box, nullptr);
            EXPECT_GT(shareOf(*box, qzui::col::panel), 0.5) << "the box's face is the palette's panel";
            qztest::closeBoxes();
        }
        EXPECT_EQ(dynamic_cast<qzui::LookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr)
            << "the program's look stays the default only while an editor is open";
    }
}

TEST(HostEditorPopups, AMacroNameShowsHowToRenameItUnderThePointer)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->tabs[4]->onClick();
    qztest::OnScreen screen(*fx.editor, 1440, 964, 0, 0);
    juce::TooltipWindow* tips = nullptr;
    for (auto* child : fx.editor->getChildren())
        if (auto* t = dynamic_cast<juce::TooltipWindow*>(child))
            tips = t;
    ASSERT_NE(tips, nullptr) << "the editor's window shows no tooltips";
    auto& name = fx.editor->macroNames[2];
    EXPECT_EQ(tips->getTipFor(name), "doppio clic per rinominare");

    juce::Desktop::setMousePosition(name.getScreenBounds().getCentre());
    ASSERT_TRUE(qztest::pumpUntil([tips] { return tips->isVisible(); }, 10000)) << "the tip never showed";
    EXPECT_LT(tips->getBounds().getCentre().getDistanceFrom(name.getScreenBounds().getCentre()), 120)
        << "the tip shows beside the name";
    juce::Desktop::setMousePosition({ 1500, 1100 });
}
} // namespace
