/*
 * Starts a private Xvfb process, sends it pointer and key input, and reads back its windows and
 * pixels. PrivateDisplay forks the server and learns the display number through a pipe; an XDriver
 * opened on that name holds the connection its methods share. Clicks and key taps are built from
 * single press and release events with pauses between them. Without a connection, findWindow and
 * the grabs return empty results, but the input calls go straight to Xlib, so check connected()
 * before sending any.
 */
#include "XDriver.h"

#include "ChildProcess.h"

#include "support/ComponentImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest
{
namespace
{
// Reads the display number that Xvfb writes to the pipe once it accepts connections.
juce::String readDisplayNumber(int fd, int timeoutMs)
{
    // One read may bring just part of the line, so the text gathers until a newline arrives.
    std::string text;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        pollfd p { fd, POLLIN, 0 };
        // Waiting in slices of 100 ms lets the loop look at its deadline again even when the
        // server stays silent.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[32];
        const auto n = read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        text.append(buffer, (size_t) n);
        if (text.find('\n') != std::string::npos)
            break;
    }
    // "7\n" becomes "7". The emptiness test matters because containsOnly also accepts a string
    // with no characters.
    const auto number = juce::String(text).trim();
    return number.containsOnly("0123456789") && number.isNotEmpty() ? number : juce::String();
}

juce::String titleOf(Display* d, ::Window w)
{
    juce::String result;
    XTextProperty title {};
    if (XGetWMName(d, w, &title) && title.value != nullptr)
    {
        result = juce::String::fromUTF8((const char*) title.value, (int) title.nitems);
        // Xlib allocated the text, and the caller has to free it with XFree.
        XFree(title.value);
    }
    return result;
}

juce::Rectangle<int> screenBoundsOf(Display* d, ::Window w)
{
    XWindowAttributes a {};
    if (!XGetWindowAttributes(d, w, &a))
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    // The x and y in the attributes are relative to the parent and to the outer edge of the
    // border. Translating the window's own origin gives root coordinates of its contents, which is
    // what a click needs.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return { x, y, a.width, a.height };
}

bool isMapped(Display* d, ::Window w)
{
    XWindowAttributes a {};
    // IsViewable also demands that every ancestor is mapped, so a mapped child of a hidden parent
    // does not count.
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}
} // namespace

//==============================================================================
PrivateDisplay& PrivateDisplay::shared()
{
    // Built on the first call and destroyed at normal process exit, which stops the server.
    static PrivateDisplay display(1600, 1200);
    return display;
}

// Each failure returns early with the reason in `why` and `started` still false, so callers look
// at running() before they use name().
PrivateDisplay::PrivateDisplay(int width, int height)
{
    const juce::String xvfb = "/usr/bin/Xvfb";
    if (!juce::File(xvfb).existsAsFile())
    {
        why = "Xvfb is not installed (scripts/deps.sh installs it)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0)
    {
        why = "no pipe for Xvfb's display number";
        return;
    }
    // Both strings are made before the fork, so the child allocates nothing for them. The default
    // size gives "1600x1200x24". The pipe's write end stays open across exec, and its number is
    // what -displayfd receives.
    const auto screen = (juce::String(width) + "x" + juce::String(height) + "x24").toStdString();
    const auto fdText = std::to_string(fds[1]);
    pid = fork();
    if (pid == 0)
    {
        // The server goes with the test process, even when that one dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(xvfb.toRawUTF8(), "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(),
              "-nolisten", "tcp", "-noreset", (char*) nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // The parent must drop its own write end, or a server that dies early would never show as end
    // of file and the read would last the full 15 s.
    close(fds[1]);
    const auto number = readDisplayNumber(fds[0], 15000);
    close(fds[0]);
    if (number.isEmpty())
    {
        why = "Xvfb did not report a display within 15 s";
        stopChild(pid);
        // Keeps the destructor from passing on an id that the system may since have given to
        // another process.
        pid = -1;
        return;
    }
    displayName = ":" + number;
    started = true;
}

PrivateDisplay::~PrivateDisplay()
{
    stopChild(pid);
}

//==============================================================================
XDriver::XDriver(const juce::String& displayName)
{
    display = XOpenDisplay(displayName.toRawUTF8());
    if (display == nullptr)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    xtest = XTestQueryExtension(display, &event, &error, &major, &minor) == True;
}

XDriver::~XDriver()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

// Looks only at direct children of the root, which is where a program's top-level windows sit when
// no window manager reparents them.
XDriver::Window XDriver::findWindow(const juce::String& title) const
{
    if (display == nullptr)
        return {};
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    {
        // The top of the stacking order first: the newest window of that title.
        for (unsigned int i = count; i-- > 0 && !found;)
            if (isMapped(display, children[i]) && titleOf(display, children[i]) == title)
            {
                found.id = (unsigned long) children[i];
                found.bounds = screenBoundsOf(display, children[i]);
            }
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

XDriver::Window XDriver::waitForWindow(const juce::String& title, int timeoutMs) const
{
    Window found;
    // Each attempt is stored in `found`, so a timeout returns the last, empty result.
    waitUntil([&] { return (bool) (found = findWindow(title)); }, timeoutMs, 50);
    return found;
}

void XDriver::moveTo(juce::Point<int> p) const
{
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event is sent at
    // once.
    XTestFakeMotionEvent(display, DefaultScreen(display), p.x, p.y, CurrentTime);
    XFlush(display);
}

void XDriver::button(int number, bool down) const
{
    XTestFakeButtonEvent(display, (unsigned int) number, down ? True : False, CurrentTime);
    XFlush(display);
}

void XDriver::click(juce::Point<int> p, int number) const
{
    // The program sees the pointer arrive before the press, as with a real mouse.
    moveTo(p);
    juce::Thread::sleep(60);
    button(number, true);
    juce::Thread::sleep(40);
    button(number, false);
}

void XDriver::doubleClick(juce::Point<int> p) const
{
    moveTo(p);
    juce::Thread::sleep(60);
    // The second press follows the first by about 90 ms: 30 held and 60 released.
    for (int i = 0; i < 2; ++i)
    {
        button(1, true);
        juce::Thread::sleep(30);
        button(1, false);
        juce::Thread::sleep(60);
    }
}

void XDriver::key(const char* keysymName, bool down) const
{
    // Only the physical key is sent, without modifiers: "A" and "a" usually share a keycode, so a
    // capital needs Shift held through pressKey.
    const auto code = XKeysymToKeycode(display, XStringToKeysym(keysymName));
    if (code == 0)
        return;
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

void XDriver::pressKey(const char* keysymName) const { key(keysymName, true); }
void XDriver::releaseKey(const char* keysymName) const { key(keysymName, false); }

void XDriver::tapKey(const char* keysymName) const
{
    key(keysymName, true);
    juce::Thread::sleep(30);
    key(keysymName, false);
    // Keeps this release apart from the next tap's press.
    juce::Thread::sleep(30);
}

juce::Image XDriver::grab() const
{
    if (display == nullptr)
        return {};
    const int screen = DefaultScreen(display);
    return grab({ 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen) });
}

juce::Image XDriver::grab(juce::Rectangle<int> area) const
{
    if (display == nullptr || area.isEmpty())
        return {};
    // The area must lie inside the root window. Otherwise the server answers with a BadMatch
    // error, which ends the process under Xlib's default handler.
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(),
                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};
    juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    {
        // The block ends the life of `pixels` before the image is returned. The image was created
        // uncleared because the loops write every pixel.
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        // Xvfb's 24-bit screens hold one 32-bit word per pixel, red in bits 16 to 23: read the
        // words directly; any other layout goes through Xlib's pixel reader.
        const bool words = shot->bits_per_pixel == 32 && shot->red_mask == 0xff0000 && shot->green_mask == 0xff00
                        && shot->blue_mask == 0xff && shot->byte_order == LSBFirst;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                juce::uint32 v = 0;
                if (words)
                    std::memcpy(&v, shot->data + (size_t) y * (size_t) shot->bytes_per_line + (size_t) x * 4, 4);
                else
                    v = (juce::uint32) XGetPixel(shot, x, y);
                // With the masks above, v = 0x336699 gives red 0x33, green 0x66 and blue 0x99.
                pixels.setPixelColour(x, y, juce::Colour((juce::uint8) ((v & shot->red_mask) >> 16),
                                                         (juce::uint8) ((v & shot->green_mask) >> 8),
                                                         (juce::uint8) (v & shot->blue_mask)));
            }
    }
    XDestroyImage(shot);
    return image;
}

//==============================================================================
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        // The deadline is looked at only after a failed test, so even a timeout of 0 tries the
        // condition once.
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep(pollMs);
    }
    return true;
}

void saveScreen(const XDriver& x, const juce::String& name)
{
    if (screenshotFolder() != juce::File())
        saveScreenshot(x.grab(), name);
}

void saveScreen(const XDriver& x, juce::Rectangle<int> area, const juce::String& name)
{
    if (screenshotFolder() != juce::File())
        saveScreenshot(x.grab(area), name);
}
} // namespace qztest
