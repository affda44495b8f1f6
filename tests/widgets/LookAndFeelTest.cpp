/*
 * Checks the kit's custom drawing: the rotary dial, button backgrounds and captions, the combo
 * box, the colour table and the scope that installs a default look. The dial is tested twice over,
 * first as geometry from layoutDial, then as pixels painted from that geometry, with the layout
 * telling the pixel tests where to probe. Most expected colours are read from the global palette,
 * so a ThemeScope has to be in place before anything is built or painted in that theme. Tests that
 * open no scope run in whatever set is current and label their screenshots as light.
 */
#include "WidgetFixtures.h"
#include "widgets/Dial.h"
#include "widgets/LookAndFeel.h"

#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace qzui;
// JUCE measures rotary angles clockwise from 12 o'clock: 1.25 pi is 225 degrees, at the lower
// left, and 2.75 pi is 495, that is 135 degrees one turn on, at the lower right. The sweep is 270
// degrees and its middle, 360, points straight up.
constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;

// A bare rotary slider drawn through the kit's look, as a knob's dial is.
struct DialSlider
{
    explicit DialSlider(double value)
    {
        slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setRotaryParameters(startAngle, endAngle, true);
        slider.setRange(0.0, 1.0);
        slider.setValue(value, juce::dontSendNotification);
        slider.setLookAndFeel(&lookAndFeel);
    }
    // The slider refers to the look without owning it, so the tie is cut before either member is
    // destroyed.
    ~DialSlider() { slider.setLookAndFeel(nullptr); }

    juce::Image render(int size = 44) { return qztest::renderComponent(slider, size, size, col::card); }

    LookAndFeel lookAndFeel;
    juce::Slider slider;
};

float angleDistance(float a, float b)
{
    // The remainder is taken to the nearest whole turn, so the result lies between 0 and pi: 2.75
    // pi against 0.75 pi gives 0, not a full turn.
    return std::abs(std::remainder(a - b, juce::MathConstants<float>::twoPi));
}

float angleOf(juce::Point<float> centre, juce::Point<float> p)
{
    // atan2 is 0 at 3 o'clock and, with y growing downwards, increases clockwise; the added
    // quarter turn moves zero to 12 o'clock. A point straight above gives -pi/2 + pi/2 = 0. The
    // result can be a whole turn away from the slider's angle, so compare it through
    // angleDistance.
    return std::atan2(p.y - centre.y, p.x - centre.x) + juce::MathConstants<float>::halfPi;
}

// Neighbouring results of a 16-bit hash lie 1/65535, about 0.000015, apart, so a tolerance of 1e-6
// accepts just one hash value: 0.0693217 is 4543 / 65535.
TEST(Dial, NoiseMatchesTheHashWorkedByHand)
{
    // Worked out separately from the hash's definition (seed x 9E3779B1, xor-shift 13,
    // x 5BD1E995, xor-shift 15, low 16 bits / 65535).
    EXPECT_NEAR(dialNoise(7, 977), 0.0693217, 1e-6);
    EXPECT_NEAR(dialNoise(7, 40503 + 977), 0.4560769, 1e-6);
    EXPECT_NEAR(dialNoise(123456, 40503u * 500 + 977), 0.4023194, 1e-6);
}

TEST(Dial, DaubsAndSpecklesFollowTheValue)
{
    struct Case { float p; int daubs; int speckles; };
    // The daub counts fit 52 p rounded down, with a minimum of 3: 0.0769 gives 3.9988 and so 3,
    // 0.08 gives 4.16 and so 4. Speckles appear only above 0.02. A value over 1 counts as 1, and
    // NaN counts as 0.
    const std::vector<Case> cases{{0.0f, 3, 0},   {0.02f, 3, 0},  {0.021f, 3, 4}, {0.0769f, 3, 4},
                                  {0.08f, 4, 4},  {0.5f, 26, 4},  {1.0f, 52, 4},
                                  {1.5f, 52, 4},  {std::nanf(""), 3, 0}};
    const juce::Rectangle<float> area(0, 0, 44, 44);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.p);
        const auto dial = layoutDial(area, c.p, startAngle, endAngle, col::amber, 7, true);
        EXPECT_EQ(dial.numDaubs, c.daubs);
        EXPECT_EQ(dial.numSpeckles, c.speckles);
        // Repeats the clamping expected of layoutDial. NaN needs its own branch because jlimit's
        // comparisons are false for it and would pass it through.
        const float p = std::isfinite(c.p) ? juce::jlimit(0.0f, 1.0f, c.p) : 0.0f;
        const float valueAngle = startAngle + p * (endAngle - startAngle);
        // The first daub sits on the start angle and the last on the value angle, so at p = 0 both
        // lie at the same angle.
        EXPECT_LT(angleDistance(angleOf(dial.centre, dial.daubs[0].centre), startAngle), 1e-3f);
        EXPECT_LT(angleDistance(angleOf(dial.centre, dial.daubs[(size_t) dial.numDaubs - 1].centre), valueAngle), 1e-3f);
        for (int i = 0; i < dial.numDaubs; ++i)
        {
            // Diameter s(4.6 + 2.4 sin + 1.6 u) lies in 2.2..8.6 at s = 1; radius R +- 0.8.
            const auto& d = dial.daubs[(size_t) i];
            // The limits are the formula's extremes: sin = -1 with u = 0 gives 4.6 - 2.4 = 2.2,
            // and sin = 1 with u = 1 gives 4.6 + 2.4 + 1.6 = 8.6.
            EXPECT_GE(d.diameter, 2.2f);
            EXPECT_LE(d.diameter, 8.6f);
            EXPECT_NEAR(d.centre.getDistanceFrom(dial.centre), 17.0f, 0.8f + 1e-4f);
        }
    }
}

TEST(Dial, GeometryScalesWithTheSmallerSide)
{
    // d = 88 gives s = 2: ring radius 34, face radius 17, pointer 4.25..14.45 at the value angle.
    const auto dial = layoutDial({10, 0, 120, 88}, 0.5f, startAngle, endAngle, col::amber, 7, true);
    EXPECT_EQ(dial.centre, juce::Point<float>(70, 44));
    EXPECT_FLOAT_EQ(dial.faceRadius, 17.0f);
    EXPECT_FLOAT_EQ(dial.shadowDrop, 3.0f);
    EXPECT_FLOAT_EQ(dial.pointerThickness, 4.4f);
    EXPECT_NEAR(dial.track[0].centre.getDistanceFrom(dial.centre), 34.0f, 1e-4f);
    EXPECT_FLOAT_EQ(dial.track[0].diameter, 4.0f);
    // At the middle of a 270-degree arc through 12 o'clock the pointer stands straight up.
    EXPECT_NEAR(dial.pointer.getStartX(), 70.0f, 1e-3f);
    // y grows downwards, so the pointer's ends are the centre minus a distance; 4.25 and 14.45 are
    // 0.25 and 0.85 of the face radius 17.
    EXPECT_NEAR(dial.pointer.getStartY(), 44.0f - 4.25f, 1e-3f);
    EXPECT_NEAR(dial.pointer.getEndY(), 44.0f - 14.45f, 1e-3f);
    // The 57 track dots run from the start to the end angle.
    EXPECT_LT(angleDistance(angleOf(dial.centre, dial.track[56].centre), endAngle), 1e-3f);
}

TEST(Dial, PictureDependsOnSeedAndValueOnly)
{
    DialSlider a(0.6), b(0.6);
    const auto first = a.render();
    EXPECT_TRUE(qztest::sameImage(first, a.render())) << "two paints of one dial differ";
    EXPECT_TRUE(qztest::sameImage(first, b.render())) << "no properties should mean amber and seed 7";

    b.slider.getProperties().set("seed", 7);
    // The colour is stored as an int because juce::var has no unsigned 32-bit type. An opaque
    // colour such as 0xffd9661f becomes a negative number with the same bits, so a reader has to
    // convert it back to unsigned.
    b.slider.getProperties().set("accent", (int) col::amber.getARGB());
    EXPECT_TRUE(qztest::sameImage(first, b.render()));

    b.slider.getProperties().set("seed", 8);
    EXPECT_GT(qztest::differingPixels(first, b.render()), 20) << "another seed, another daub pattern";

    // Back to the first seed, so that the accent is the only difference left.
    b.slider.getProperties().set("seed", 7);
    b.slider.getProperties().set("accent", (int) col::blu.getARGB());
    const auto blue = b.render();
    EXPECT_FALSE(qztest::sameImage(first, blue));
    qzwtest::screenshot(first, "dial-seed7", false);
    qzwtest::screenshot(blue, "dial-blue", false);
}

TEST(Dial, DisabledFadesOnlyDaubsSpecklesAndPointer)
{
    DialSlider enabled(1.0), disabled(1.0);
    disabled.slider.setEnabled(false);
    const auto on = enabled.render(88), off = disabled.render(88);

    // Has to match what the two sliders painted: the same size and value, plus amber and seed 7,
    // which a slider without properties gets. With other arguments the probes below would miss the
    // daubs and the pointer.
    const auto dial = layoutDial({0, 0, 88, 88}, 1.0f, startAngle, endAngle, col::amber, 7, true);
    const auto c = dial.centre.roundToInt();
    // Down and to the left of the centre: face, away from the pointer (which points down-right).
    EXPECT_EQ(qztest::pixel(on, c.x - 6, c.y + 6), qztest::pixel(off, c.x - 6, c.y + 6)) << "face";
    EXPECT_TRUE(qztest::colourNear(qztest::pixel(off, c.x - 6, c.y + 6), col::face));

    // The largest daub's centre: disabled, the card shows through it.
    const auto* big = &dial.daubs[0];
    for (int i = 0; i < dial.numDaubs; ++i)
        if (dial.daubs[(size_t) i].diameter > big->diameter)
            big = &dial.daubs[(size_t) i];
    const auto at = big->centre.roundToInt();
    EXPECT_GT(qztest::pixel(on, at.x, at.y).getSaturation(), qztest::pixel(off, at.x, at.y).getSaturation());

    // The pointer's middle: corteccia when enabled, faded when not.
    const auto mid = dial.pointer.getPointAlongLineProportionally(0.5f).roundToInt();
    EXPECT_TRUE(qztest::colourNear(qztest::pixel(on, mid.x, mid.y), col::corteccia, 3));
    // 0x66 is 102 of 255, or 40 percent. In the light set the red channel goes from the face's 255
    // towards corteccia's 58 and ends near 255 - 0.4 x 197 = 176.
    EXPECT_TRUE(qztest::colourNear(qztest::pixel(off, mid.x, mid.y), col::face.overlaidWith(col::corteccia.withAlpha((juce::uint8) 0x66)), 3));
    qzwtest::screenshot(on, "dial-enabled", false);
    qzwtest::screenshot(off, "dial-disabled", false);
}

// Five dials of 44 pixels stand in 60-pixel cells, each with its own seed. The last cell's centre
// is (270, 30); the probe lies 3 pixels left and 3 down from it, inside the face of radius 8.5 and
// clear of the pointer, which at value 1 points down-right.
TEST(Dial, BothThemesScreenshot)
{
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope theme(dark);
        juce::Image strip(juce::Image::ARGB, 5 * 60, 60, true);
        juce::Graphics g(strip);
        g.fillAll(col::card);
        LookAndFeel lf;
        const float values[] = {0.0f, 0.02f, 0.25f, 0.7f, 1.0f};
        for (int i = 0; i < 5; ++i)
            paintDial(g, layoutDial(juce::Rectangle<float>(60.0f * (float) i + 8.0f, 8.0f, 44.0f, 44.0f),
                                    values[i], startAngle, endAngle, col::amber, (uint32_t) i * 31u, true));
        qzwtest::screenshot(strip, "dial-values", dark);
        // The face in the middle of the last dial is the theme's face colour.
        EXPECT_TRUE(qztest::colourNear(qztest::pixel(strip, 4 * 60 + 30 - 3, 30 + 3), col::face));
    }
}

// Buttons, with hover and press given to the look and feel as the framework gives them.
struct ButtonCase
{
    const char* name;
    bool tab, toggled, highlighted, down;
    // A void accent leaves the property unset, and the selected tab is then expected in amber.
    juce::var accent;
};

juce::Image paintButton(LookAndFeel& lf, juce::TextButton& b, const ButtonCase& c)
{
    b.getProperties().set("tab", c.tab);
    if (!c.accent.isVoid())
        b.getProperties().set("accent", c.accent);
    b.setToggleState(c.toggled, juce::dontSendNotification);
    b.setSize(100, 30);
    juce::Image image(juce::Image::ARGB, 100, 30, true);
    juce::Graphics g(image);
    // Red is the background colour a button would normally pass in. No expected colour in the
    // table is red, so a look that used this argument would be noticed.
    lf.drawButtonBackground(g, b, juce::Colours::red, c.highlighted, c.down);
    return image;
}

TEST(LookAndFeelButtons, PlainAndTabBackgrounds)
{
    LookAndFeel lf;
    const auto blu = juce::var((int) col::blu.getARGB());
    const auto none = juce::Colours::transparentBlack;
    // Panel at half strength under amber at 0x99, which is 60 percent. The result has alpha 1 -
    // 0.5 x 0.4 = 0.8, so this pixel stays partly transparent on the empty image.
    const auto hoverLine = col::panel.withAlpha(0.5f).overlaidWith(col::amber.withAlpha((juce::uint8) 0x99));
    // Rows of a 100 x 30 button: the outline's top row (0), the middle (15), and rows 27 and 28:
    // a tab's 3-px bar covers 26.5..29.5, its hover bar 28..29.5, the plain outline row 29.
    struct Expect { juce::Colour top, middle, row27, row28; };
    // Pressing changes a plain button's body and leaves its outline, while hovering does the
    // reverse. The last row is selected and hovered at once: the 3-pixel bar wins, since the hover
    // bar would leave row 27 empty.
    const std::vector<std::pair<ButtonCase, Expect>> cases{
        {{"plain", false, false, false, false, {}}, {col::pillLine, col::panel, col::panel, col::panel}},
        {{"plain held", false, false, false, true, {}}, {col::pillLine, col::track, col::track, col::track}},
        {{"plain hovered", false, false, true, false, {}}, {hoverLine, col::panel, col::panel, col::panel}},
        {{"tab off", true, false, false, false, {}}, {none, none, none, none}},
        {{"tab hovered", true, false, true, false, {}}, {none, none, none, col::border}},
        {{"tab on", true, true, false, false, {}}, {none, none, col::amber, col::amber}},
        {{"tab on accent", true, true, true, false, blu}, {none, none, col::blu, col::blu}},
    };
    for (const auto& [c, e] : cases)
    {
        SCOPED_TRACE(c.name);
        juce::TextButton b("x");
        const auto image = paintButton(lf, b, c);
        const std::pair<int, juce::Colour> probes[] = {{0, e.top}, {15, e.middle}, {27, e.row27}, {28, e.row28}};
        for (auto [row, expected] : probes)
            EXPECT_TRUE(qztest::colourNear(image.getPixelAt(50, row), expected, 3))
                << "row " << row << ": " << qztest::argb(image.getPixelAt(50, row)) << " not " << qztest::argb(expected);
    }
}

TEST(LookAndFeelButtons, CaptionsAndTheirFonts)
{
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope theme(dark);
        LookAndFeel lf;
        juce::Component row;
        // Set on the parent alone: JUCE components without a look of their own take their
        // parent's, so the three buttons draw through it.
        row.setLookAndFeel(&lf);
        juce::TextButton plain("SALVA"), tabOn("MIX ED EQ"), tabOff("PALETTA");
        for (auto* b : {&tabOn, &tabOff})
            b->getProperties().set("tab", true);
        tabOn.getProperties().set("accent", (int) col::rosso.getARGB());
        tabOn.setToggleState(true, juce::dontSendNotification);
        plain.setBounds(8, 8, 90, 30);
        tabOn.setBounds(108, 8, 100, 30);
        tabOff.setBounds(218, 8, 100, 30);
        for (auto* b : {&plain, &tabOn, &tabOff})
            row.addAndMakeVisible(b);
        const auto image = qztest::renderComponent(row, 326, 46, col::bg);
        qzwtest::screenshot(image, "buttons", dark);
        row.setLookAndFeel(nullptr);

        // The dark pixels of each caption: plain and the selected tab in `text`, the other
        // tab in corteccia at 0x99 over the background.
        auto inkCloseTo = [&](juce::Rectangle<int> area, juce::Colour ink) {
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (qztest::colourNear(image.getPixelAt(x, y), ink, 12))
                        return true;
            return false;
        };
        // Rows 14 to 31 hold the captions but neither the plain button's outline nor the tab's
        // bar, which starts at 8 + 26.5 = 34.5. Without that margin a line could pass for text.
        EXPECT_TRUE(inkCloseTo({8, 14, 90, 18}, col::text));
        EXPECT_TRUE(inkCloseTo({108, 14, 100, 18}, col::text));
        EXPECT_TRUE(inkCloseTo({218, 14, 100, 18}, col::bg.overlaidWith(col::corteccia.withAlpha((juce::uint8) 0x99))));
        EXPECT_FALSE(inkCloseTo({218, 14, 100, 18}, col::text));
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(158, 8 + 28), col::rosso, 3));
    }
}

TEST(LookAndFeel, ColourTableKeepsThePaletteOfItsConstruction)
{
    LookAndFeel light;
    qzwtest::ThemeScope theme(true);
    LookAndFeel dark;
    // Points at the live palette variable, so one entry yields the light or the dark colour
    // depending on the theme applied when it is read.
    struct Entry { int id; juce::Colour* palette; };
    const std::vector<Entry> table{{juce::PopupMenu::backgroundColourId, &col::panel},
                                   {juce::PopupMenu::textColourId, &col::text},
                                   {juce::PopupMenu::highlightedBackgroundColourId, &col::amber},
                                   {juce::PopupMenu::highlightedTextColourId, &col::onAccent},
                                   {juce::BubbleComponent::backgroundColourId, &col::panel},
                                   {juce::BubbleComponent::outlineColourId, &col::amber},
                                   {juce::TooltipWindow::textColourId, &col::text}};
    // The light values have to be copied out while that set is active, because the next applyTheme
    // overwrites the same variables. The onAccent entry is white in both sets and cannot tell them
    // apart.
    col::applyTheme(false);
    std::vector<juce::Colour> lightValues;
    for (const auto& e : table)
        lightValues.push_back(*e.palette);
    col::applyTheme(true);
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(light.findColour(table[i].id), lightValues[i]);
        EXPECT_EQ(dark.findColour(table[i].id), *table[i].palette);
    }
    light.applyPaletteColours();
    for (const auto& e : table)
        EXPECT_EQ(light.findColour(e.id), *e.palette);
}

TEST(LookAndFeel, ComboBoxBodyChevronAndLabel)
{
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope theme(dark);
        LookAndFeel lf;
        juce::ComboBox box;
        box.setLookAndFeel(&lf);
        box.addItem("Strumento", 1);
        box.setSelectedId(1, juce::dontSendNotification);
        const auto image = qztest::renderComponent(box, 160, 28, col::bg);
        qzwtest::screenshot(image, "combo", dark);
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(4, 14), col::panel));
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(80, 0), col::pillLine, 3));
        // The chevron's bottom point (w - 14, h/2 + 2) is amber; inside the V above it is panel.
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(146, 15), col::amber, 60)) << qztest::argb(image.getPixelAt(146, 15));
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(146, 10), col::panel, 3));

        juce::Label label;
        lf.positionComboBoxText(box, label);
        // The label starts 10 pixels in and is 160 - 34 = 126 wide, so it ends at 136 and leaves
        // 24 pixels for the chevron, whose tip is at 146.
        EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(10, 1, 126, 26));
        EXPECT_FLOAT_EQ(label.getFont().getHeight(), 13.0f);
        EXPECT_FALSE(label.getFont().isBold());
        EXPECT_EQ(label.findColour(juce::Label::textColourId), col::text);
        box.setLookAndFeel(nullptr);
    }
}
} // namespace

namespace
{
// In a real window: the pointer's hover and press reach the look and feel through the buttons.
TEST(LookAndFeelInWindow, HoverAndPressShowOnTabsAndPlainButtons)
{
    qzui::LookAndFeel lf;
    juce::Component parent;
    parent.setLookAndFeel(&lf);
    juce::TextButton tab("MIX ED EQ"), plain("SALVA");
    tab.getProperties().set("tab", true);
    tab.setBounds(0, 0, 100, 30);
    plain.setBounds(120, 0, 100, 30);
    parent.addAndMakeVisible(tab);
    parent.addAndMakeVisible(plain);
    qztest::OnScreen window(parent, 220, 30);
    qztest::Mouse mouse(parent);

    // Takes a new snapshot on each call, so it shows the state after the latest mouse step. Row 28
    // is where the hover bar is drawn.
    auto row28 = [&](int x) { return window.snapshot().getPixelAt(x, 28); };
    EXPECT_EQ(row28(50).getAlpha(), 0) << "an idle tab has no background";
    mouse.move(50, 10);
    EXPECT_TRUE(qztest::colourNear(row28(50), qzui::col::border, 3)) << qztest::argb(row28(50));
    mouse.move(170, 10);
    EXPECT_EQ(row28(50).getAlpha(), 0);
    EXPECT_TRUE(qztest::colourNear(window.snapshot().getPixelAt(170, 0), qzui::col::panel.withAlpha(0.5f).overlaidWith(qzui::col::amber.withAlpha((juce::uint8) 0x99)), 3));
    mouse.press(170, 10);
    // Probed near the left edge, at (124, 15), to keep clear of the caption in the middle.
    EXPECT_TRUE(qztest::colourNear(window.snapshot().getPixelAt(124, 15), qzui::col::track)) << "held down";
    mouse.release();
    EXPECT_TRUE(qztest::colourNear(window.snapshot().getPixelAt(124, 15), qzui::col::panel));
    qzwtest::screenshot(window.snapshot(), "buttons-window", false);
    parent.setLookAndFeel(nullptr);
}

// Scopes that end in any order leave the default to the latest one still alive, and JUCE's own once
// none is left (an editor closed under another, or before it).
TEST(DefaultLookAndFeel, TheLatestLivingScopeIsTheDefault)
{
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    LookAndFeel first, second;
    struct Case { bool firstEndsFirst; };
    for (const auto c : {Case{true}, Case{false}})
    {
        // Scopes held by pointer can be ended in either order, which plain locals could not be.
        auto a = std::make_unique<DefaultLookAndFeel>(first);
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &first);
        auto b = std::make_unique<DefaultLookAndFeel>(second);
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &second);
        if (c.firstEndsFirst)
        {
            a.reset();
            EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &second);
        }
        else
        {
            b.reset();
            EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &first);
        }
        // One of the two is already null here and its reset does nothing; the other ends the last
        // living scope, so the next round starts from JUCE's own default again.
        a.reset();
        b.reset();
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
    }
}
} // namespace
