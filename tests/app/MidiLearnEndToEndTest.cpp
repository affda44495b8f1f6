// A MIDI learn through the built application on the JACK dummy server, with real pointer and
// keyboard input on a private X server: page SORVEL, page SUONO, the MORPH knob's learn menu
// from a right-click, controllers sent from the test's own JACK client, the knob's badge read
// off the screen, and the binding found in the session saved at quit.
#include "AppOnScreen.h"
#include "JackHarness.h"

#include "widgets/Palette.h"

#include "support/Needs.h"

#include <gtest/gtest.h>

namespace
{
using qztest::EditorOnScreen;

constexpr int rate = 48000;
constexpr int period = 512;

// Host-canvas places; the Sorvel editor sits 64 units below the host's header.
const juce::Point<double> sorvelTab { 629, 32 }, soundTab { 129, 195 };
const juce::Point<double> morphDial { 396, 360 };
// The MORPH knob: 76 wide at (358, 270) on the Sorvel canvas. Its learn badge is right-aligned
// to x 80 of the knob (the knob clips it at 76) and shows rows 0 to 9 of the knob; row 7
// carries only the badge's fill, under its text.
constexpr double knobX = 358, knobY = 270 + 64, knobWidth = 76;
constexpr double badgeRight = knobX + 80, badgeFillRow = knobY + 7;

// The left edge of the knob's badge on the screen: the run of badge fill that starts at the
// knob's right edge, or -1 when there is no badge there.
int badgeLeftOnScreen(const qztest::XDriver& x, const EditorOnScreen& editor)
{
    const auto right = editor.at(knobX + knobWidth - 1.5, badgeFillRow);
    const int left = editor.at(knobX, 0).x;
    const auto row = x.grab({ left, right.y, right.x - left + 1, 1 });
    auto isFill = [](juce::Colour c) {
        const auto fill = qzui::col::amber;
        return std::abs(c.getRed() - fill.getRed()) <= 40 && std::abs(c.getGreen() - fill.getGreen()) <= 40
            && std::abs(c.getBlue() - fill.getBlue()) <= 40;
    };
    int i = row.getWidth() - 1;
    if (i < 0 || !isFill(row.getPixelAt(i, 0)))
        return -1;
    while (i > 0 && isFill(row.getPixelAt(i - 1, 0)))
        --i;
    return left + i;
}

// Where the badge's left edge lies for a caption: its width is the caption's width in the
// kit's badge font plus 8, in design units.
double badgeLeftFor(const juce::String& caption, const EditorOnScreen& editor)
{
    const auto width = qzui::font(8.5f, true).getStringWidthFloat(caption) + 8.0f;
    return editor.content().getX() + (badgeRight - width) * editor.scale();
}

bool badgeShows(const qztest::XDriver& x, const EditorOnScreen& editor, const juce::String& caption)
{
    const int left = badgeLeftOnScreen(x, editor);
    return left >= 0 && std::abs(left - badgeLeftFor(caption, editor)) <= 1.5;
}

// The section header of an open learn menu, measured: the extent of its text in the menu's
// first row (header, learn item and remove item share the window in three rows).
int menuHeaderInk(qztest::XDriver& x, const qztest::XDriver::Window& menu)
{
    const auto image = x.grab(menu.bounds);
    const auto background = image.getPixelAt(3, image.getHeight() / 2);
    const juce::Rectangle<int> headerRow { 4, 2, image.getWidth() - 8, image.getHeight() / 3 - 2 };
    return qztest::inkColumns(image, headerRow, background, qzui::col::text).getLength();
}

// Waits until the menu window shows its header, drawn the same on two grabs in a row.
bool menuIsPainted(qztest::XDriver& x, const qztest::XDriver::Window& menu)
{
    int last = 0;
    return qztest::waitUntil(
        [&] {
            const int now = menuHeaderInk(x, menu);
            const bool steady = now > 0 && now == last;
            last = now;
            return steady;
        },
        10000, 50);
}

std::vector<qztest::JackProbe::Event> controllers(std::initializer_list<int> numbers)
{
    std::vector<qztest::JackProbe::Event> events;
    int64_t frame = period;
    for (int cc : numbers)
    {
        events.push_back({ frame, { 0xb0, (juce::uint8) cc, 100 } });
        frame += period * 2;
    }
    return events;
}
} // namespace

TEST(ApplicationMidiLearn, RightClickLearnsTheControllerSentThroughJack)
{
    auto& display = qztest::PrivateDisplay::shared();
    QZ_NEEDS(display.running()) << "no private X server: " << display.failure();
    auto& server = qztest::JackServer::shared(rate, period);
    QZ_NEEDS(server.running()) << "no JACK server for this test: " << server.failure();
    qztest::XDriver x(display.name());
    ASSERT_TRUE(x.connected());
    ASSERT_TRUE(x.hasXTest()) << "the X server has no XTest extension";
    qzui::col::applyTheme(true);

    const qztest::PrivateHome privateHome;
    const auto home = privateHome.dir;
    ASSERT_TRUE(qztest::writeJackSettings(home, rate, period));

    qztest::RunningApp app(home, display.name());
    ASSERT_TRUE(app.started());
    qztest::JackProbe probe(0.2);
    ASSERT_TRUE(probe.open("qz-probe-learn"));
    juce::String midiIn;
    ASSERT_TRUE(qztest::waitUntil(
        [&] {
            const auto ports = probe.ports("^QZ-Dorna MIDI(-[0-9]+)?:midi_in", JackPortIsInput);
            if (ports.size() == 1)
                midiIn = ports[0];
            return ports.size() == 1;
        },
        60000))
        << "the application never showed its JACK MIDI input";
    ASSERT_TRUE(probe.connect(probe.midiPortName(), midiIn));

    const auto window = x.waitForWindow("QZ-Dorna", 60000);
    ASSERT_TRUE(window) << "the main window never appeared";
    const EditorOnScreen editor(window.bounds);
    auto at = [&](juce::Point<double> p) { return editor.at(p.x, p.y); };
    ASSERT_TRUE(qztest::waitForMixPage(x, editor, 30000)) << "the editor never showed its mix page";

    const auto soundTabArea = editor.area(soundTab.x - 40, soundTab.y - 8, 80, 16);
    const auto mixPageThere = x.grab(soundTabArea);
    x.click(at(sorvelTab));
    ASSERT_TRUE(qztest::waitUntil([&] { return !qztest::nearlySame(x.grab(soundTabArea), mixPageThere); }, 10000))
        << "the instrument's page did not show";
    x.click(at(soundTab));
    ASSERT_TRUE(qztest::waitUntil([&] { return badgeShows(x, editor, "CC 1"); }, 10000))
        << "MORPH does not show its fresh controller, CC 1";
    qztest::saveScreen(x, "app-learn-sound-page");
    qztest::saveScreen(x, editor.area(knobX - 10, knobY - 6, knobWidth + 20, 90), "app-learn-knob-sound-page");

    // The learn menu from a right-click; its header names the controller the knob has.
    x.click(at(morphDial), 3);
    auto menu = x.waitForWindow("menu", 10000);
    ASSERT_TRUE(menu) << "a right-click on MORPH opened no menu";
    ASSERT_TRUE(menuIsPainted(x, menu)) << "the learn menu was never painted";
    qztest::saveScreen(x, menu.bounds, "app-learn-menu-cc1");
    const int headerBefore = menuHeaderInk(x, menu);
    x.tapKey("Down"); // the first item that can be chosen: "MIDI Learn: muovi un controllo MIDI"
    x.tapKey("Return");
    ASSERT_TRUE(qztest::waitUntil([&] { return !x.findWindow("menu"); }, 10000));
    ASSERT_TRUE(qztest::waitUntil([&] { return badgeShows(x, editor, "LEARN"); }, 10000))
        << "MORPH is not learning";
    qztest::saveScreen(x, "app-learn-armed");
    qztest::saveScreen(x, editor.area(knobX - 10, knobY - 6, knobWidth + 20, 90), "app-learn-knob-armed");

    // Controllers that a learn passes over (bank select, its fine part, the sustain pedal and a
    // channel-mode message), then CC 21: the learn takes the first controller it does not pass
    // over, so CC 21 is learned only when the four before it left the learn running.
    probe.start(controllers({ 0, 32, 64, 120, 21 }));
    ASSERT_TRUE(probe.waitUntilDone(10000));
    ASSERT_TRUE(qztest::waitUntil([&] { return badgeShows(x, editor, "CC 21"); }, 10000))
        << "MORPH did not learn CC 21 after the controllers a learn passes over";
    qztest::saveScreen(x, "app-learn-cc21");
    qztest::saveScreen(x, editor.area(knobX - 10, knobY - 6, knobWidth + 20, 90), "app-learn-knob-cc21");

    // Ctrl-click opens the same menu (on Linux JUCE reads Ctrl as the command key, so the kit
    // asks for Ctrl itself).
    x.pressKey("Control_L");
    x.click(at(morphDial));
    x.releaseKey("Control_L");
    menu = x.waitForWindow("menu", 10000);
    ASSERT_TRUE(menu) << "a Ctrl-click on MORPH opened no menu";
    ASSERT_TRUE(menuIsPainted(x, menu)) << "the learn menu was never painted";
    qztest::saveScreen(x, menu.bounds, "app-learn-menu-cc21");
    // The header, told by its width against the same words rendered here: menus keep the
    // framework's own font, scaled with the knob they belong to.
    const auto headerFont = juce::LookAndFeel_V4().getPopupMenuFont().boldened();
    EXPECT_NEAR(headerBefore, qztest::renderedInkWidth("Assegnato al CC 1", headerFont, editor.scale()), 2);
    EXPECT_NEAR(menuHeaderInk(x, menu), qztest::renderedInkWidth("Assegnato al CC 21", headerFont, editor.scale()), 2);
    x.tapKey("Escape");
    ASSERT_TRUE(qztest::waitUntil([&] { return !x.findWindow("menu"); }, 10000));

    // Quit with the window's close button; the saved session carries the new binding only.
    x.click(editor.closeButton());
    int status = 0;
    ASSERT_TRUE(app.waitForExit(60000, status)) << "closing the window did not end the application cleanly";
    const auto sorvel = qztest::savedSorvelState(qztest::savedSession(home));
    ASSERT_TRUE(sorvel.isValid()) << "no instrument state in the saved session";
    EXPECT_EQ(sorvel.getProperty("midimap").toString(), "21:morph");
}
