/*
 * Checks a knob in two ways: painted into an image without a window, and operated by simulated
 * mouse input in a real one. Most tests go through one rig that holds the parameters, the look, a
 * parent and the knob. The painting tests set bounds, render and compare pixels with text drawn
 * separately or with expected colours at chosen points. The window tests start from a known
 * parameter value, send presses and drags, then read the parameter and the gesture recorder.
 */
#include "WidgetFixtures.h"
#include "widgets/Knob.h"
#include "widgets/LookAndFeel.h"

#include "support/MenuProbe.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

namespace
{
using namespace qzui;

// A knob inside a parent that carries the kit's look, as in an editor.
struct KnobRig
{
    // The defaults give a 48 pixel standard knob on "gain", the parameter whose starting value of
    // 0.25 several tests count on.
    explicit KnobRig(int d = 48, Knob::Style style = Knob::Style::standard, const char* id = "gain")
        : knob(params.tree, id, "VOLUME", style, d)
    {
        parent.setLookAndFeel(&lookAndFeel);
        parent.addAndMakeVisible(knob);
    }
    ~KnobRig() { parent.setLookAndFeel(nullptr); }

    // The backdrop is transparent unless given, which lets tests compare text with its soft edges
    // and tell unpainted pixels by their alpha of 0.
    juce::Image render(int w, int h, juce::Colour backdrop = juce::Colours::transparentBlack)
    {
        knob.setBounds(0, 0, w, h);
        return qztest::renderComponent(parent, w, h, backdrop);
    }

    // In the knob's coordinates. A mouse aimed at the slider needs the slider's own, so the window
    // tests subtract its position: at 80 x 80 the centre (40, 24) less (16, 0) gives (24, 24).
    juce::Point<float> dialCentre() const { return knob.slider.getBounds().toFloat().getCentre(); }

    // Members are destroyed in reverse order: the knob goes first, while the parent, the look and
    // the parameters it was built on are still there.
    qztest::GestureTree params{qzwtest::testLayout()};
    LookAndFeel lookAndFeel;
    juce::Component parent;
    Knob knob;
};

// The same text drawn on its own, to compare with what the knob painted.
juce::Image textAlone(int w, int h, const juce::String& text, juce::Rectangle<int> area, juce::Font f,
                      juce::Colour c, juce::Justification j, bool ellipsis)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.setColour(c);
    g.setFont(f);
    g.drawText(text, area, j, ellipsis);
    return image;
}

// Exact comparison over the full width, with toRow itself left out. Starting below the dial keeps
// the dial's pixels out of a comparison of texts.
bool sameRows(const juce::Image& a, const juce::Image& b, int fromRow, int toRow)
{
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST(Knob, DialIsSetUpAsTheKitsRotary)
{
    KnobRig rig;
    const auto arc = rig.knob.slider.getRotaryParameters();
    EXPECT_FLOAT_EQ(arc.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ(arc.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
    EXPECT_TRUE(arc.stopAtEnd);
    EXPECT_EQ(rig.knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ(rig.knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ(rig.knob.accent, col::amber);
    EXPECT_TRUE(rig.knob.link.empty());
    EXPECT_DOUBLE_EQ(rig.knob.slider.getValue(), 0.25) << "the attachment gives the parameter's value";
}

TEST(Knob, LayoutOfBothStyles)
{
    struct Case { Knob::Style style; int d, w, h; juce::Rectangle<int> dial; };
    // Standard dials are centred across: (80 - 48) / 2 = 16. With height to spare they stay at the
    // top; at height 30 a 40 pixel dial overhangs both ends alike, (30 - 40) / 2 = -5. Compact
    // dials sit at the left, centred in height, (32 - 28) / 2 = 2, and overhang sideways when the
    // width is too small, (20 - 28) / 2 = -4.
    const std::vector<Case> cases{{Knob::Style::standard, 48, 80, 80, {16, 0, 48, 48}},
                                  {Knob::Style::standard, 40, 76, 30, {18, -5, 40, 40}},
                                  {Knob::Style::compact, 28, 150, 32, {0, 2, 28, 28}},
                                  {Knob::Style::compact, 28, 20, 32, {-4, 2, 28, 28}}};
    for (const auto& c : cases)
    {
        KnobRig rig(c.d, c.style);
        rig.knob.setBounds(0, 0, c.w, c.h);
        EXPECT_EQ(rig.knob.slider.getBounds(), c.dial) << c.w << "x" << c.h << " d " << c.d;
    }
}

// Caption and value lines compared with the same texts drawn alone in the fonts and places the
// knob's size calls for (a 3-px value line still draws its text whole, over the caption).
TEST(Knob, CaptionAndValueFontsFollowTheDiameter)
{
    struct Case { int d; int h; float captionSize, valueSize; int valueHeight; };
    // Diameters 32 and 31 lie on either side of the step to smaller fonts. The value line starts
    // at d + 17 and is at most 14 high: 64 - 49 leaves 15, so 14 is used, while 68 - 65 leaves
    // only 3.
    const std::vector<Case> cases{{32, 64, 9.5f, 11.0f, 14}, {31, 63, 9.0f, 10.0f, 14}, {48, 68, 9.5f, 11.0f, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.d);
        KnobRig rig(c.d);
        rig.knob.setAccent(col::blu, 3);
        const int w = 80, y1 = c.d + 4;
        const auto image = rig.render(w, c.h);
        const auto value = rig.knob.slider.getTextFromValue(0.25);
        // Draws the caption before the value, because in the 3 pixel case the two overlap and the
        // order decides which colour ends up on top.
        auto texts = [&](float captionSize) {
            juce::Image im(juce::Image::ARGB, w, c.h, true);
            juce::Graphics g(im);
            g.setColour(col::blu);
            g.setFont(font(captionSize, true));
            g.drawText("VOLUME", 0, y1, w, 13, juce::Justification::centred, false);
            g.setColour(col::text);
            g.setFont(font(c.valueSize, false));
            g.drawText(value, 0, y1 + 13, w, c.valueHeight, juce::Justification::centred, true);
            return im;
        };
        EXPECT_TRUE(sameRows(image, texts(c.captionSize), y1, c.h));
        // The same comparison with the other caption size must fail; otherwise the check above
        // would pass without proving anything about the font.
        EXPECT_FALSE(sameRows(image, texts(c.captionSize == 9.5f ? 9.0f : 9.5f), y1, c.h)) << "the comparison must see the size";
    }
}

TEST(Knob, CompactTextsAndDisabledFade)
{
    for (const bool enabled : {true, false})
    {
        KnobRig rig(28, Knob::Style::compact);
        // Disables the parent rather than the knob: in JUCE a component counts as disabled when
        // its parent is, and the texts must fade then too.
        rig.parent.setEnabled(enabled);
        const auto image = rig.render(150, 32);
        const float alpha = enabled ? 1.0f : 0.4f;
        // The texts start 6 pixels right of the 28 pixel dial, at 34, which leaves 150 - 34 = 116
        // for them. Caption and value are 13 and 15 high, together as tall as the dial, and so
        // start at the same 2 pixels from the top.
        const auto caption = textAlone(150, 32, "VOLUME", {34, 2, 116, 13}, font(9.5f, true),
                                       col::dim.withMultipliedAlpha(alpha), juce::Justification::centredLeft, false);
        const auto value = textAlone(150, 32, rig.knob.slider.getTextFromValue(0.25), {34, 15, 116, 15}, font(11.0f, false),
                                     col::text.withMultipliedAlpha(alpha), juce::Justification::centredLeft, true);
        auto textPart = [](const juce::Image& im, juce::Rectangle<int> r) { return im.getClippedImage(r); };
        EXPECT_TRUE(qztest::sameImage(textPart(image, {34, 2, 116, 13}), textPart(caption, {34, 2, 116, 13}))) << enabled;
        EXPECT_TRUE(qztest::sameImage(textPart(image, {34, 15, 116, 15}), textPart(value, {34, 15, 116, 15}))) << enabled;
    }
}

TEST(Knob, SetAccentRepaintsANewDaubPattern)
{
    KnobRig rig;
    rig.params.set("gain", 0.8f);
    const auto before = rig.render(80, 80, col::card);
    // Amber is already the knob's accent, so the seed is the only thing that changes and the
    // differing pixels must come from it.
    rig.knob.setAccent(col::amber, 12345);
    EXPECT_EQ((int) rig.knob.slider.getProperties()["seed"], 12345);
    // The colour is stored as a signed int, negative for an opaque colour, so it is cast back to
    // unsigned before the comparison.
    EXPECT_EQ((juce::uint32) (int) rig.knob.slider.getProperties()["accent"], col::amber.getARGB());
    EXPECT_GT(qztest::differingPixels(before, rig.render(80, 80, col::card)), 20);
}

TEST(Knob, LearnBadgeSitsAtTheTopRight)
{
    qzwtest::LearnStore store{5, false, {}};
    for (const auto style : {Knob::Style::standard, Knob::Style::compact})
    {
        KnobRig rig(style == Knob::Style::standard ? 48 : 28, style);
        rig.knob.link = store.link();
        const int h = style == Knob::Style::standard ? 80 : 32;
        const auto image = rig.render(style == Knob::Style::standard ? 80 : 150, h);
        const int w = rig.knob.getWidth();
        // Standard: top -4, so rows 0..8 show it; compact: top -2, rows 0..10.
        const int lastRow = style == Knob::Style::standard ? 8 : 10;
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(w - 6, lastRow), col::amber)) << qztest::argb(image.getPixelAt(w - 6, lastRow));
        // Works only on the transparent backdrop: alpha 0 shows that the badge has ended and that
        // nothing else is painted there.
        EXPECT_EQ(image.getPixelAt(w - 6, lastRow + 2).getAlpha(), 0);
    }
}

TEST(Knob, AccentsAndBadgesInBothThemes)
{
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope theme(dark);
        qztest::GestureTree params(qzwtest::testLayout());
        LookAndFeel lf;
        // Declared after the look and before the knobs, so the knobs are destroyed first and the
        // look last.
        juce::Component row;
        row.setLookAndFeel(&lf);
        Knob a(params.tree, "gain", "VOLUME", Knob::Style::standard, 48), b(params.tree, "wide", "TONO", Knob::Style::standard, 48),
            c(params.tree, "pos", "MIX", Knob::Style::compact, 28), d(params.tree, "steps", "PICCOLO", Knob::Style::standard, 31);
        params.set("wide", 12.0f);
        params.set("pos", 2.9f);
        qzwtest::LearnStore assigned{21, false, {}}, learning{-1, true, {}};
        b.setAccent(col::turchese, 91);
        b.link = assigned.link();
        d.link = learning.link();
        d.blink = true;
        a.setBounds(8, 10, 80, 80);
        b.setBounds(96, 10, 80, 80);
        c.setBounds(184, 20, 150, 32);
        d.setBounds(340, 10, 76, 63);
        for (auto* k : {&a, &b, &c, &d})
            row.addAndMakeVisible(k);
        const auto image = qztest::renderComponent(row, 430, 100, col::card);
        qzwtest::screenshot(image, "knobs", dark);
        // The picture is already taken, so the look can be detached here, before any check.
        row.setLookAndFeel(nullptr);

        SCOPED_TRACE(qzwtest::themeName(dark));
        // Counts pixels within a wide tolerance of 40, because thin text is mostly blended edges
        // and few pixels have the pure colour. The badge checks below hit a flat fill and allow
        // only 3.
        const auto count = [&](juce::Rectangle<int> area, juce::Colour colour) {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    n += qztest::colourNear(image.getPixelAt(x, y), colour, 40) ? 1 : 0;
            return n;
        };
        // The captions of the two large knobs, under their 48 px dials: amber by default, then the accent.
        const juce::Rectangle<int> captionA { 8, 10 + 52, 80, 13 }, captionB { 96, 10 + 52, 80, 13 };
        // The caption area starts at the knob's top, 10, plus the 48 pixel dial and a 4 pixel gap,
        // and is 13 high.
        EXPECT_GT(count(captionA, col::amber), 5);
        EXPECT_EQ(count(captionA, col::turchese), 0);
        EXPECT_GT(count(captionB, col::turchese), 5);
        // The badge's fill at the top right of an assigned and of a blinking knob, none on a plain one.
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(96 + 80 - 6, 10 + 8), col::amber, 3));
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(340 + 76 - 6, 10 + 8), col::amber, 3));
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(8 + 80 - 6, 10 + 8), col::card, 3));
    }
}

// Through a real window: drags, resets and the learn menu as a user makes them.
TEST(KnobInWindow, DragsAndResets)
{
    KnobRig rig;
    qztest::OnScreen window(rig.parent, 80, 80);
    rig.knob.setBounds(0, 0, 80, 80);
    qztest::Mouse mouse(rig.knob.slider);
    const auto c = rig.dialCentre() - rig.knob.slider.getPosition().toFloat();
    auto& log = rig.params.recorder;

    struct Case { float from, dx, dy, to; };
    // 220 pixels cover the whole range, with right and up counting as more: 110 to the right adds
    // 0.5 and 55 up adds 0.25. Equal moves right and down cancel out, and -330 from 0.75 would
    // give -0.75, so it stops at 0.
    const std::vector<Case> drags{{0.0f, 220.0f, 0.0f, 1.0f}, {0.25f, 110.0f, 0.0f, 0.75f}, {0.25f, 0.0f, -55.0f, 0.5f},
                                  {0.5f, 55.0f, 55.0f, 0.5f}, {0.75f, -330.0f, 0.0f, 0.0f}};
    for (const auto& d : drags)
    {
        rig.params.set("gain", d.from);
        // Setting the start value is itself a change outside a gesture, so the log is cleared
        // after it and before the press.
        log.clear();
        mouse.press(c.x, c.y).drag(d.dx, d.dy).release();
        EXPECT_NEAR(rig.params.value("gain"), d.to, 0.01f) << d.from << " dragged by " << d.dx << ", " << d.dy;
        // One press is one gesture, including the diagonal drag that ends at the value it began
        // with.
        EXPECT_EQ(log.completeGestures("gain"), 1) << log.describe();
        EXPECT_EQ(log.changesOutsideGestures("gain"), 0);
    }

    for (const bool doubleClick : {true, false})
    {
        rig.params.set("gain", 0.9f);
        log.clear();
        if (doubleClick)
            mouse.doubleClick(c.x, c.y);
        else
            mouse.click(c.x, c.y, qztest::alt);
        EXPECT_FLOAT_EQ(rig.params.value("gain"), 0.25f) << (doubleClick ? "double-click" : "alt-click");
        // At least one rather than exactly one, since a double click is made of two presses and
        // each may record a gesture.
        EXPECT_GE(log.completeGestures("gain"), 1) << log.describe();
        EXPECT_EQ(log.changesOutsideGestures("gain"), 0);
    }
    qzwtest::screenshot(window.snapshot(), "knob-window", false);
}

TEST(KnobInWindow, MenuPressesNeverMoveTheValue)
{
    KnobRig rig;
    qztest::OnScreen window(rig.parent, 80, 80);
    rig.knob.setBounds(0, 0, 80, 80);
    // Each mouse uses the coordinates of its own component, so the dial's centre goes with onDial
    // and the caption and value points with onKnob.
    qztest::Mouse onDial(rig.knob.slider), onKnob(rig.knob);
    const auto c = rig.dialCentre() - rig.knob.slider.getPosition().toFloat();
    rig.params.set("gain", 0.5f);
    rig.params.recorder.clear();

    // Empty link: right-click, Ctrl-drag and double menu clicks on the dial do nothing at all.
    onDial.press(c.x, c.y, qztest::rightButton).drag(100, -50).release();
    onDial.press(c.x, c.y, qztest::ctrl).drag(100, -50).release();
    onDial.doubleClick(c.x, c.y, qztest::rightButton);
    onDial.doubleClick(c.x, c.y, qztest::ctrl);
    EXPECT_FALSE(qztest::waitForMenu(100));
    EXPECT_FLOAT_EQ(rig.params.value("gain"), 0.5f);
    EXPECT_TRUE(rig.params.recorder.events().empty()) << rig.params.recorder.describe();
    // The flag must not outlive the release, or it would still be set for the next press.
    EXPECT_FALSE(rig.knob.slider.menuClick);

    qzwtest::LearnStore store{12, false, {}};
    rig.knob.link = store.link();
    struct Case { const char* what; qztest::Mouse* mouse; juce::Point<float> at; juce::ModifierKeys mods; bool opens; };
    // In the knob's coordinates the caption covers rows 52 to 64 and the value starts at 65, so y
    // 58 hits the first and y 70 the second. The last two rows are presses that must not open a
    // menu.
    const std::vector<Case> cases{{"ctrl on dial", &onDial, c, qztest::ctrl, true},
                                  {"right on dial", &onDial, c, qztest::rightButton, true},
                                  {"ctrl on caption", &onKnob, {40, 58}, qztest::ctrl, true},
                                  {"right on value", &onKnob, {40, 70}, qztest::rightButton, true},
                                  {"plain on caption", &onKnob, {40, 58}, qztest::noKeys, false},
                                  {"shift on dial", &onDial, c, qztest::shift, false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        k.mouse->press(k.at.x, k.at.y, k.mods).release();
        // Where a menu is expected the wait may take up to 2000 ms; where none is, it is cut at
        // 100 ms, as that time is spent in full when the test passes.
        EXPECT_EQ(qztest::waitForMenu(k.opens ? 2000 : 100), k.opens);
        if (k.opens)
        {
            const auto items = qztest::menuItems();
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(items[0].text, "Assegnato al CC 12");
        }
        // Closes the menu before the next row, which would otherwise find this one still open and
        // take it for its own.
        qztest::dismissMenus();
        EXPECT_FLOAT_EQ(rig.params.value("gain"), 0.5f);
    }
    // Opening and dismissing the menu must not by itself call anything in the store.
    EXPECT_TRUE(store.calls.isEmpty());
}

// After a menu press whose release never reached the dial, the next plain drag still works.
TEST(KnobInWindow, ANewPressClearsAStaleMenuClick)
{
    KnobRig rig;
    qztest::OnScreen window(rig.parent, 80, 80);
    rig.knob.setBounds(0, 0, 80, 80);
    qztest::Mouse mouse(rig.knob.slider);
    const auto c = rig.dialCentre() - rig.knob.slider.getPosition().toFloat();
    // Set by hand to stand for the lost release. If the press did not clear it, the drag below
    // would be taken for part of a menu click and the value would stay at 0 instead of reaching
    // 110 / 220 = 0.5.
    rig.knob.slider.menuClick = true;
    rig.params.set("gain", 0.0f);
    mouse.press(c.x, c.y).drag(110, 0).release();
    EXPECT_NEAR(rig.params.value("gain"), 0.5f, 0.01f);
}
} // namespace
