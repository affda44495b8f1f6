#pragma once
// The built application as a user runs it on a private X server: started with its own HOME,
// its host editor located on the screen through the window the X server reports, and the
// session it saved at quit read back from its settings file.
#include "XDriver.h"

#include <juce_data_structures/juce_data_structures.h>

namespace qztest
{
// The application process: HOME and DISPLAY of its own, the rest of the environment inherited
// (a JACK server named there included). Stopped by force if it still runs at destruction.
class RunningApp
{
public:
    RunningApp(const juce::File& home, const juce::String& display);
    ~RunningApp();

    bool started() const { return pid > 0; }
    // Waits for the process to end by itself; true with a clean exit status when it did.
    bool waitForExit(int timeoutMs, int& status);

private:
    pid_t pid = -1;
};

// Where the host editor's 1440 x 964 design canvas lies on the screen. JUCE draws the window's
// frame itself here (no window manager): a resizable border around everything and its title bar
// on top; the editor fills the rest and scales its canvas to its width.
class EditorOnScreen
{
public:
    static constexpr int canvasWidth = 1440, canvasHeight = 964;
    static constexpr int frameBorder = 4; // JUCE's border of a resizable window with its own frame

    explicit EditorOnScreen(juce::Rectangle<int> windowOnScreen);

    double scale() const { return factor; }
    juce::Rectangle<int> content() const { return editor; }
    // A design-canvas point or rectangle on the screen.
    juce::Point<int> at(double x, double y) const;
    juce::Rectangle<int> area(double x, double y, double w, double h) const;
    // The centre of the title bar's close button, as JUCE's look and feel places it.
    juce::Point<int> closeButton() const;

private:
    juce::Rectangle<int> window, editor;
    int titleHeight = 0;
    double factor = 1.0;
};

// A HOME of the test's own, removed with everything in it when the test ends.
struct PrivateHome
{
    PrivateHome();
    ~PrivateHome();
    juce::File dir;
};

// Waits until the editor shows its mix page, with its header painted.
bool waitForMixPage(const XDriver& x, const EditorOnScreen& editor, int timeoutMs);

// The shell's settings file in a HOME, and the session it holds ("filterState"), parsed.
juce::File settingsFileIn(const juce::File& home);
juce::ValueTree savedSession(const juce::File& home);
// The built-in instrument's state inside a saved session, parsed.
juce::ValueTree savedSorvelState(const juce::ValueTree& session);

// Writes the shell's settings so that it plays through JACK at the given rate and period, with
// a session to open when one is given.
bool writeJackSettings(const juce::File& home, int sampleRate, int period, const juce::String& session = {});

// Copies the project's fixture instrument bundle into <home>/.vst3; returns the copy.
juce::File installFixtureInstrument(const juce::File& home);

// Text on the screen without reading it: the horizontal extent of the pixels in `area` that
// are closer to the text colour `ink` than to `background` (more than half covered), or an
// empty range when none are.
juce::Range<int> inkColumns(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                            juce::Colour ink);
// The width of the same text rendered here at `scale` with the program's own font, measured
// the same way, to compare with what the screen shows.
int renderedInkWidth(const juce::String& text, const juce::Font& font, double scale);
// Columns of `area` that hold a pixel within `tolerance` (every channel) of `colour`.
juce::Range<int> colourColumns(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                               int tolerance = 24);
// True when two images of one size differ in no more than `allowed` pixels beyond `tolerance`.
bool nearlySame(const juce::Image& a, const juce::Image& b, int tolerance = 24, int allowed = 0);

// Lane A's capture pill on the mix page, in design units.
inline const juce::Rectangle<double> mixCapturePill { 502, 112, 160, 26 };
// The pill filled in the lane's colour: a capture runs.
bool capturePillIsLit(const juce::Image& pill);
// What the capture pill shows, told without reading it: lit while a capture runs, faded while it
// cannot be pressed, and its caption told apart by its width against the same words rendered
// here in the program's font.
bool capturePillShows(const juce::Image& pill, double scale, const juce::String& caption, bool lit, bool enabled);
} // namespace qztest
