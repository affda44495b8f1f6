// The editor test harness itself: gestures arrive as JUCE's mouse input delivers them, menus
// can be read and picked, the recorder sees gestures.
#include "WidgetFixtures.h"

#include "support/BoxProbe.h"
#include "support/MenuProbe.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the name of every event in order, but the details of the latest one only, so a test that
// wants an event's position or modifiers must look before the next event arrives.
struct Listener : juce::Component
{
    juce::StringArray log;
    int lastClicks = 0;
    juce::ModifierKeys lastMods;
    juce::Point<float> lastPos, lastDragOffset;
    float lastWheel = 0.0f;

    void note(const char* what, const juce::MouseEvent& e)
    {
        log.add(what);
        lastClicks = e.getNumberOfClicks();
        lastMods = e.mods;
        lastPos = e.position;
        lastDragOffset = e.getOffsetFromDragStart().toFloat();
    }
    void mouseDown(const juce::MouseEvent& e) override { note("down", e); }
    void mouseDrag(const juce::MouseEvent& e) override { note("drag", e); }
    void mouseUp(const juce::MouseEvent& e) override { note("up", e); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { note("double", e); }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        note("wheel", e);
        lastWheel = w.deltaY;
    }
};

TEST(Harness, GesturesArriveThroughTheMouseInput)
{
    Listener target;
    qztest::OnScreen window(target, 200, 100);
    qztest::Mouse mouse(target);

    mouse.press(20, 30, qztest::ctrl);
    EXPECT_EQ(target.log.joinIntoString(" "), "down");
    EXPECT_TRUE(target.lastMods.isCtrlDown());
    EXPECT_TRUE(target.lastMods.isLeftButtonDown());
    EXPECT_FALSE(target.lastMods.isPopupMenu()) << "on Linux only the right button is the menu button";
    EXPECT_EQ(target.lastPos, juce::Point<float>(20, 30));
    // Only the last entry is checked, so the test does not depend on how many drag events the
    // movement is split into. The release still carries the whole offset from the press.
    mouse.drag(40, -10).release();
    EXPECT_EQ(target.log[target.log.size() - 1], "up");
    EXPECT_EQ(target.lastDragOffset, juce::Point<float>(40, -10));

    target.log.clear();
    mouse.click(50, 50, qztest::rightButton);
    EXPECT_EQ(target.log.joinIntoString(" "), "down up");
    EXPECT_TRUE(target.lastMods.isPopupMenu());

    target.log.clear();
    // Same spot twice in a row: the helper has to keep the two clicks apart, or JUCE would report
    // a double click here.
    mouse.click(60, 50);
    mouse.click(60, 50);
    EXPECT_EQ(target.log.joinIntoString(" "), "down up down up") << "separate clicks are not a double click";

    target.log.clear();
    mouse.doubleClick(60, 50, qztest::alt);
    // JUCE reports the double click after the second release, so "double" comes last and the click
    // count and modifiers read below are those of that event.
    EXPECT_EQ(target.log.joinIntoString(" "), "down up down up double");
    EXPECT_EQ(target.lastClicks, 2);
    EXPECT_TRUE(target.lastMods.isAltDown());

    target.log.clear();
    mouse.wheel(10, 10, 0.25f, qztest::shift);
    EXPECT_EQ(target.log.joinIntoString(" "), "wheel");
    EXPECT_FLOAT_EQ(target.lastWheel, 0.25f);
    EXPECT_TRUE(target.lastMods.isShiftDown());
}

TEST(Harness, MenusCanBeReadPickedAndDismissed)
{
    juce::Component target;
    qztest::OnScreen window(target, 100, 40);
    // -1 means the callback has not run yet. JUCE passes 0 for a dismissed menu and the item's id
    // for a picked one, so the three outcomes can be told apart.
    int result = -1;
    auto open = [&] {
        juce::PopupMenu menu;
        menu.addSectionHeader("Titolo");
        menu.addItem(1, "Uno");
        menu.addItem(2, "Due", false);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target), [&](int r) { result = r; });
    };

    open();
    ASSERT_TRUE(qztest::waitForMenu());
    const auto items = qztest::menuItems();
    // The section header is listed as an item too, which makes three entries from one header and
    // two items.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Titolo");
    EXPECT_TRUE(items[0].header);
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[1].text, "Uno");
    EXPECT_TRUE(items[1].enabled);
    EXPECT_EQ(items[2].text, "Due");
    EXPECT_FALSE(items[2].enabled);
    EXPECT_FALSE(items[2].header);
    // A refused pick must leave the menu open, since the next line picks from the same menu.
    EXPECT_FALSE(qztest::pickMenuItem("Due"));
    EXPECT_TRUE(qztest::pickMenuItem("Uno"));
    // Read without any further waiting, so pickMenuItem must not return before the menu's callback
    // has run.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(qztest::openMenu(), nullptr);

    open();
    ASSERT_TRUE(qztest::waitForMenu());
    qztest::dismissMenus();
    // result still held 1 from the first round, so 0 proves that the dismissal ran the callback
    // again.
    EXPECT_EQ(result, 0);
}

TEST(Harness, BoxesCanBeReadAndAnswered)
{
    // Starts at a value neither outcome gives: OK must turn it into 1 and closing the box into 0.
    int result = -1;
    auto open = [&] {
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withTitle("Preset")
                                         .withMessage("Sovrascrivere?")
                                         .withButton("OK")
                                         .withButton("Annulla"),
                                     [&](int r) { result = r; });
    };
    open();
    ASSERT_TRUE(qztest::waitForBox("Preset"));
    EXPECT_EQ(qztest::boxButtons("Preset").joinIntoString("|"), "OK|Annulla");
    EXPECT_TRUE(qztest::pressBoxButton("Preset", "OK"));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(qztest::openBox(), nullptr);

    open();
    // Without a title the wait accepts whichever box is open; above, it asked for the one called
    // "Preset".
    ASSERT_TRUE(qztest::waitForBox());
    qztest::closeBoxes();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(qztest::pressBoxButton("Preset", "OK")) << "no box is open";
}

TEST(Harness, RecorderSeesGesturesAndStrayChanges)
{
    qztest::GestureTree t(qzwtest::testLayout());
    auto& p = t.param("gain");
    p.beginChangeGesture();
    p.setValueNotifyingHost(0.5f);
    p.setValueNotifyingHost(0.6f);
    p.endChangeGesture();
    EXPECT_EQ(t.recorder.completeGestures("gain"), 1) << t.recorder.describe();
    EXPECT_EQ(t.recorder.changes("gain"), 2);
    EXPECT_EQ(t.recorder.changesOutsideGestures("gain"), 0);
    // Set with no gesture around it, so this change is the one counted as stray; the two made
    // between begin and end above are not.
    t.set("gain", 0.1f);
    EXPECT_EQ(t.recorder.changesOutsideGestures("gain"), 1);
    p.beginChangeGesture();
    // The open gesture outweighs the complete one recorded earlier: the answer is -1, not 1.
    EXPECT_EQ(t.recorder.completeGestures("gain"), -1) << "an open gesture is not complete";
    // Closes the gesture before the parameters are destroyed. No value was set inside it, so the
    // 0.1 from before must still be there.
    p.endChangeGesture();
    EXPECT_FLOAT_EQ(t.value("gain"), 0.1f);
}
} // namespace
