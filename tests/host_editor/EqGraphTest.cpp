/*
 * Drives the equaliser graph with simulated mouse input inside a real editor window and checks
 * what reaches the host parameters. A shared fixture sets the bands, opens the window and
 * refreshes the graph; each test then finds a band's point, acts on it and reads the parameters
 * back. The graph works from its own copy of the settings, so a parameter set directly needs an
 * update of the graph before its point is looked up. Band indices count from 0 here, while
 * identifiers and the shown text count from 1.
 */
#include "EditorSupport.h"

#include "host_editor/EqGraphMath.h"
#include "support/MenuProbe.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using qzedtest::EditorFixture;
namespace g = qzd::eqgraph;

// The editor in a real window at design size, the graph showing lane A's equaliser with band 3 a bell at
// 1200 Hz, +3.5 dB, Q 0.71, and band 3 the only band near it.
struct GraphOnScreen : ::testing::Test
{
    // The comma expression empties the home folder before the editor is built, so files left by an
    // earlier test cannot influence it.
    EditorFixture fx { (qzedtest::clearHome(), true) };
    // Declared after the fixture and therefore destroyed before it, while the editor it was given
    // still exists.
    std::unique_ptr<qztest::OnScreen> screen;
    qzd::EQGraph* graph = nullptr;

    void SetUp() override
    {
        fx.set("aeqOn", 1.0f);
        // Parks all eight bands, switched off, between 40 and 75 Hz at -20 dB, far from the place
        // where the tests click.
        for (int b = 0; b < 8; ++b)
        {
            fx.set(qzd::bandId(0, b, "On"), 0.0f);
            fx.set(qzd::bandId(0, b, "Freq"), 40.0f + 5.0f * (float) b);
            fx.set(qzd::bandId(0, b, "Gain"), -20.0f);
        }
        setBand(2, true, 1200.0f, 3.5f, 0.71f);
        screen = std::make_unique<qztest::OnScreen>(*fx.editor, 1440, 964, 0, 0);
        graph = fx.editor->eqGraph.get();
        graph->update();
    }

    void setBand(int b, bool on, float freq, float gain, float q)
    {
        fx.set(qzd::bandId(0, b, "On"), on ? 1.0f : 0.0f);
        fx.set(qzd::bandId(0, b, "Type"), 0.0f);
        fx.set(qzd::bandId(0, b, "Freq"), freq);
        fx.set(qzd::bandId(0, b, "Gain"), gain);
        fx.set(qzd::bandId(0, b, "Q"), q);
    }

    // Refreshes the graph first, since its settings are a copy and would otherwise give the point
    // from before the last parameter change.
    juce::Point<float> pointOf(int b)
    {
        graph->update();
        return g::bandPoint(graph->settings[0].bands[b], (float) graph->getWidth(), (float) graph->getHeight());
    }

    float value(int b, const char* suffix) const { return fx.value(qzd::bandId(0, b, suffix)); }
};

TEST_F(GraphOnScreen, HoveringABandNamesIt)
{
    qztest::Mouse mouse(*graph);
    // Canvas (847.9, 521.6) is graph (817.9, 133.6).
    mouse.move(847.9f - 30.0f, 521.6f - 64.0f - 324.0f);
    EXPECT_EQ(graph->hoverBand, 2);
    EXPECT_EQ(g::infoText(2, graph->settings[0].bands[2], "CAMPANA"), "3  CAMPANA  1.20 kHz  +3.5 dB  Q 0.71");
    fx.render("eq-hover");
    mouse.move(5.0f, 5.0f);
    EXPECT_EQ(graph->hoverBand, -1);
}

TEST_F(GraphOnScreen, DraggingClampsToTheAxesAndShiftIsFine)
{
    // The first drag runs far past the top right corner and must stop at 20 kHz and +24 dB. With
    // shift held, movement counts at 15 %: 100 pixels act as 15, and 1000 Hz * 1000^(15 / 1380) is
    // about 1078 Hz.
    qztest::Mouse mouse(*graph);
    auto p = pointOf(2);
    mouse.press(p.x, p.y).drag(2000.0f, -900.0f).release();
    EXPECT_NEAR(value(2, "Freq"), 20000.0f, 1.0f);
    EXPECT_NEAR(value(2, "Gain"), 24.0f, 1e-3f);

    fx.set(qzd::bandId(0, 2, "Freq"), 1000.0f);
    fx.set(qzd::bandId(0, 2, "Gain"), 0.0f);
    p = pointOf(2);
    mouse.press(p.x, p.y, qztest::shift).drag(100.0f, 0.0f).release();
    EXPECT_NEAR(value(2, "Freq"), 1000.0 * std::pow(1000.0, 15.0 / 1380.0), 1.0);
    EXPECT_NEAR(value(2, "Freq"), 1078.0f, 1.0f);
}

TEST_F(GraphOnScreen, ACutIgnoresVerticalDragsAndTheWheel)
{
    // Type 3 is the low cut. Its point stays on the -3 dB row, so a vertical drag must leave the
    // stored gain of 3.5 dB alone, ready for a change back to a bell.
    fx.set(qzd::bandId(0, 2, "Type"), 3.0f);
    qztest::Mouse mouse(*graph);
    const auto p = pointOf(2);
    EXPECT_NEAR(p.y, (float) g::yOfGain(-3.0, graph->getHeight()), 1e-3f);
    mouse.press(p.x, p.y).drag(0.0f, -80.0f).release();
    EXPECT_NEAR(value(2, "Gain"), 3.5f, 1e-3f);
    const float q = value(2, "Q");
    mouse.wheel(p.x, p.y, 1.0f);
    EXPECT_EQ(value(2, "Q"), q);
}

// One wheel unit is worth four steps of 1.25. Downwards, a Q of 10 becomes 10 / 2.4414, about
// 4.096; upwards it would be 24.4 and stops at the parameter's maximum of 12, which is also the
// value the saved session must hold.
TEST_F(GraphOnScreen, WheelChangesQAndTheSessionKeepsIt)
{
    fx.set(qzd::bandId(0, 2, "Q"), 10.0f);
    qztest::Mouse mouse(*graph);
    const auto p = pointOf(2);
    mouse.wheel(p.x, p.y, -1.0f);
    EXPECT_NEAR(value(2, "Q"), 10.0 / std::pow(1.25, 4.0), 1e-3);
    fx.set(qzd::bandId(0, 2, "Q"), 10.0f);
    graph->update();
    mouse.wheel(p.x, p.y, 1.0f);
    EXPECT_NEAR(value(2, "Q"), 12.0f, 1e-4f);
    auto xml = fx.savedState();
    ASSERT_NE(xml, nullptr);
    auto* params = xml->getChildByName("Params");
    ASSERT_NE(params, nullptr);
    EXPECT_NEAR(params->getDoubleAttribute(qzd::bandId(0, 2, "Q")), 12.0, 1e-4);
}

TEST_F(GraphOnScreen, DoubleClickTogglesABandAndOnlyADragSwitchesItOn)
{
    qztest::Mouse mouse(*graph);
    // A press alone leaves an off band off, so the timer's refresh between the two presses of a double-click
    // has nothing to turn round.
    fx.set(qzd::bandId(0, 2, "On"), 0.0f);
    auto p = pointOf(2);
    mouse.click(p.x, p.y);
    EXPECT_EQ(value(2, "On"), 0.0f);
    for (const bool startsOn : { false, true })
    {
        fx.set(qzd::bandId(0, 2, "On"), startsOn ? 1.0f : 0.0f);
        // The point is looked up again after the switch changed, so that the graph knows the
        // band's starting state before the double-click arrives.
        p = pointOf(2);
        mouse.doubleClick(p.x, p.y);
        EXPECT_EQ(value(2, "On"), startsOn ? 0.0f : 1.0f) << (startsOn ? "on band" : "off band");
    }
    fx.set(qzd::bandId(0, 2, "On"), 0.0f);
    p = pointOf(2);
    mouse.press(p.x, p.y).drag(30.0f, 0.0f).release();
    EXPECT_EQ(value(2, "On"), 1.0f) << "dragging an off band switches it on";
}

TEST_F(GraphOnScreen, DoubleClickOnEmptySpacePlacesTheNearestOffBand)
{
    // Bands 5 and 6 are off and share the frequency nearest to the click: the lower-numbered one is placed.
    setBand(4, false, 3000.0f, 0.0f, 1.0f);
    setBand(5, false, 3000.0f, 0.0f, 1.0f);
    graph->update();
    qztest::Mouse mouse(*graph);
    const float x = (float) g::xOfFreq(2500.0, graph->getWidth());
    const float y = (float) g::yOfGain(6.0, graph->getHeight());
    mouse.doubleClick(x, y);
    qztest::pumpFor(30);
    EXPECT_EQ(value(4, "On"), 1.0f);
    EXPECT_EQ(value(5, "On"), 0.0f);
    // At 2500 Hz one pixel covers about 12.5 Hz, so a tolerance of 3 Hz demands that the click be
    // taken to about a quarter of a pixel.
    EXPECT_NEAR(value(4, "Freq"), 2500.0f, 3.0f);
    EXPECT_NEAR(value(4, "Gain"), 6.0f, 0.05f);

    for (int b = 0; b < 8; ++b)
        fx.set(qzd::bandId(0, b, "On"), 1.0f);
    graph->update();
    // Band 1 is the witness here: with no band off, a double-click on empty space must not move
    // it.
    const float before = value(0, "Freq");
    mouse.doubleClick(x, 20.0f);
    EXPECT_EQ(value(0, "Freq"), before) << "every band on: nothing to place";
}

// A bell's menu holds the five types and the switch-off entry, six in all; a cut adds three slopes
// and reaches nine. Each click is followed by a wait, as the items can be read only once the menu
// is open.
TEST_F(GraphOnScreen, RightAndControlClicksOpenTheBandMenu)
{
    qztest::Mouse mouse(*graph);
    for (const auto mods : { qztest::rightButton, qztest::ctrl })
    {
        const auto p = pointOf(2);
        mouse.click(p.x, p.y, mods);
        ASSERT_TRUE(qztest::waitForMenu());
        const auto items = qztest::menuItems();
        ASSERT_EQ(items.size(), 6u);
        EXPECT_EQ(items[0].text, "CAMPANA");
        EXPECT_EQ(items[5].text, "Spegni la banda");
        ASSERT_TRUE(qztest::pickMenuItem("TAGLIO ALTI"));
        EXPECT_EQ(value(2, "Type"), 4.0f);
        EXPECT_NEAR(value(2, "Freq"), 1200.0f, 0.01f) << "a menu press is not a drag";
        // Back to a bell for the next pass, because a cut would list nine items and fail the count
        // of six.
        fx.set(qzd::bandId(0, 2, "Type"), 0.0f);
    }
    fx.set(qzd::bandId(0, 2, "Type"), 3.0f);
    const auto p = pointOf(2);
    mouse.click(p.x, p.y, qztest::rightButton);
    ASSERT_TRUE(qztest::waitForMenu());
    EXPECT_EQ(qztest::menuItems().size(), 9u) << "a cut lists its slopes";
    ASSERT_TRUE(qztest::pickMenuItem("48 dB/ottava"));
    EXPECT_EQ(value(2, "Slope"), 2.0f);
}

TEST_F(GraphOnScreen, CurveIsTheResponseOfTheProcessorsSettings)
{
    setBand(0, true, 150.0f, -8.0f, 2.0f);
    graph->update();
    std::vector<float> expected;
    g::computeCurve(fx.processor->eqSettings(0), graph->getWidth(), fx.processor->sampleRate, expected);
    ASSERT_EQ(graph->curve[0].size(), expected.size());
    // Exact equality is meant: the graph must have used the same function, width, sample rate and
    // settings as the expected curve, so not even rounding may differ.
    for (size_t j = 0; j < expected.size(); ++j)
        ASSERT_EQ(graph->curve[0][j], expected[j]) << j;

    fx.set("aeqOn", 0.0f);
    graph->update();
    EXPECT_FALSE(graph->eqOn[0]);
    fx.render("eq-off");
}
} // namespace
