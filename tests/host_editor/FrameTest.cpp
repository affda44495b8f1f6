/*
 * Checks the editor's frame and mix page: theme choice, window scaling, tabs, view state, empty
 * lanes, meters and the enabling of band controls. The tests start from an emptied home folder,
 * build a fixture, call the controls' click handlers directly and read back widgets, rendered
 * pixels, files or the processor's state. What the editor reads while opening, such as the theme
 * file or the stored page, has to be in place before the editor is created. Tests that count timer
 * steps stop the editor's timer and tick it by hand.
 */
#include "ColourExpect.h"
#include "EditorSupport.h"

#include "host_editor/Utf8.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using qzedtest::EditorFixture;

// Returns the content unchanged, line ends included, so a comparison also catches a stray newline.
// A file that cannot be read gives an empty string.
juce::String fileText(const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData(m);
    return m.toString();
}

TEST(HostEditorTheme, StoredChoiceDecidesTheHeaderColour)
{
    // Only the exact lower-case word selects the light theme, with white space around it ignored.
    // A missing file, a capital letter or an extra character all give the dark header.
    const struct
    {
        const char* content; // nullptr: no file
        juce::uint32 header;
    } cases[] = { { nullptr, 0xFF15110E }, { " chiaro\n", 0xFFEDEAE4 }, { "Chiaro", 0xFF15110E }, { "chiaro!", 0xFF15110E } };
    for (const auto& c : cases)
    {
        // The folder is emptied and the file written before the fixture opens the editor; a file
        // written later would come too late for the header's colour.
        qzedtest::clearHome();
        if (c.content != nullptr)
        {
            qzedtest::dataFolder().createDirectory();
            qzedtest::themeFile().replaceWithText(c.content, false, false, nullptr);
        }
        EditorFixture fx;
        const auto image = fx.render(c.content == nullptr ? "frame-dark" : juce::String("frame-") + (c.header == 0xFFEDEAE4 ? "light" : "dark-bad-file"));
        EXPECT_COLOUR(image.getPixelAt(1432, 30), juce::Colour(c.header)) << (c.content ? c.content : "(no file)");
    }
}

TEST(HostEditorTheme, PillWritesTheChoiceAndSaysSo)
{
    qzedtest::clearHome();
    EditorFixture fx;
    EXPECT_EQ(fx.editor->themeButton->text, "SCURO");
    fx.editor->themeButton->onClick();
    EXPECT_EQ(fileText(qzedtest::themeFile()), "chiaro");
    // Six bytes are the six letters alone, with no byte order mark and no newline.
    EXPECT_EQ(qzedtest::themeFile().getSize(), 6);
    EXPECT_EQ(fx.editor->themeButton->text, "CHIARO");
    // The box opens asynchronously, so the message loop has to run before it can be found.
    ASSERT_TRUE(qztest::pumpUntil([] { return qzedtest::findBox("Tema chiaro") != nullptr; }));
    EXPECT_TRUE(qzedtest::pressBoxButton("Tema chiaro", "OK"));
    fx.editor->themeButton->onClick();
    EXPECT_EQ(fileText(qzedtest::themeFile()), "scuro");
    EXPECT_EQ(fx.editor->themeButton->text, "SCURO");
    EXPECT_TRUE(qzedtest::pressBoxButton("Tema scuro", "OK"));

    // The theme file's place taken by a folder that holds something: the write fails and the pill says so.
    qzedtest::themeFile().deleteFile();
    // Creating the child also creates its parent folder under the theme file's name, and a folder
    // that is not empty cannot simply be replaced by a file.
    qzedtest::themeFile().getChildFile("occupato").create();
    fx.editor->themeButton->onClick();
    EXPECT_EQ(fx.editor->themeButton->text, "NON SALVATO");
    EXPECT_TRUE(qzedtest::pressBoxButton("Tema non salvato", "OK"));
    // This click would have chosen the light theme, so its success box must be absent when the
    // write fails.
    EXPECT_EQ(qzedtest::findBox("Tema chiaro"), nullptr);
}

TEST(HostEditorFrame, WindowOpensScaledAndKeepsItsProportions)
{
    qzedtest::clearHome();
    EditorFixture fx(false);
    // Created through the processor, as a host does, to get the opening size and not the fixture's
    // design size. It is declared after the fixture so that it is destroyed before the processor.
    std::unique_ptr<QZDornaEditor> editor(dynamic_cast<QZDornaEditor*>(fx.processor->createEditor()));
    ASSERT_NE(editor, nullptr);
    // The opening scale is 0.85: 1440 * 0.85 = 1224 and 964 * 0.85 = 819.4, cut to 819. The limits
    // below are 4/3 of the design size (1920 by 1285) and half of it (720 by 482).
    EXPECT_EQ(editor->getWidth(), 1224);
    EXPECT_EQ(editor->getHeight(), 819);
    EXPECT_NEAR(editor->content.getTransform().mat00, 0.85f, 1e-6f);
    editor->setBoundsConstrained({ 0, 0, 4000, 4000 });
    EXPECT_EQ(editor->getBounds().getWidth(), 1920);
    EXPECT_EQ(editor->getBounds().getHeight(), 1285);
    editor->setBoundsConstrained({ 0, 0, 100, 100 });
    EXPECT_EQ(editor->getWidth(), 720);
    EXPECT_EQ(editor->getHeight(), 482);
    EXPECT_NEAR(editor->content.getTransform().mat00, 0.5f, 1e-6f);
    editor->setBoundsConstrained({ 0, 0, 1440, 1400 });
    EXPECT_NEAR((double) editor->getWidth() / editor->getHeight(), 1440.0 / 964.0, 0.01);
}

TEST(HostEditorFrame, TabsShowOnePageAndTheFirstIsLit)
{
    qzedtest::clearHome();
    EditorFixture fx;
    auto image = fx.render();
    // Each probe lies 6 pixels inside a tab's left edge at mid-height; tabs are 98 wide and start
    // 104 apart.
    EXPECT_COLOUR(image.getPixelAt(482, 32), juce::Colour(0xFF4CB0B6));
    for (int i = 1; i < 5; ++i)
        EXPECT_COLOUR(image.getPixelAt(482 + 104 * i, 32), juce::Colour(0xFF2A231E)) << "tab " << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fx.editor->tabs[(size_t) i]->getBounds(), juce::Rectangle<int>(476 + 104 * i, 17, 98, 30));

    fx.editor->tabs[3]->onClick();
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(fx.editor->pages[(size_t) k].isVisible(), k == 3);
        EXPECT_EQ(fx.editor->tabs[(size_t) k]->lit, k == 3);
    }
    EXPECT_EQ(fx.processor->page.load(), 3);
}

// Pages run from 0 to 4 and equalisers from 0 to 2, so 7 and 5 must open as 4 and 2, and a page of
// -2 as 0. The same values are tried twice, first stored directly in the processor and then by way
// of a saved session.
TEST(HostEditorFrame, ViewStateIsSavedAndRestoredClamped)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->eqButtons[2]->onClick();
    fx.editor->tabs[4]->onClick();
    EXPECT_EQ(fx.processor->shownEq.load(), 2);
    EXPECT_EQ(fx.processor->page.load(), 4);

    // Values out of range, as a session may hold them, open clamped and are stored back.
    fx.editor.reset();
    fx.processor->page.store(7);
    fx.processor->shownEq.store(5);
    fx.openEditor();
    EXPECT_TRUE(fx.editor->pages[4].isVisible());
    EXPECT_TRUE(fx.editor->tabs[4]->lit);
    EXPECT_EQ(fx.editor->eqGraph->eqIndex, 2);
    EXPECT_TRUE(fx.editor->eqButtons[2]->lit);
    EXPECT_TRUE(fx.editor->bandPanels[2]->isVisible());
    EXPECT_FALSE(fx.editor->bandPanels[0]->isVisible());
    EXPECT_EQ(fx.processor->page.load(), 4);
    EXPECT_EQ(fx.processor->shownEq.load(), 2);
    fx.processor->page.store(-2);
    fx.openEditor();
    EXPECT_TRUE(fx.editor->pages[0].isVisible());
    EXPECT_EQ(fx.processor->page.load(), 0);

    fx.editor->eqButtons[2]->onClick();
    fx.editor->tabs[4]->onClick();
    auto xml = fx.savedState();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getIntAttribute("eq"), 2);
    EXPECT_EQ(xml->getIntAttribute("page"), 4);

    // Spoils a genuine saved session with the out-of-range values and sends it back in the binary
    // form that a host would deliver.
    xml->setAttribute("page", 7);
    xml->setAttribute("eq", 5);
    juce::MemoryBlock m;
    juce::AudioProcessor::copyXmlToBinary(*xml, m);
    fx.editor.reset();
    fx.processor->setStateInformation(m.getData(), (int) m.getSize());
    fx.openEditor();
    EXPECT_TRUE(fx.editor->pages[4].isVisible());
    EXPECT_TRUE(fx.editor->tabs[4]->lit);
    EXPECT_EQ(fx.editor->eqGraph->eqIndex, 2);
    EXPECT_TRUE(fx.editor->eqButtons[2]->lit);
    EXPECT_TRUE(fx.editor->bandPanels[2]->isVisible());
    EXPECT_FALSE(fx.editor->bandPanels[0]->isVisible());
    EXPECT_EQ(fx.processor->page.load(), 4);
    EXPECT_EQ(fx.processor->shownEq.load(), 2);
}

TEST(HostEditorFrame, FreshMixPageNamesEmptyLanes)
{
    qzedtest::clearHome();
    EditorFixture fx;
    const auto& cards = fx.editor->pages[0].cards;
    // The titles contain characters outside ASCII, so the expected text goes through utf8; plain
    // literals are enough for the ASCII texts below.
    EXPECT_EQ(cards[0].title, qzd::utf8("A  ·  NESSUNO STRUMENTO"));
    EXPECT_EQ(cards[1].title, qzd::utf8("B  ·  NESSUNO STRUMENTO"));
    for (int lane = 0; lane < 2; ++lane)
    {
        EXPECT_EQ(cards[(size_t) lane].subtitle, "scegli uno strumento");
        EXPECT_EQ(fx.editor->laneStatus[(size_t) lane].getText(), "nessuno strumento: SCEGLI");
        EXPECT_EQ(fx.editor->captureButtons[(size_t) lane]->text, "CATTURA");
        EXPECT_FALSE(fx.editor->captureButtons[(size_t) lane]->isEnabled());
        EXPECT_FALSE(fx.editor->interfaceButtons[(size_t) lane]->isEnabled());
        EXPECT_EQ(fx.editor->instrumentInfo[(size_t) lane].getText(),
                  qzd::utf8("Nessuno strumento.\nSceglilo dall'elenco qui a sinistra (doppio clic)."));
        EXPECT_EQ(fx.editor->captureInfo[(size_t) lane].getText(), "Non ancora catturato.");
    }

    // The capture pill is drawn at 40 %: its face is the pill colour at that opacity over what lies beneath.
    const auto with = fx.render("mix-fresh");
    // Hiding the pill exposes the background at the very pixel that is compared, so the expected
    // blend needs no assumption about the card's colour.
    fx.editor->captureButtons[0]->setVisible(false);
    const auto without = fx.render();
    fx.editor->captureButtons[0]->setVisible(true);
    const juce::Point<int> face(16 + 486 + 10, 64 + 48 + 4);
    EXPECT_COLOUR(with.getPixelAt(face.x, face.y),
                  without.getPixelAt(face.x, face.y).overlaidWith(qzui::col::pill.withMultipliedAlpha(0.4f)));
}

TEST(HostEditorFrame, MeterTakesEachPeakOnce)
{
    qzedtest::clearHome();
    EditorFixture fx;
    // Without this the editor's own timer could take the peak first, and the number of steps would
    // no longer be known.
    fx.editor->stopTimer();
    fx.processor->meters[2].raise(0.5f);
    fx.processor->meters[0].raise(std::nanf(""));
    fx.tick();
    EXPECT_EQ(fx.editor->masterMeter.level, 0.5f);
    // Reading a peak also clears it, so the next tick finds nothing new and the shown level falls
    // from 0.5 to 0.41.
    EXPECT_EQ(fx.processor->meters[2].held(), 0.0f);
    EXPECT_EQ(fx.editor->laneMeters[0].level, 0.0f) << "a level that is not a number shows as silence";
    fx.tick();
    EXPECT_NEAR(fx.editor->masterMeter.level, 0.41f, 1e-6f);
}
} // namespace

namespace
{
// Types 3 and 4 are cuts: gain, Q, threshold and range are disabled, even with dynamics switched
// on, and the slope is at full strength. For the other types gain and Q work, threshold and range
// follow the dynamics switch, and the slope is dimmed to 0.3.
TEST(HostEditorMix, BandControlsFollowTheBandsTypeAndDynamics)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->stopTimer();
    auto* ed = fx.editor.get();
    const struct
    {
        int type;
        bool dyn;
        bool shapeKnobs, dynKnobs;
        float slopeAlpha, dynAlpha;
    } cases[] = { { 3, true, false, false, 1.0f, 0.3f },
                  { 4, false, false, false, 1.0f, 0.3f },
                  { 0, false, true, false, 0.3f, 1.0f },
                  { 2, true, true, true, 0.3f, 1.0f } };
    for (const auto& c : cases)
    {
        fx.set(qzd::bandId(0, 3, "Type"), (float) c.type);
        fx.set(qzd::bandId(0, 3, "Dyn"), c.dyn ? 1.0f : 0.0f);
        fx.tick();
        EXPECT_EQ(ed->bandGain[0][3]->isEnabled(), c.shapeKnobs) << c.type;
        EXPECT_EQ(ed->bandQ[0][3]->isEnabled(), c.shapeKnobs) << c.type;
        EXPECT_EQ(ed->bandThr[0][3]->isEnabled(), c.dynKnobs) << c.type;
        EXPECT_EQ(ed->bandRange[0][3]->isEnabled(), c.dynKnobs) << c.type;
        EXPECT_NEAR(ed->bandSlope[0][3]->getAlpha(), c.slopeAlpha, 0.01f) << c.type;
        EXPECT_NEAR(ed->bandDyn[0][3]->getAlpha(), c.dynAlpha, 0.01f) << c.type;
        // A dimmed slope control still accepts input; only its opacity tells that it has no part
        // in the present type.
        EXPECT_TRUE(ed->bandSlope[0][3]->isEnabled());
    }
}
} // namespace
