// Starts the built application under the test display, waits for its main window and asks it
// to close from the keyboard, then expects a clean exit that saves the session.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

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

Window findWindowNamed(Display* d, Window w, const std::string& name)
{
    XTextProperty title {};
    if (XGetWMName(d, w, &title) && title.value != nullptr)
    {
        const bool match = name == std::string((const char*) title.value, title.nitems);
        XFree(title.value);
        if (match)
            return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window result = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && result == 0; ++i)
            result = findWindowNamed(d, children[i], name);
        if (children != nullptr)
            XFree(children);
    }
    return result;
}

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

pid_t startApp(const juce::File& home)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        execl(QZ_APP_PATH, QZ_APP_PATH, (char*) nullptr);
        _exit(127);
    }
    return pid;
}

bool waitForExit(pid_t pid, int timeoutMs, int& status)
{
    for (int waited = 0; waited < timeoutMs; waited += 50)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        juce::Thread::sleep(50);
    }
    return false;
}
} // namespace

TEST(Application, StartsShowsItsWindowAndQuitsCleanly)
{
    Display11 x;
    if (x.display == nullptr)
        GTEST_SKIP() << "no X display (the test command starts Xvfb)";

    juce::TemporaryFile home;
    ASSERT_TRUE(home.getFile().createDirectory());
    const pid_t pid = startApp(home.getFile());
    ASSERT_GT(pid, 0);

    Window window = 0;
    for (int waited = 0; waited < 20000 && window == 0; waited += 100)
    {
        juce::Thread::sleep(100);
        window = findWindowNamed(x.display, DefaultRootWindow(x.display), "QZ-Dorna");
    }
    if (window == 0)
        kill(pid, SIGKILL);
    ASSERT_NE(window, 0u) << "the main window never appeared";

    juce::Thread::sleep(500);
    askToClose(x.display, window);
    int status = 0;
    const bool exited = waitForExit(pid, 15000, status);
    if (!exited)
        kill(pid, SIGKILL);
    ASSERT_TRUE(exited) << "the application did not quit";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Quitting saves the session into the shell's settings file.
    const auto settings = home.getFile().getChildFile(".config/Application Support/Tarvenix/QZ-Dorna/QZ-Dorna.settings");
    EXPECT_TRUE(settings.existsAsFile()) << settings.getFullPathName();
    home.getFile().deleteRecursively();
}
