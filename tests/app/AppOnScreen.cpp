/*
 * Runs the application in a child process, turns design-canvas positions into screen pixels, reads
 * and writes its settings file, and judges screenshots by colour and text width. Settings must be
 * written before the process starts, and an EditorOnScreen holds only for the window bounds it was
 * built from. Text on the screen and text rendered here go through the same ink measurement, which
 * makes their widths comparable.
 */
#include "AppOnScreen.h"

#include "ChildProcess.h"

#include "platform/SafeXml.h"
#include "widgets/Palette.h"

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest
{
RunningApp::RunningApp(const juce::File& home, const juce::String& display)
{
    // Both conversions happen before the fork, which leaves the child with plain C calls only.
    const auto homePath = home.getFullPathName().toStdString();
    const auto displayName = display.toStdString();
    // A failed fork leaves -1 here: started() is then false and the destructor has nothing to
    // stop.
    pid = fork();
    if (pid == 0)
    {
        // The program goes with the test process, even when that one dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        setenv("HOME", homePath.c_str(), 1);
        setenv("DISPLAY", displayName.c_str(), 1);
        execl(QZ_APP_PATH, QZ_APP_PATH, (char*) nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and buffered output copied
        // from the test process, and 127 makes waitForExit return false.
        _exit(127);
    }
}

RunningApp::~RunningApp()
{
    stopChild(pid);
}

bool RunningApp::waitForExit(int timeoutMs, int& status)
{
    if (pid <= 0)
        return false;
    // The first check comes before any sleep, so a timeout of 0 still looks once; 100 looks at 0,
    // 50 and 100 ms.
    for (int waited = 0; waited <= timeoutMs; waited += 50)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            // The process is reaped and its number may be reused, so forget it before the
            // destructor could signal a stranger.
            pid = -1;
            // False can also mean that the process ended with an error code or by a signal; status
            // then tells which, unlike after a timeout, when it holds no result.
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        juce::Thread::sleep(50);
    }
    return false;
}

//==============================================================================
EditorOnScreen::EditorOnScreen(juce::Rectangle<int> windowOnScreen) : window(windowOnScreen)
{
    // The editor keeps the canvas's proportions, so its height follows from its width; what is
    // left above it inside the border is the title bar.
    const int contentWidth = window.getWidth() - 2 * frameBorder;
    const int contentHeight = juce::roundToInt(contentWidth * (double) canvasHeight / canvasWidth);
    // A 1448 x 1000 window has 1440 x 964 of content, which leaves 1000 - 8 - 964 = 28 for the
    // title bar, at a factor of 1.
    titleHeight = window.getHeight() - 2 * frameBorder - contentHeight;
    editor = { window.getX() + frameBorder, window.getY() + frameBorder + titleHeight, contentWidth, contentHeight };
    factor = contentWidth / (double) canvasWidth;
}

juce::Point<int> EditorOnScreen::at(double x, double y) const
{
    return { editor.getX() + juce::roundToInt(x * factor), editor.getY() + juce::roundToInt(y * factor) };
}

juce::Rectangle<int> EditorOnScreen::area(double x, double y, double w, double h) const
{
    // Corners are rounded, not sizes, so adjoining rectangles share their edge. At factor 0.75 and
    // an origin of 0, two units from x = 1 cover pixels 1 to 2, while two units from x = 3 cover 2
    // to 4.
    const auto topLeft = at(x, y);
    const auto bottomRight = at(x + w, y + h);
    return { topLeft, bottomRight };
}

juce::Point<int> EditorOnScreen::closeButton() const
{
    const int barX = window.getX() + frameBorder, barWidth = window.getWidth() - 2 * frameBorder;
    // A title bar 28 high gives a button 28 - 3 = 25 wide, set 25 / 4 = 6 pixels in from the right
    // end of the bar.
    const int buttonWidth = titleHeight - titleHeight / 8;
    const int left = barX + barWidth - buttonWidth - buttonWidth / 4;
    return { left + buttonWidth / 2, window.getY() + frameBorder + titleHeight / 2 };
}

PrivateHome::PrivateHome()
    : dir(juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("qz-home-", ""))
{
    // The name was only chosen so far; nothing exists on disk until this call.
    dir.createDirectory();
}

PrivateHome::~PrivateHome()
{
    // Declare the home before the RunningApp that uses it: destruction runs in reverse order, so
    // the program has stopped before its files go.
    dir.deleteRecursively();
}

bool waitForMixPage(const XDriver& x, const EditorOnScreen& editor, int timeoutMs)
{
    // The "MIX ED EQ" tab lit in its own colour: the header is painted and page 0 is shown.
    const juce::Colour lit { 0xff4cb0b6 };
    return waitUntil(
        [&] {
            // A single pixel is grabbed, so a non-empty range means that it matches the lit colour
            // within 10 on each channel.
            const auto p = editor.at(482, 32);
            return colourColumns(x.grab({ p.x, p.y, 1, 1 }), { 0, 0, 1, 1 }, lit, 10).getLength() > 0;
        },
        timeoutMs);
}

//==============================================================================
juce::File settingsFileIn(const juce::File& home)
{
    return home.getChildFile(".config/Application Support/Tarvenix/QZ-Dorna/QZ-Dorna.settings");
}

juce::ValueTree savedSession(const juce::File& home)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "QZ-Dorna";
    options.filenameSuffix = ".settings";
    juce::PropertiesFile settings(settingsFileIn(home), options);
    juce::MemoryBlock state;
    // MemoryBlock's text form carries its size in front and is not standard base64, so the value
    // has to come from toBase64Encoding. A missing, undecodable or empty state gives an invalid
    // tree.
    if (!state.fromBase64Encoding(settings.getValue("filterState")) || state.getSize() == 0)
        return {};
    const auto xml = qzd::xmlFromBinarySafely(state.getData(), (int) state.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
}

juce::ValueTree savedSorvelState(const juce::ValueTree& session)
{
    // The instrument's state is encoded a second time inside the session's own. An invalid session
    // has no such property and gives an invalid tree too, so the result of savedSession can be
    // passed on unchecked.
    juce::MemoryBlock state;
    if (!state.fromBase64Encoding(session.getProperty("sorvel").toString()) || state.getSize() == 0)
        return {};
    const auto xml = qzd::xmlFromBinarySafely(state.getData(), (int) state.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
}

bool writeJackSettings(const juce::File& home, int sampleRate, int period, const juce::String& session)
{
    if (!settingsFileIn(home).getParentDirectory().createDirectory())
        return false;
    juce::PropertiesFile::Options options;
    options.applicationName = "QZ-Dorna";
    options.filenameSuffix = ".settings";
    // Loads a file that is already there, so without a new session any stored one is kept.
    juce::PropertiesFile settings(settingsFileIn(home), options);
    juce::XmlElement setup("DEVICESETUP");
    setup.setAttribute("deviceType", "JACK");
    setup.setAttribute("audioOutputDeviceName", "system");
    setup.setAttribute("audioInputDeviceName", "");
    setup.setAttribute("audioDeviceRate", sampleRate);
    setup.setAttribute("audioDeviceBufferSize", period);
    settings.setValue("audioSetup", &setup);
    if (session.isNotEmpty())
        settings.setValue("filterState", session);
    return settings.save();
}

juce::File installFixtureInstrument(const juce::File& home)
{
    // The build gives the bundle's inner library; the bundle is three folders up.
    const auto bundle = juce::File(QZ_FIXTURE_SYNTH_SO).getParentDirectory().getParentDirectory().getParentDirectory();
    // On Linux this is the user's standard VST3 folder.
    const auto folder = home.getChildFile(".vst3");
    folder.createDirectory();
    const auto copy = folder.getChildFile(bundle.getFileName());
    return bundle.copyDirectoryTo(copy) ? copy : juce::File();
}

//==============================================================================
namespace
{
// Sum over the three channels, from 0 to 765, alpha ignored. Colours 10 apart on each channel
// differ by 30 here, yet pass within() at a tolerance of 10.
int difference(juce::Colour a, juce::Colour b)
{
    return std::abs((int) a.getRed() - (int) b.getRed()) + std::abs((int) a.getGreen() - (int) b.getGreen())
         + std::abs((int) a.getBlue() - (int) b.getBlue());
}

bool within(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

// Returns the span from the first to the last column with a hit, gaps included: hits in columns 5
// and 9 only give 5 to 10, a length of 5.
template <typename Hit>
juce::Range<int> columnsWhere(const juce::Image& image, juce::Rectangle<int> area, Hit hit)
{
    // Keeps pixel reads inside the image; an area wholly outside gives an empty range.
    area = area.getIntersection(image.getBounds());
    int first = -1, last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (hit(image.getPixelAt(x, y)))
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? juce::Range<int>() : juce::Range<int>(first, last + 1);
}
} // namespace

juce::Range<int> inkColumns(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                            juce::Colour ink)
{
    // White on black differs by 765, so half is 382: a grey of 128 (384) counts as ink and one of
    // 127 (381) does not.
    const int half = difference(ink, background) / 2;
    return columnsWhere(image, area, [&](juce::Colour c) { return difference(c, background) > half; });
}

int renderedInkWidth(const juce::String& text, const juce::Font& font, double scale)
{
    // Room for the 10 units left of the text and as many after it, plus 8 pixels for rounding,
    // since clipped glyphs would measure too narrow.
    const int width = juce::roundToInt((font.getStringWidthFloat(text) + 20.0f) * scale) + 8;
    const int height = juce::roundToInt((font.getHeight() + 10.0f) * scale) + 8;
    juce::Image image(juce::Image::ARGB, width, height, true);
    {
        // The inner scope ends the drawing before the pixels are read.
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        g.addTransform(juce::AffineTransform::scale((float) scale));
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawSingleLineText(text, 10, juce::roundToInt(font.getAscent()) + 5);
    }
    return inkColumns(image, image.getBounds(), juce::Colours::black, juce::Colours::white).getLength();
}

juce::Range<int> colourColumns(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    return columnsWhere(image, area, [&](juce::Colour c) { return within(c, colour, tolerance); });
}

bool nearlySame(const juce::Image& a, const juce::Image& b, int tolerance, int allowed)
{
    if (a.getBounds() != b.getBounds())
        return false;
    int differing = 0;
    // The count grows only for pixels beyond the tolerance, and the scan stops at the first one
    // over the allowance: with 2 allowed, the third ends it.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (!within(a.getPixelAt(x, y), b.getPixelAt(x, y), tolerance) && ++differing > allowed)
                return false;
    return true;
}

bool capturePillIsLit(const juce::Image& pill)
{
    // Three pixels of the middle row, between the outline and the caption; one match is enough.
    return colourColumns(pill, { 3, pill.getHeight() / 2, 3, 1 }, qzui::col::rosso, 30).getLength() > 0;
}

bool capturePillShows(const juce::Image& pill, double scale, const juce::String& caption, bool lit, bool enabled)
{
    // The face, left of the caption and inside the outline.
    const int middle = pill.getHeight() / 2;
    const auto face = pill.getPixelAt(4, middle);
    const bool isLit = capturePillIsLit(pill);
    const auto text = lit ? qzui::col::onAccent : qzui::col::pillText;
    // A faded caption has to be measured against its own faded ink. If a channel goes from 0 on
    // the face to 200 in full text, faded text is near 80, below the halfway mark of 100, and
    // would not be found.
    const auto ink = enabled ? text : face.interpolatedWith(text, 0.4f);
    // The inset keeps the outline out, which would otherwise count as ink.
    const auto band = pill.getBounds().reduced(juce::roundToInt(6 * scale), juce::roundToInt(4 * scale));
    const int width = inkColumns(pill, band, face, ink).getLength();
    const int expected = renderedInkWidth(caption, qzui::font(11.5f, true), scale);
    // Two pixels of play absorb differences in glyph placement, so captions whose widths are that
    // close cannot be told apart.
    return isLit == lit && std::abs(width - expected) <= 2;
}
} // namespace qztest
