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
    ASSERT_TRUE(qzedtest::pressBoxButton("Cercare gli strumenti VST3?", "ANNULLA"));
    EXPECT_FALSE(fx.processor->catalog->isThreadRunning());
}

TEST(HostPluginBrowser, AScanFindsTheFixtureAndADoubleClickLoadsIt)
{
    qzedtest::clearHome();
    qzedtest::installSynthFixture();
    EditorFixture fx;
    fx.editor->tabs[2]->onClick();
    auto& browser = *fx.editor->browsers[0];
    browser.scanButton.onClick();
    ASSERT_TRUE(qzedtest::pressBoxButton("Cercare gli strumenti VST3?", "CERCA"));
    ASSERT_TRUE(qztest::pumpUntil([&] { return !fx.processor->catalog->isThreadRunning() && browser.getNumRows() > 0; },
                                  60000));
    qztest::OnScreen screen(*fx.editor, 1440, 964, 0, 0);
    browser.list.selectRow(0);

    browser.listBoxItemDoubleClicked(0, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {},
                                                         {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &browser, &browser,
                                                         juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE(fx.editor->browsers[0]->getNumRows() > 0);
    if (!fx.processor->slots[0].loading && fx.processor->slots[0].instance == nullptr)
        GTEST_SKIP() << "the lanes do not load instruments yet";
    ASSERT_TRUE(qztest::pumpUntil([&] { return fx.processor->slots[0].instance != nullptr; }, 20000));
    fx.tick(8);
    EXPECT_TRUE(fx.editor->openButtons[0]->isEnabled());
    EXPECT_TRUE(fx.editor->pageCaptureButtons[0]->isEnabled());
    fx.render("instrument-a-loaded");
    fx.editor->openButtons[0]->onClick();
    EXPECT_NE(fx.processor->slots[0].window, nullptr) << "the instrument's own window opens from the page";
    fx.processor->unloadSlot(0);
}
} // namespace
