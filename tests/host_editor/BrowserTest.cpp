/*
 * Exercises the plug-in browsers inside a real editor: the scan prompt, loading from the list or
 * from a file, capturing, and restoring a session. Scans, loads and captures finish later, so a
 * test calls a button's handler and then pumps the message loop until the processor's catalogue,
 * slot or capturer reaches the awaited state. Browser, slot and capturer 0 serve instrument A and
 * 1 serves B, and both browsers list one shared catalogue.
 */
#include "EditorSupport.h"

#include "host_editor/Utf8.h"
#include "support/MessageLoop.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

namespace
{
using qzedtest::EditorFixture;

TEST(HostPluginBrowser, EmptyCatalogueOffersAScan)
{
    // Comes before the fixture, so that processor and editor are not built on files left by an
    // earlier test.
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->tabs[2]->onClick();
    auto& browser = *fx.editor->browsers[0];
    EXPECT_EQ(browser.getNumRows(), 0);
    EXPECT_EQ(browser.loadButton.text, "CARICA NELLO STRUMENTO A");
    EXPECT_EQ(browser.countText(), qzd::utf8("0 di 0  ·  doppio clic per caricare nello strumento A"));
    EXPECT_EQ(browser.search.getTextToShowWhenEmpty(), "cerca per nome o marca...");
    fx.render("instrument-a-empty");
    browser.loadButton.onClick();
    EXPECT_FALSE(fx.processor->slots[0].loading) << "nothing selected, nothing loaded";

    browser.scanButton.onClick();
    // The handler only raises a question; pressBoxButton waits for the box to appear. Refusing
    // must leave the catalogue's scan thread unstarted.
    ASSERT_TRUE(qzedtest::pressBoxButton("Cercare gli strumenti VST3?", "ANNULLA"));
    EXPECT_FALSE(fx.processor->catalog->isThreadRunning());
}

TEST(HostPluginBrowser, AScannedInstrumentIsLoadedCapturedAndComesBackWithTheSession)
{
    qzedtest::clearHome();
    // The bundle has to be in the test home before the scan, which otherwise would have no fixture
    // to find there.
    qzedtest::installSynthFixture();
    EditorFixture fx;
    // A short capture: one note, briefly held.
    fx.set("aCapLo", 60.0f);
    fx.set("aCapHi", 60.0f);
    fx.set("aCapHold", 0.3f);
    fx.set("aCapTail", 0.1f);
    fx.editor->tabs[2]->onClick();
    auto& browser = *fx.editor->browsers[0];
    browser.scanButton.onClick();
    ASSERT_TRUE(qzedtest::pressBoxButton("Cercare gli strumenti VST3?", "CERCA"));
    // The row count is part of the condition because "not running" is also true before the scan
    // thread has started.
    ASSERT_TRUE(qztest::pumpUntil([&] { return !fx.processor->catalog->isThreadRunning() && browser.getNumRows() > 0; },
                                  60000));
    EXPECT_TRUE(browser.countText().startsWith(juce::String(browser.getNumRows()) + " di "));

    qztest::OnScreen screen(*fx.editor, 1440, 964, 0, 0);
    qztest::Mouse(browser.list).doubleClick(100.0f, 15.0f);
    // The load may still be under way or already finished at this point; both count as started.
    ASSERT_TRUE(fx.processor->slots[0].loading || fx.processor->slots[0].instance != nullptr);
    // Kept now because the title is compared twice, here and in the restored session.
    const auto name = fx.processor->slots[0].pendingDesc.name;
    ASSERT_TRUE(qztest::pumpUntil([&] { return fx.processor->slots[0].instance != nullptr; }, 20000));
    // A newly loaded instrument captures itself; wait for that before capturing by hand.
    ASSERT_TRUE(qztest::pumpUntil([&] { return !fx.processor->capturers[0].isThreadRunning(); }, 30000));
    // Runs the editor's timer callback by hand, so the card title and the buttons catch up with
    // the processor before they are checked.
    fx.tick(8);
    EXPECT_EQ(fx.editor->pages[0].cards[0].title, qzd::utf8("A  ·  ") + name.toUpperCase());
    EXPECT_TRUE(fx.editor->openButtons[0]->isEnabled());
    ASSERT_TRUE(fx.editor->pageCaptureButtons[0]->isEnabled());

    fx.editor->pageCaptureButtons[0]->onClick();
    ASSERT_TRUE(qztest::pumpUntil([&] { return !fx.processor->capturers[0].isThreadRunning(); }, 30000));
    // The end of the thread and the captured flag are awaited separately. A timeout here does not
    // stop the test, so the check below can still print the capture status.
    qztest::pumpUntil([&] { return fx.processor->captured[0].load(); }, 5000);
    fx.tick(8);
    EXPECT_TRUE(fx.processor->captured[0].load()) << fx.processor->captureStatus[0];
    EXPECT_EQ(fx.editor->pageCaptureButtons[0]->text, "RICATTURA");
    EXPECT_TRUE(fx.editor->captureInfo[0].getText().startsWith("Catturato")) << fx.editor->captureInfo[0].getText();
    fx.render("instrument-a-captured");

    fx.editor->openButtons[0]->onClick();
    EXPECT_NE(fx.processor->slots[0].window, nullptr) << "the instrument's own window opens from the page";

    // The session as the shell saves it at quit, restored in a fresh processor: the editor shows the lane again.
    juce::MemoryBlock session;
    fx.processor->getStateInformation(session);
    // Opens no editor yet: the state is restored first, so the editor is built on a processor that
    // already has the session.
    EditorFixture next(false);
    next.processor->setStateInformation(session.getData(), (int) session.getSize());
    next.openEditor();
    ASSERT_TRUE(qztest::pumpUntil([&] { return next.processor->slots[0].instance != nullptr; }, 20000));
    next.tick(8);
    EXPECT_EQ(next.editor->pages[0].cards[0].title, qzd::utf8("A  ·  ") + name.toUpperCase());
    EXPECT_TRUE(next.editor->pages[2].isVisible()) << "the shown page comes back with the session";
    // Each processor holds its own instance of the instrument, so both slots are emptied before
    // the fixtures are torn down.
    next.processor->unloadSlot(0);
    fx.processor->unloadSlot(0);
}
} // namespace

namespace
{
TEST(HostPluginBrowser, APickedFileAddsItsInstrumentOrNothing)
{
    qzedtest::clearHome();
    EditorFixture fx;
    auto& browser = *fx.editor->browsers[1];
    // The expected folder depends on the machine, so it is worked out here: /usr/lib/vst3 if
    // present, then /usr/local/lib/vst3, otherwise the test home.
    const auto systemFolder = juce::File("/usr/lib/vst3").isDirectory()         ? juce::File("/usr/lib/vst3")
                              : juce::File("/usr/local/lib/vst3").isDirectory() ? juce::File("/usr/local/lib/vst3")
                                                                                : qzedtest::home();
    EXPECT_EQ(qzd::PluginBrowser::defaultPluginFolder(), systemFolder) << "no VST3 folder of the user's yet";
    // The chooser names and lists only what this system can load: VST3, no Audio Units.
    EXPECT_EQ(qzd::PluginBrowser::chooserTitle(), "Scegli uno strumento (.vst3)");
    EXPECT_EQ(qzd::PluginBrowser::chooserPatterns(), "*.vst3");
    const auto notAPlugin = qzedtest::home().getChildFile("vuoto.vst3");
    // A VST3 bundle is itself a folder, so an empty one with the right extension looks plausible
    // by name and must be turned down for its contents.
    notAPlugin.createDirectory();
    EXPECT_FALSE(browser.addAndLoadFile(notAPlugin));
    EXPECT_FALSE(fx.processor->slots[1].loading);

    const auto bundle = qzedtest::installSynthFixture();
    // Installing the fixture created .vst3 in the test home, and that folder now wins over the
    // system ones.
    EXPECT_EQ(qzd::PluginBrowser::defaultPluginFolder(), qzedtest::home().getChildFile(".vst3"));
    ASSERT_TRUE(browser.addAndLoadFile(bundle));
    EXPECT_TRUE(fx.processor->slots[1].loading || fx.processor->slots[1].instance != nullptr);
    // The result is ignored on purpose of the checks below, which report the actual row counts if
    // the wait runs out.
    qztest::pumpUntil([&] { return browser.getNumRows() > 0 && fx.editor->browsers[0]->getNumRows() > 0; }, 3000);
    EXPECT_EQ(browser.getNumRows(), 1) << "the catalogue tells both browsers";
    EXPECT_EQ(fx.editor->browsers[0]->getNumRows(), 1);
    qztest::pumpUntil([&] { return fx.processor->slots[1].instance != nullptr; }, 20000);
    qztest::pumpUntil([&] { return !fx.processor->capturers[1].isThreadRunning(); }, 30000);
    fx.processor->unloadSlot(1);
}
} // namespace
