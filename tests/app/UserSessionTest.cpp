// A user's session through the built application, on a private X server and with real pointer
// and keyboard input only: scan for instruments, load the fixture into lane A by double-click,
// capture it from lane A's capture pill, close the window, start again with the same HOME and
// find the lane's instrument and its captured sound on the mix page.
#include "AppOnScreen.h"

#include "widgets/Palette.h"

#include "support/Needs.h"

#include <gtest/gtest.h>

namespace
{
using qztest::EditorOnScreen;

constexpr int slow = 180000; // scans and captures: generous for the sanitizer build under load

// Host-canvas places (the mix page and the instrument pages sit 64 units below the header).
const juce::Point<double> mixTab { 525, 32 }, instrumentATab { 733, 32 };
const juce::Point<double> scanPill { 592, 127 };
const juce::Rectangle<double> firstRow { 33, 153, 900, 28 };
const juce::Rectangle<double> laneATitle { 38, 80, 330, 20 };
// Lane A's card heading: its title and the SCEGLI and INTERFACCIA pills beside it.
const juce::Rectangle<double> laneAHeading { 20, 76, 692, 32 };
// The application's window on the private display, once its editor shows the mix page.
struct Session
{
    qztest::XDriver& x;
    std::unique_ptr<qztest::RunningApp> app;
    qztest::XDriver::Window window;
    std::unique_ptr<EditorOnScreen> editor;

    juce::Point<int> at(juce::Point<double> p) const { return editor->at(p.x, p.y); }
    juce::Rectangle<int> area(juce::Rectangle<double> r) const
    {
        return editor->area(r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }
    juce::Image grab(juce::Rectangle<double> r) const { return x.grab(area(r)); }

    bool start(const juce::File& home, const juce::String& display)
    {
        app = std::make_unique<qztest::RunningApp>(home, display);
        if (!app->started() || !(window = x.waitForWindow("QZ-Dorna", 60000)))
            return false;
        editor = std::make_unique<EditorOnScreen>(window.bounds);
        return qztest::waitForMixPage(x, *editor, 30000);
    }

    bool pillShows(const juce::String& caption, bool lit, bool enabled = true) const
    {
        return qztest::capturePillShows(grab(qztest::mixCapturePill), editor->scale(), caption, lit, enabled);
    }

    // Closes the window with its own close button, as a user does, and waits for a clean exit.
    bool quit()
    {
        x.click(editor->closeButton());
        int status = 0;
        return app->waitForExit(60000, status);
    }
};
} // namespace

TEST(ApplicationSession, ScannedLoadedCapturedAndBackAfterARestart)
{
    auto& display = qztest::PrivateDisplay::shared();
    QZ_NEEDS(display.running()) << "no private X server: " << display.failure();
    qztest::XDriver x(display.name());
    ASSERT_TRUE(x.connected());
    ASSERT_TRUE(x.hasXTest()) << "the X server has no XTest extension";
    qzui::col::applyTheme(true); // a fresh HOME has no theme file: the dark set

    const qztest::PrivateHome privateHome;
    const auto home = privateHome.dir;
    ASSERT_TRUE(home.isDirectory());
    ASSERT_NE(qztest::installFixtureInstrument(home), juce::File());

    Session first { x };
    ASSERT_TRUE(first.start(home, display.name())) << "the window never showed its editor";
    EXPECT_EQ(first.editor->content().getWidth(), 1224) << "the window opens at 0.85 of the canvas";
    EXPECT_EQ(first.editor->content().getHeight(), 819);
    const auto emptyTitle = first.grab(laneATitle);
    EXPECT_TRUE(first.pillShows("CATTURA", false, false)) << "a fresh lane offers a capture";
    qztest::saveScreen(x, "app-session-fresh");

    // Scan: the instrument page's CERCA VST3, confirmed in its box with the keyboard.
    x.click(first.at(instrumentATab));
    ASSERT_TRUE(qztest::waitUntil([&] { return !qztest::nearlySame(first.grab(laneATitle), emptyTitle); }, 10000))
        << "the instrument page did not show";
    const auto emptyRow = first.grab(firstRow);
    x.click(first.at(scanPill));
    const auto box = x.waitForWindow(juce::String::fromUTF8("Cercare gli strumenti VST3?"), 10000);
    ASSERT_TRUE(box) << "CERCA VST3 opened no confirm box";
    qztest::saveScreen(x, "app-session-scan-box");
    x.moveTo(box.bounds.getCentre());
    juce::Thread::sleep(100);
    x.tapKey("Return"); // the box's first button, CERCA
    ASSERT_TRUE(qztest::waitUntil([&] { return !x.findWindow(juce::String::fromUTF8("Cercare gli strumenti VST3?")); }, 10000));
    ASSERT_TRUE(qztest::waitUntil([&] { return !qztest::nearlySame(first.grab(firstRow), emptyRow); }, slow))
        << "the scan listed no instrument";
    qztest::saveScreen(x, "app-session-scanned");

    // Load by double-click; a new instrument captures itself, then the user captures again.
    x.doubleClick(first.at({ 200, 167 }));
    juce::Thread::sleep(300);
    x.click(first.at(mixTab));
    ASSERT_TRUE(qztest::waitUntil([&] { return first.pillShows("RICATTURA", false); }, slow))
        << "the loaded instrument was never captured";
    x.moveTo(first.at({ 720, 500 })); // off the pills, so the pictures show no hover
    juce::Thread::sleep(200);
    const auto loadedTitle = first.grab(laneATitle);
    const auto loadedHeading = first.grab(laneAHeading);
    qztest::saveScreen(x, first.area(laneAHeading), "app-session-heading-loaded");
    EXPECT_FALSE(qztest::nearlySame(loadedTitle, emptyTitle)) << "the lane's card still names no instrument";

    x.click(first.at(qztest::mixCapturePill.getCentre()));
    ASSERT_TRUE(qztest::waitUntil([&] { return qztest::capturePillIsLit(first.grab(qztest::mixCapturePill)); }, 20000, 30))
        << "the capture pill started no capture";
    ASSERT_TRUE(qztest::waitUntil([&] { return first.pillShows("RICATTURA", false); }, slow))
        << "the capture never finished";
    x.moveTo(first.at({ 720, 500 })); // off the pill, so the picture shows no hover
    juce::Thread::sleep(200);
    const auto capturedPill = first.grab(qztest::mixCapturePill);
    qztest::saveScreen(x, "app-session-captured");
    ASSERT_TRUE(first.quit()) << "closing the window did not end the application cleanly";

    // What the shell saved at quit: lane A's instrument, the mix page shown.
    const auto session = qztest::savedSession(home);
    ASSERT_TRUE(session.isValid()) << "no session in " << qztest::settingsFileIn(home).getFullPathName();
    const auto desc = juce::parseXML(session.getChildWithName("A").getProperty("desc").toString());
    ASSERT_NE(desc, nullptr) << "lane A was saved without its instrument";
    EXPECT_EQ(desc->getStringAttribute("name"), "QZ Fixture Synth");
    EXPECT_EQ((int) session.getProperty("page", -1), 0);

    // The next start restores the lane and captures it again by itself.
    Session second { x };
    ASSERT_TRUE(second.start(home, display.name())) << "the second start never showed its editor";
    EXPECT_TRUE(qztest::waitUntil([&] { return qztest::nearlySame(second.grab(laneATitle), loadedTitle); }, 60000))
        << "the mix page does not name lane A's instrument";
    EXPECT_TRUE(qztest::waitUntil([&] { return second.pillShows("RICATTURA", false); }, slow))
        << "the restored lane has no captured sound";
    x.moveTo(second.at({ 720, 500 }));
    juce::Thread::sleep(200);
    EXPECT_TRUE(qztest::nearlySame(second.grab(qztest::mixCapturePill), capturedPill, 24, 4));
    qztest::saveScreen(x, second.area(laneAHeading), "app-session-heading-restored");
    EXPECT_TRUE(qztest::nearlySame(second.grab(laneAHeading), loadedHeading, 24, 4))
        << "lane A's heading differs from the one shown when the instrument was loaded";
    qztest::saveScreen(x, "app-session-restored");
    EXPECT_TRUE(second.quit());
}
