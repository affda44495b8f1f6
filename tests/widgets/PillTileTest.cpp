/*
 * Drives the pill button, the parameter writer used for drags and the effect tile, and checks them
 * by callbacks, recorded parameter events and single pixels. The mouse tests put a component on
 * screen at a fixed size, send presses and releases in its coordinates, then read a call list or
 * the gesture recorder. The painting tests render to an image and compare chosen pixels with
 * palette colours, so the probe points depend on the sizes passed to the renderer. Parameter trees
 * are local to a test, but the palette is shared, which is why dark rendering happens inside a
 * ThemeScope.
 */
#include "WidgetFixtures.h"
#include "widgets/FxTile.h"
#include "widgets/PDrag.h"
#include "widgets/Pill.h"

#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace qzui;

TEST(PillInWindow, CallsOnReleaseInsideOnly)
{
    Pill pill("SALVA", col::rosso);
    qztest::OnScreen window(pill, 80, 24);
    qztest::Mouse mouse(pill);
    juce::StringArray calls;
    pill.onClick = [&] { calls.add("click"); };
    pill.onRightClick = [&] { calls.add("right"); };

    struct Case { const char* what; juce::ModifierKeys mods; float dx, dy; const char* expected; };
    // Offsets count from the press at (40, 11) in an 80 x 24 pill. 40 + 30 = 70 is still inside,
    // 40 + 45 = 85 is past the right edge, 11 + 13 = 24 is the first row below, and 40 - 41 = -1
    // is just left of it.
    const std::vector<Case> cases{{"plain", qztest::noKeys, 0, 0, "click"},
                                  {"right", qztest::rightButton, 0, 0, "right"},
                                  {"ctrl", qztest::ctrl, 0, 0, "right"},
                                  {"moved but inside", qztest::noKeys, 30, 5, "click"},
                                  {"released right of it", qztest::noKeys, 45, 0, ""},
                                  {"released below", qztest::noKeys, 0, 13, ""},
                                  {"right, released outside", qztest::rightButton, -41, 0, ""}};
    for (const auto& c : cases)
    {
        // The list is shared by all cases, so it is emptied first; otherwise the check after the
        // press would see the previous case's call.
        calls.clear();
        mouse.press(40, 11, c.mods);
        EXPECT_TRUE(calls.isEmpty()) << c.what << ": a press alone does nothing";
        mouse.drag(c.dx, c.dy).release();
        EXPECT_EQ(calls.joinIntoString(" "), c.expected) << c.what;
    }

    // onClick is still set here, so a right or ctrl click that fell back to it would add "click"
    // to the list.
    pill.onRightClick = nullptr;
    calls.clear();
    mouse.click(40, 11, qztest::rightButton).click(40, 11, qztest::ctrl);
    EXPECT_TRUE(calls.isEmpty()) << "no fallback to onClick";
}

TEST(PillInWindow, HoverFollowsTheMouse)
{
    juce::Component parent;
    Pill pill("DADO", col::ocra);
    parent.addAndMakeVisible(pill);
    pill.setBounds(10, 10, 60, 20);
    qztest::OnScreen window(parent, 100, 40);
    qztest::Mouse mouse(parent);
    // The mouse works in the parent's coordinates. The pill covers x 10 to 69 and y 10 to 29, so
    // (40, 20) is over it, while (90, 35) has left it but is still over the parent.
    mouse.move(40, 20);
    EXPECT_TRUE(pill.hover);
    mouse.move(90, 35);
    EXPECT_FALSE(pill.hover);
}

TEST(Pill, Painting)
{
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope theme(dark);
        Pill pill("ANNULLA DADO", col::ocra);
        // Unlit, hovered (each channel / 1.03, truncated) and lit fills, probed left of the caption.
        const auto p = col::pill;
        // The cast cuts the fraction off instead of rounding: a channel of 200 gives 194.17 and so
        // 194. Alpha is not scaled.
        const juce::Colour hovered((juce::uint8) (p.getRed() / 1.03f), (juce::uint8) (p.getGreen() / 1.03f),
                                   (juce::uint8) (p.getBlue() / 1.03f), p.getAlpha());
        struct Case { bool on, hover; juce::Colour fill, line; const char* name; };
        // Hover shades only an unlit pill. Once lit, the fill and the line are both the accent,
        // hovered or not, so the last two rows expect the same colours.
        for (const auto& c : std::vector<Case>{{false, false, col::pill, col::pillLine, "off"},
                                               {false, true, hovered, col::pillLine, "hover"},
                                               {true, false, col::ocra, col::ocra, "on"},
                                               {true, true, col::ocra, col::ocra, "on-hover"}})
        {
            pill.on = c.on;
            pill.hover = c.hover;
            const auto image = qztest::renderComponent(pill, 110, 24, col::card);
            EXPECT_EQ(image.getPixelAt(3, 12), c.fill) << c.name;
            EXPECT_TRUE(qztest::colourNear(image.getPixelAt(55, 0), c.line, 3)) << c.name;
            qzwtest::screenshot(image, juce::String("pill-") + c.name, dark);
        }
        // Guards the table above: if the hovered shade equalled the plain fill, the hover row
        // would pass even with no hover painting.
        EXPECT_NE(hovered, col::pill);
    }
}

TEST(PDrag, LegalisesToTheRange)
{
    juce::NormalisableRange<float> steps(0.0f, 1.0f, 0.25f), plain(-24.0f, 24.0f), flat(2.0f, 3.0f);
    // The end is moved after construction because the range's constructor asserts that the end
    // lies above the start. This gives a range of one value, where every input has to come out as
    // 2.
    flat.end = flat.start;
    // A snapping function that overshoots the end: the end still holds.
    juce::NormalisableRange<float> snapped(
        0.0f, 10.0f, [](float s, float e, float v) { return s + v * (e - s); },
        [](float s, float e, float v) { return (v - s) / (e - s); },
        [](float, float, float v) { return std::round(v) + 20.0f; });
    struct Case { juce::NormalisableRange<float>* range; float in, out; };
    // With steps of 0.25, 0.9 is 3.6 steps and goes to the fourth, 1.0; 0.125 is exactly half a
    // step and goes up. The plain range has no interval, so 3.3 stays. In the last row 3.4 snaps
    // to 3 + 20 = 23, and the limit brings it back to 10.
    const std::vector<Case> cases{{&steps, 0.3f, 0.25f}, {&steps, 0.9f, 1.0f}, {&steps, 0.125f, 0.25f},
                                  {&steps, -3.0f, 0.0f},  {&steps, 7.0f, 1.0f},  {&plain, 3.3f, 3.3f},
                                  {&plain, -30.0f, -24.0f}, {&flat, 2.0f, 2.0f}, {&flat, -5.0f, 2.0f},
                                  {&flat, 9.0f, 2.0f},    {&snapped, 3.4f, 10.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PDrag::legalise(*c.range, c.in), c.out) << c.in;
}

TEST(PDrag, WritesTheParameterAndItsListenersWithoutAGesture)
{
    qztest::GestureTree t(qzwtest::testLayout());
    // The value is made legal on its way in: 0.9 lands on the step at 1.0, and below 1.6 becomes
    // choice 2.
    PDrag(&t.param("steps")).set(0.9f);
    EXPECT_FLOAT_EQ(t.value("steps"), 1.0f);
    PDrag(&t.param("tri")).set(1.6f);
    EXPECT_FLOAT_EQ(t.value("tri"), 2.0f);
    PDrag(&t.param("wide")).set(-6.5f);
    // Compared with a tolerance because -6.5 in -24..24 is 17.5 / 48 when normalised, which a
    // float cannot hold exactly.
    EXPECT_NEAR(t.value("wide"), -6.5f, 1e-4f);
    // One change for each of the three writes, so a value is not sent twice, once raw and once
    // snapped.
    EXPECT_EQ(t.recorder.changes("steps") + t.recorder.changes("tri") + t.recorder.changes("wide"), 3);
    EXPECT_EQ(t.recorder.completeGestures("steps"), 0);

    // A null view, and values that are not numbers, leave everything as it was.
    t.recorder.clear();
    PDrag(nullptr).set(0.5f);
    // Range limits alone would not do here: NaN fails every comparison and passes through a clamp,
    // and infinity would be clamped to 24, a valid value. Both have to be dropped before the
    // write, so wide stays at -6.5.
    PDrag(&t.param("wide")).set(std::numeric_limits<float>::quiet_NaN());
    PDrag(&t.param("wide")).set(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(t.recorder.events().empty());
    EXPECT_NEAR(t.value("wide"), -6.5f, 1e-4f);
}

struct TileRig
{
    // The click handler captures this, so a rig has to stay at the address where it was built.
    explicit TileRig(const char* id = "on") : tile(params.tree, id, "RIVERBERO", FxTile::Icon::reverb, col::turchese)
    {
        tile.onClick = [this] { ++clicks; };
    }
    // Must be declared before the tile: members are built in this order and the tile's constructor
    // takes the tree. Destruction runs the other way, so the tile is gone before its tree.
    qztest::GestureTree params{qzwtest::testLayout()};
    FxTile tile;
    int clicks = 0;
};

TEST(FxTileInWindow, ClicksSelectAndTheLedSwitches)
{
    struct Case { const char* what; bool onLed, doubleClick; int gestures; float after; };
    // A click on the LED selects the tile as well as switching it, so onClick runs in every row. A
    // double click on the body switches once. On the LED its two clicks already switch on and off
    // again, giving two gestures and 0; a further switch for the double click would leave 1.
    const std::vector<Case> cases{{"body", false, false, 0, 0}, {"led", true, false, 1, 1},
                                  {"double on body", false, true, 1, 1}, {"double on led", true, true, 2, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TileRig rig;
        qztest::OnScreen window(rig.tile, 150, 120);
        qztest::Mouse mouse(rig.tile);
        // The LED square is x > w - 30, y < 30.
        const juce::Point<float> at = c.onLed ? juce::Point<float>(130.5f, 15) : juce::Point<float>(60, 80);
        if (c.doubleClick)
            mouse.doubleClick(at.x, at.y);
        else
            mouse.click(at.x, at.y);
        EXPECT_EQ(rig.clicks, c.doubleClick ? 2 : 1);
        EXPECT_EQ(rig.params.recorder.completeGestures("on"), c.gestures) << rig.params.recorder.describe();
        EXPECT_EQ(rig.params.recorder.changesOutsideGestures("on"), 0);
        EXPECT_FLOAT_EQ(rig.params.value("on"), c.after);
    }

    TileRig rig;
    qztest::OnScreen window(rig.tile, 150, 120);
    qztest::Mouse mouse(rig.tile);
    mouse.click(119.5f, 15); // left of x = w - 30: not on the LED
    // The press is on the LED, but 130.5 + 40 = 170.5 is past the 150 px width, so neither the
    // selection nor the switch takes place. The one click counted below comes from the line
    // before.
    mouse.press(130.5f, 15).drag(40, 0).release();
    EXPECT_EQ(rig.clicks, 1) << "a release outside the tile is not a click";
    EXPECT_FLOAT_EQ(rig.params.value("on"), 0.0f);
}

TEST(FxTile, AChoiceOfThreeIsOnForOneAndTwo)
{
    TileRig rig("tri");
    qztest::OnScreen window(rig.tile, 150, 120);
    qztest::Mouse mouse(rig.tile);
    // Both non-zero choices are lit, and a click on the LED takes either of them to 0.
    for (const float v : {1.0f, 2.0f})
    {
        rig.params.set("tri", v);
        EXPECT_TRUE(rig.tile.isLit());
        mouse.click(135, 12);
        EXPECT_FLOAT_EQ(rig.params.value("tri"), 0.0f);
        EXPECT_FALSE(rig.tile.isLit());
    }
    // From 0 the LED goes to choice 1. The 2 that was set before the last switch-off is not
    // remembered.
    mouse.click(135, 12);
    EXPECT_FLOAT_EQ(rig.params.value("tri"), 1.0f);
}

TEST(FxTile, GeometryOfAStandardTile)
{
    // The box is centred across the tile: 43 + 64 + 43 = 150. When the tile is too small the size
    // stops at zero instead of going negative, though the origin then lies outside the tile.
    EXPECT_EQ(FxTile::pictogramBox(150, 120), juce::Rectangle<float>(43, 36, 64, 40));
    EXPECT_EQ(FxTile::pictogramBox(10, 10), juce::Rectangle<float>(19, 23, 0, 0)) << "a tiny tile has an empty box";

    TileRig rig;
    for (const bool lit : {false, true})
    {
        rig.params.set("on", lit ? 1.0f : 0.0f);
        const auto image = qztest::renderComponent(rig.tile, 150, 120, col::bg);
        // LED (129, 10, 10, 10); its glow (126, 7, 16, 16) only when lit.
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(134, 15), lit ? col::turchese : col::ledOff)) << lit;
        // Lit, the body is the accent moved 82% of the way to the card colour. Unlit, the layers
        // count in order: a faint black over the page, then the card colour at 0xe0, which lets a
        // little of it through. The casts choose the byte overload of withAlpha; a plain int would
        // be ambiguous with the float one.
        const auto body = lit ? col::turchese.interpolatedWith(col::card, 0.82f)
                              : col::bg.overlaidWith(juce::Colours::black.withAlpha((juce::uint8) 0x0a))
                                    .overlaidWith(col::card.withAlpha((juce::uint8) 0xe0));
        // Row 8 is above the LED, which starts at y 10, but inside the glow, which starts at y 7.
        // It therefore shows the glow over the body when lit and the bare body when not.
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(134, 8), lit ? body.overlaidWith(col::turchese.withAlpha((juce::uint8) 0x40)) : body, 3))
            << qztest::argb(image.getPixelAt(134, 8));
        EXPECT_TRUE(qztest::colourNear(image.getPixelAt(20, 20), body, 3)) << qztest::argb(image.getPixelAt(20, 20));
    }
    // The caption band is the bottom 26 pixels: (1, 93, 148, 26).
    rig.params.set("on", 1.0f);
    const auto image = qztest::renderComponent(rig.tile, 150, 120);
    // Starts fully transparent, so the alpha of a pixel tells how much of it the reference caption
    // covers.
    juce::Image expected(juce::Image::ARGB, 150, 120, true);
    {
        juce::Graphics g(expected);
        g.setColour(col::text);
        g.setFont(font(10.5f, true));
        g.drawText("RIVERBERO", juce::Rectangle<float>(1, 93, 148, 26), juce::Justification::centred, true);
    }
    for (int y = 100; y < 112; ++y)
        for (int x = 50; x < 100; ++x)
        {
            // Only pixels wholly covered by a glyph are compared. At the edges the text blends
            // with the tile's body, which the reference image does not have.
            if (expected.getPixelAt(x, y).getAlpha() == 255)
            {
                // ASSERT ends the test at the first wrong pixel; EXPECT could report up to 12 x 50
                // = 600 of them.
                ASSERT_TRUE(qztest::colourNear(image.getPixelAt(x, y), col::text, 3)) << x << "," << y;
            }
        }
}

TEST(FxTile, SelectionOutline)
{
    TileRig rig;
    const auto plain = qztest::renderComponent(rig.tile, 150, 120, col::bg);
    rig.tile.selected = true;
    const auto chosen = qztest::renderComponent(rig.tile, 150, 120, col::bg);
    // Width 2 centred at y 1.5 covers row 1 fully at the top edge's middle; unselected, the
    // 1-px border line covers only half of it.
    EXPECT_TRUE(qztest::colourNear(chosen.getPixelAt(75, 1), col::turchese, 3)) << qztest::argb(chosen.getPixelAt(75, 1));
    // The tolerance is wide on purpose, since this check is negated: the unselected edge must
    // differ from the accent by more than 40, not just by a rounding error.
    EXPECT_FALSE(qztest::colourNear(plain.getPixelAt(75, 1), col::turchese, 40));
}

TEST(FxTile, BrushIsAChainOfDots)
{
    juce::Path line;
    line.startNewSubPath(10, 10);
    line.lineTo(40, 10); // 30 px: 20 dots 1.5 px apart
    juce::Image image(juce::Image::ARGB, 50, 20, true);
    {
        juce::Graphics g(image);
        FxTile::brush(g, line, col::blu, 6.0f);
    }
    // Dot 0 (diameter 4.8, at x 10) and dot 19 (at x 38.5) are there; nothing past the last dot's reach.
    EXPECT_GT(image.getPixelAt(10, 10).getAlpha(), 200);
    EXPECT_GT(image.getPixelAt(38, 10).getAlpha(), 200);
    // The last dot sits at 10 + 19 * 1.5 = 38.5 and the largest radius is 6 * 1.15 / 2 = 3.45, so
    // ink ends before x 42. Downwards it ends at about y 13.5, well short of the row 16 probed
    // next.
    EXPECT_EQ(image.getPixelAt(43, 10).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(25, 16).getAlpha(), 0) << "no dot is larger than 1.15 x width";
    // Colours lighten towards white by at most 15%.
    for (int x = 10; x < 39; ++x)
    {
        const auto c = image.getPixelAt(x, 10);
        // Lightening towards white can only raise a channel, so blue gets a lower bound and red an
        // upper one, with 2 levels of slack for rounding.
        EXPECT_GE(c.getBlue(), col::blu.getBlue() - 2);
        EXPECT_LE(c.getRed(), col::blu.interpolatedWith(juce::Colours::white, 0.15f).getRed() + 2);
    }
}

TEST(FxTile, EveryPictogramInBothThemes)
{
    const std::vector<std::pair<FxTile::Icon, const char*>> icons{
        {FxTile::Icon::glide, "GLIDE"}, {FxTile::Icon::glitch, "GLITCH"}, {FxTile::Icon::distortion, "DISTORSIONE"},
        {FxTile::Icon::tremolo, "TREMOLO"}, {FxTile::Icon::chorus, "CHORUS"}, {FxTile::Icon::echo, "ECO"},
        {FxTile::Icon::delay, "DELAY"}, {FxTile::Icon::reverb, "RIVERBERO"}, {FxTile::Icon::abyss, "ABISSO"}};
    // Matched to the icons by index, so a new icon needs a colour here too, or the loop reads past
    // the end.
    const juce::Colour colours[] = {col::rosso, col::arancio, col::ocra, col::muschio, col::turchese,
                                    col::blu, col::prugna, col::rosso, col::blu};
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope theme(dark);
        qztest::GestureTree t(qzwtest::testLayout());
        juce::Component page;
        // Declared after the tree and the page, so the tiles are destroyed first, while both still
        // exist.
        std::vector<std::unique_ptr<FxTile>> tiles;
        for (size_t i = 0; i < icons.size(); ++i)
        {
            const char* id = i % 2 == 0 ? "on" : "mode"; // "on" lit, "mode" at 0 unlit
            tiles.push_back(std::make_unique<FxTile>(t.tree, id, icons[i].second, icons[i].first, colours[i]));
            // Five tiles to a row, with 8 px between them: tile 7 is in column 2 of row 1, at x 8
            // + 316 = 324 and y 8 + 128 = 136.
            tiles.back()->setBounds(8 + (int) (i % 5) * 158, 8 + (int) (i / 5) * 128, 150, 120);
            tiles.back()->selected = i == 4;
            page.addAndMakeVisible(*tiles.back());
        }
        // Set after the tiles are built, so the even ones have to light up by following the
        // parameter.
        t.set("on", 1.0f);
        const auto image = qztest::renderComponent(page, 8 + 5 * 158, 8 + 2 * 128, col::bg);
        qzwtest::screenshot(image, "fx-tiles", dark);
        // Every pictogram paints inside its box (lit or faint), not outside the tile.
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const auto box = FxTile::pictogramBox(150, 120).translated((float) tiles[i]->getX(), (float) tiles[i]->getY())
                                 .expanded(4.0f).toNearestInt();
            // The body is sampled at x 12, clear of the pictogram box, which starts at 43 - 4 = 39
            // even when expanded. Lit and unlit tiles differ in body colour, so each is measured
            // against its own.
            const auto body = image.getPixelAt(tiles[i]->getX() + 12, tiles[i]->getY() + 40);
            int inked = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    inked += qztest::colourNear(image.getPixelAt(x, y), body, 12) ? 0 : 1;
            EXPECT_GT(inked, 60) << icons[i].second;
        }
    }
}
} // namespace
