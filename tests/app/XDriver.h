#pragma once
// Drives the built application from outside, as a user would: a private X server of the test's
// own, pointer and keyboard input through the XTest extension, and the screen's pixels read
// back from the root window for probes and screenshots.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay; // Xlib's display, kept out of this header with its macros

namespace qztest
{
// An Xvfb server on a free display number chosen by the server itself (-displayfd), so
// parallel test runs and the suite's own test display are left alone. One per test process.
class PrivateDisplay
{
public:
    static PrivateDisplay& shared();

    PrivateDisplay(int width, int height);
    ~PrivateDisplay();

    bool running() const { return started; }
    const juce::String& failure() const { return why; }
    // The DISPLAY value that names this server, such as ":7".
    const juce::String& name() const { return displayName; }

private:
    juce::String displayName, why;
    pid_t pid = -1;
    bool started = false;
};

// One connection to an X server: finds top-level windows, sends input through XTest and reads
// the screen. Every input call flushes, so the server has the events when it returns.
class XDriver
{
public:
    struct Window
    {
        unsigned long id = 0;
        juce::Rectangle<int> bounds; // on the screen
        explicit operator bool() const { return id != 0; }
    };

    explicit XDriver(const juce::String& displayName);
    ~XDriver();

    bool connected() const { return display != nullptr; }
    bool hasXTest() const { return xtest; }

    // The mapped top-level window whose title is exactly `title`, or none.
    Window findWindow(const juce::String& title) const;
    // Waits until findWindow gives a window.
    Window waitForWindow(const juce::String& title, int timeoutMs) const;

    void moveTo(juce::Point<int> p) const;
    // Button 1 is the left button, 3 the right one.
    void click(juce::Point<int> p, int button = 1) const;
    void doubleClick(juce::Point<int> p) const;
    // A key by its X keysym name ("Down", "Return", "Control_L", "a"...), pressed and released.
    void tapKey(const char* keysymName) const;
    void pressKey(const char* keysymName) const;
    void releaseKey(const char* keysymName) const;

    // The screen, or the given part of it, as an image (opaque ARGB).
    juce::Image grab() const;
    juce::Image grab(juce::Rectangle<int> area) const;

private:
    void button(int number, bool down) const;
    void key(const char* keysymName, bool down) const;

    ::_XDisplay* display = nullptr;
    bool xtest = false;
};

// Polls `condition` until it holds or `timeoutMs` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs = 100);

// Writes the screen, or a part of it, as <QZ_SCREENSHOT_DIR>/<name>.png when that variable
// names a folder (and grabs nothing otherwise).
void saveScreen(const XDriver& x, const juce::String& name);
void saveScreen(const XDriver& x, juce::Rectangle<int> area, const juce::String& name);
} // namespace qztest
