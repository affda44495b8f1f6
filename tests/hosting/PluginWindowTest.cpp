// The hosted instrument's editor window, opened for real (run under Xvfb).
#include "HostingSupport.h"
#include "ScreenPixel.h"
#include "support/MessageLoop.h"
#include "hosting/InstrumentSlot.h"
#include "hosting/PluginWindow.h"

#include "support/Needs.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Gives each test a slot with the letter A and the synth fixture already loaded. A failed load in
// SetUp is fatal, so the test body does not run on an empty slot.
class PluginWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QZ_NEEDS(std::getenv("DISPLAY") != nullptr) << "needs a display (run under xvfb-run)";
        slot = std::make_unique<qzd::InstrumentSlot>();
        slot->letter = "A";
        ASSERT_TRUE(loadInto(*slot, qzhosting::synthBundle()));
    }

    // load() answers through its callback, so messages are pumped until it comes, for up to ten
    // seconds. Two flags are kept because a failed load also answers: it ends the wait at once and
    // still gives false.
    static bool loadInto(qzd::InstrumentSlot& s, const juce::File& bundle)
    {
        bool arrived = false, ok = false;
        s.load(qzhosting::describe(bundle), {}, [&](bool good, const juce::String&) { arrived = true; ok = good; });
        return qztest::pumpUntil([&] { return arrived; }, 10000) && ok;
    }

    std::unique_ptr<qzd::InstrumentSlot> slot;
};
} // namespace

TEST(PluginWindowEmpty, ShowEditorOnAnEmptyLaneDoesNothing)
{
    qzd::InstrumentSlot slot;
    slot.showEditor();
    EXPECT_EQ(slot.window, nullptr);
}

TEST_F(PluginWindowTest, OpensTheInstrumentsOwnEditorWithItsTitle)
{
    slot->showEditor();
    ASSERT_NE(slot->window, nullptr);
    auto& w = *slot->window;
    // The bytes c2 b7 are a middle dot in UTF-8, hence fromUTF8. The final letter is the slot's
    // own, set in SetUp.
    EXPECT_EQ(w.getName(), juce::String::fromUTF8("QZ Fixture Synth  \xc2\xb7  QZ-Dorna, strumento A"));
    EXPECT_TRUE(w.getName().endsWith("strumento A"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isOnDesktop());
    EXPECT_TRUE(w.isAlwaysOnTop());
    EXPECT_FALSE(w.isResizable()); // the fixture's editor has a fixed size
    EXPECT_TRUE(w.isUsingNativeTitleBar());
    EXPECT_EQ(w.getBackgroundColour(), juce::Colour(0xffedeae4));
    auto* editor = dynamic_cast<juce::AudioProcessorEditor*>(w.getContentComponent());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getWidth(), 320);
    EXPECT_EQ(editor->getHeight(), 160);
    EXPECT_EQ(slot->instance->getActiveEditor(), editor);

    // The plug-in paints into its own embedded native window, so the proof is on the screen.
    const auto corner = editor->getScreenPosition() + juce::Point<int>(5, 5);
    // Kept outside the lambda so the last reading survives a timeout: an empty value means the
    // screen could not be read, another colour that the expected paint did not appear.
    std::optional<juce::Colour> pixel;
    EXPECT_TRUE(qztest::pumpUntil([&] {
        pixel = qzhosting::screenPixel(corner.x, corner.y);
        return pixel && *pixel == juce::Colours::darkslategrey;
    }, 3000));
    ASSERT_TRUE(pixel.has_value()) << "the display could not be read";
    EXPECT_EQ(*pixel, juce::Colours::darkslategrey);
}

TEST_F(PluginWindowTest, CloseIsDeferredAndASecondShowOnlyRaises)
{
    slot->showEditor();
    auto* first = slot->window.get();
    slot->showEditor();
    EXPECT_EQ(slot->window.get(), first);

    first->closeButtonPressed();
    EXPECT_EQ(slot->window.get(), first); // never deleted inside its own handler
    // Showing again while the close is pending neither makes a new window nor cancels the close,
    // as the wait below checks.
    slot->showEditor();
    EXPECT_EQ(slot->window.get(), first);
    ASSERT_TRUE(qztest::pumpUntil([&] { return slot->window == nullptr; }, 2000));
    EXPECT_EQ(slot->instance->getActiveEditor(), nullptr);
}

TEST_F(PluginWindowTest, ChangingOrRemovingTheInstrumentClosesItsWindow)
{
    slot->showEditor();
    bool arrived = false;
    slot->load(qzhosting::describe(qzhosting::monoBundle()), {}, [&](bool, const juce::String&) { arrived = true; });
    // No message has been pumped since the call, so load() itself must close the window and not
    // leave that to the arrival of the new instrument.
    EXPECT_EQ(slot->window, nullptr);
    ASSERT_TRUE(qztest::pumpUntil([&] { return arrived; }, 10000));
    EXPECT_EQ(slot->window, nullptr);

    slot->showEditor();
    EXPECT_TRUE(slot->window->getName().startsWith("QZ Fixture Mono"));
    slot->unload();
    EXPECT_EQ(slot->window, nullptr);
}

TEST_F(PluginWindowTest, CloseAfterTheSlotIsGoneIsHarmless)
{
    slot->showEditor();
    slot->window->closeButtonPressed();
    // The slot and its window go before the deferred close is delivered. pumpFor() then lets that
    // message run, and it must find nothing left to touch; a bad access would show as a crash, not
    // as a failed check.
    slot.reset();
    qztest::pumpFor(100);
    SUCCEED();
}
