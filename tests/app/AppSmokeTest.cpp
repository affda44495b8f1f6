// Starts the built application under the test display, waits for its main window and asks it
// to close from the keyboard, then expects a clean exit that saves the session.
#include "AppOnScreen.h"

#include "support/Needs.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <sys/wait.h>

namespace
{
struct Display11
{
    Display* display = XOpenDisplay(nullptr);
    ~Display11()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

// The program draws its own title bar, so there is no window manager close request to send:
// Alt+F4 is the keyboard way to close its main window.
void sendKey(Display* d, Window w, KeySym key, int type, unsigned int state)
{
    XEvent ev {};
    ev.xkey.type = type;
    ev.xkey.display = d;
    ev.xkey.window = w;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.subwindow = None;
    ev.xkey.time = CurrentTime;
    ev.xkey.same_screen = True;
    ev.xkey.state = state;
    ev.xkey.keycode = XKeysymToKeycode(d, key);
    XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
}

void askToClose(Display* d, Window w)
{
    sendKey(d, w, XK_Alt_L, KeyPress, 0);
    sendKey(d, w, XK_F4, KeyPress, Mod1Mask);
    sendKey(d, w, XK_F4, KeyRelease, Mod1Mask);
    sendKey(d, w, XK_Alt_L, KeyRelease, Mod1Mask);
    XFlush(d);
}
} // namespace

TEST(Application, StartsShowsItsWindowAndQuitsCleanly)
{
    Display11 x;
    QZ_NEEDS(x.display != nullptr) << "no X display (the test command starts Xvfb)";
    const auto displayName = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
    const qztest::XDriver screen(displayName);

    qztest::PrivateHome home;
    qztest::RunningApp app(home.dir, displayName);
    ASSERT_TRUE(app.started());

    const auto window = screen.waitForWindow("QZ-Dorna", 20000);
    ASSERT_TRUE(window) << "the main window never appeared";

    juce::Thread::sleep(500);
    askToClose(x.display, (Window) window.id);
    int status = 0;
    const bool exited = app.waitForExit(15000, status);
    ASSERT_TRUE(exited) << "the application did not quit cleanly";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Quitting saves the session into the shell's settings file.
    const auto settings = qztest::settingsFileIn(home.dir);
    EXPECT_TRUE(settings.existsAsFile()) << settings.getFullPathName();
}
