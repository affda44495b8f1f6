/*
 * Checks the toggle and the segmented selector as controls bound to parameters: what state they
 * show, what a click writes, how they paint and how they mark MIDI learn. Values go in through the
 * gesture tree and come back as control state or pixels; clicks go the other way and are read from
 * the tree's recorder, which tests clear after their own setup writes. Learn state reaches a
 * control through a link whose callbacks read a LearnStore, so that store must exist while the
 * control paints or handles a press. The last test covers the accent colour that controls take
 * from the shared palette when built.
 */
#include "WidgetFixtures.h"
#include "widgets/Knob.h"
#include "widgets/Segmented.h"
#include "widgets/Toggle.h"

#include "support/MenuProbe.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

namespace
{
using namespace qzui;

TEST(Toggle, StateFollowsTheParameterAboveOneHalf)
{
    qztest::GestureTree t(qzwtest::testLayout());
    t.set("tri", 1.0f);
    // The value is set before the toggle exists, so no later change can deliver it. The empty off
    // label is replaced by the default, "SPENTO".
    Toggle tri(t.tree, "tri", "ON", "");
    EXPECT_TRUE(tri.state) << "the value at construction arrives at once";
    EXPECT_EQ(tri.labelOff, "SPENTO");
    t.set("tri", 2.0f);
    EXPECT_TRUE(tri.state);
    t.set("tri", 0.0f);
    EXPECT_FALSE(tri.state);
    Toggle on(t.tree, "on", "ATTIVO", "FERMO");
    EXPECT_EQ(on.labelOff, "FERMO");
    EXPECT_EQ(on.accent, col::amber);
}

TEST(ToggleInWindow, EachClickIsOneCompleteGesture)
{
    struct Case { const char* id; float before, after; };
    // Switching on always writes 1, and switching off writes 0 from any lit choice, so a three-way
    // parameter at 2 goes to 0 and not to the next choice.
    const std::vector<Case> cases{{"on", 0, 1}, {"on", 1, 0}, {"tri", 0, 1}, {"tri", 1, 0}, {"tri", 2, 0}};
    qztest::GestureTree t(qzwtest::testLayout());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " from " + juce::String(c.before));
        Toggle toggle(t.tree, c.id, "ON", "OFF");
        qztest::OnScreen window(toggle, 60, 24);
        qztest::Mouse mouse(toggle);
        t.set(c.id, c.before);
        // Drops the event made by setting the start value, which would otherwise be counted as a
        // change outside a gesture.
        t.recorder.clear();
        mouse.click(30, 12);
        EXPECT_FLOAT_EQ(t.value(c.id), c.after);
        EXPECT_EQ(t.recorder.completeGestures(c.id), 1) << t.recorder.describe();
        EXPECT_EQ(t.recorder.changes(c.id), 1);
        EXPECT_EQ(t.recorder.changesOutsideGestures(c.id), 0);
    }
}

TEST(ToggleInWindow, MenuPressesOpenTheLearnMenuAndWriteNothing)
{
    qztest::GestureTree t(qzwtest::testLayout());
    Toggle toggle(t.tree, "on", "ON", "OFF");
    qztest::OnScreen window(toggle, 60, 24);
    qztest::Mouse mouse(toggle);
    qzwtest::LearnStore store{-1, false, {}};

    mouse.click(30, 12, qztest::ctrl);
    EXPECT_FALSE(qztest::waitForMenu(100)) << "no link, no menu";
    // The link's callbacks hold the store's address rather than a copy, so the store has to stay
    // alive while the toggle can use them.
    toggle.link = store.link();
    for (const auto mods : {qztest::ctrl, qztest::rightButton})
    {
        t.recorder.clear();
        mouse.click(30, 12, mods);
        EXPECT_TRUE(qztest::waitForMenu());
        // An open menu would satisfy the wait of the next pass, even if that press had opened
        // none.
        qztest::dismissMenus();
        EXPECT_TRUE(t.recorder.events().empty()) << t.recorder.describe();
    }
    // Also covers the first ctrl click, made without a link: its events were cleared in the loop,
    // so a write would show only in the value.
    EXPECT_FLOAT_EQ(t.value("on"), 0.0f);
}

TEST(Toggle, PillAndLedPainting)
{
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope theme(dark);
        qztest::GestureTree t(qzwtest::testLayout());
        // The labels pick the shape: with a caption the toggle is a pill, with both labels empty
        // it is a bare LED. Both follow the same parameter, so one set changes the two of them.
        Toggle pill(t.tree, "on", "ACCESO", ""), led(t.tree, "on", "", "");
        pill.accent = col::muschio;
        led.accent = col::muschio;
        for (const bool on : {false, true})
        {
            t.set("on", on ? 1.0f : 0.0f);
            const auto p = qztest::renderComponent(pill, 80, 24, col::card);
            const auto l = qztest::renderComponent(led, 24, 24, col::card);
            qzwtest::screenshot(p, juce::String("toggle-pill-") + (on ? "on" : "off"), dark);
            qzwtest::screenshot(l, juce::String("toggle-led-") + (on ? "on" : "off"), dark);
            EXPECT_TRUE(qztest::colourNear(p.getPixelAt(4, 12), on ? col::muschio : col::pill)) << qztest::argb(p.getPixelAt(4, 12));
            EXPECT_TRUE(qztest::colourNear(p.getPixelAt(40, 0), on ? col::muschio : col::pillLine, 3));
            // The LED (9 px) at the centre, its glow ring (15 px) only when on.
            EXPECT_TRUE(qztest::colourNear(l.getPixelAt(12, 12), on ? col::muschio : col::ledOff));
            // The centre of this pixel is 5.5 px above the middle, outside the LED's radius of 4.5
            // and inside the glow's 7.5, so it shows the glow alone.
            const auto ring = l.getPixelAt(12, 12 - 6);
            EXPECT_TRUE(qztest::colourNear(ring, on ? col::card.overlaidWith(col::muschio.withAlpha((juce::uint8) 0x40)) : col::card, 3))
                << qztest::argb(ring);
        }
        // The caption follows the state: the off caption reads "SPENTO".
        t.set("on", 0.0f);
        const auto off = qztest::renderComponent(pill, 80, 24, col::card);
        // Having the same text for both states, the reference shows "SPENTO" whatever the value.
        // Its accent differs from the pill's, so equal images also prove that the accent is not
        // painted when off.
        Toggle reference(t.tree, "on", "SPENTO", "SPENTO");
        EXPECT_TRUE(qztest::sameImage(off, qztest::renderComponent(reference, 80, 24, col::card)));
    }
}

TEST(Toggle, LearnOutlineOnlyWhileLearning)
{
    qztest::GestureTree t(qzwtest::testLayout());
    Toggle toggle(t.tree, "on", "ON", "OFF");
    const auto plain = qztest::renderComponent(toggle, 60, 24, col::card);
    struct Case { int cc; bool learning, blink; juce::uint8 alpha; };
    // Learning draws the outline in both blink phases, only weaker in one: 0x4c is about 30% amber
    // over the normal edge. The first row has a controller but is not learning, and must look like
    // a toggle without a link.
    for (const auto& c : std::vector<Case>{{5, false, false, 0}, {-1, true, true, 0xff}, {5, true, false, 0x4c}})
    {
        qzwtest::LearnStore store{c.cc, c.learning, {}};
        toggle.link = store.link();
        // Set by hand to choose the phase to be painted.
        toggle.blink = c.blink;
        const auto image = qztest::renderComponent(toggle, 60, 24, col::card);
        if (c.alpha == 0)
            EXPECT_TRUE(qztest::sameImage(image, plain)) << "an assigned controller shows no mark on a toggle";
        else
        {
            // Width 1.5 centred on the top edge (y 0.5) covers row 0 fully.
            const auto expected = plain.getPixelAt(30, 0).overlaidWith(col::amber.withAlpha(c.alpha));
            EXPECT_TRUE(qztest::colourNear(image.getPixelAt(30, 0), expected, 4)) << qztest::argb(image.getPixelAt(30, 0));
        }
    }
}

TEST(SegmentedInWindow, APressSelectsItsSegmentAsOneGesture)
{
    qztest::GestureTree t(qzwtest::testLayout());
    Segmented seg(t.tree, "mode", {"A", "B", "C", "D"}, 11.0f);
    qztest::OnScreen window(seg, 100, 24);
    qztest::Mouse mouse(seg);
    struct Case { float x; int k; };
    // Clicks divide the width into equal quarters: 24 * 4 / 100 = 0.96 is segment 0 and 25 is
    // segment 1. The painted gaps are not dead zones, so x 24, which lies between two segments,
    // still selects the first. 99 is the last column and must not run over to index 4.
    for (const auto& c : std::vector<Case>{{99, 3}, {0, 0}, {24, 0}, {25, 1}, {50, 2}, {74, 2}, {75, 3}})
    {
        // Starts from a different segment than the one to be clicked, so the click has something
        // to change.
        t.set("mode", c.k == 0 ? 3.0f : 0.0f);
        t.recorder.clear();
        mouse.click(c.x, 12);
        EXPECT_EQ(seg.index, c.k) << "x " << c.x;
        EXPECT_FLOAT_EQ(t.value("mode"), (float) c.k);
        EXPECT_EQ(t.recorder.completeGestures("mode"), 1) << t.recorder.describe();
        EXPECT_EQ(t.recorder.changesOutsideGestures("mode"), 0);
    }
    t.recorder.clear();
    mouse.click(80, 12);
    EXPECT_EQ(t.recorder.completeGestures("mode"), 1) << "a click on the selected segment is still one gesture";

    qzwtest::LearnStore store;
    seg.link = store.link();
    t.recorder.clear();
    // Segment 3 is selected at this point, so a menu press that also selected would write 0 and
    // show up in the recorder.
    mouse.click(10, 12, qztest::ctrl);
    EXPECT_TRUE(qztest::waitForMenu());
    qztest::dismissMenus();
    mouse.click(10, 12, qztest::rightButton);
    EXPECT_TRUE(qztest::waitForMenu());
    qztest::dismissMenus();
    EXPECT_TRUE(t.recorder.events().empty()) << t.recorder.describe();
    qzwtest::screenshot(window.snapshot(), "segmented-window", false);
}

TEST(Segmented, NoLabelsNoSegments)
{
    qztest::GestureTree t(qzwtest::testLayout());
    Segmented seg(t.tree, "mode", {}, 11.0f);
    // An empty control answers 0 rather than -1, though no segment has that index, so the index
    // alone does not tell that a segment was hit.
    EXPECT_EQ(seg.segmentAt(50, 100), 0);
    const auto image = qztest::renderComponent(seg, 100, 24);
    EXPECT_TRUE(qztest::sameImage(image, juce::Image(juce::Image::ARGB, 100, 24, true)));
    qztest::OnScreen window(seg, 100, 24);
    qztest::Mouse(seg).click(50, 12);
    // A click on the empty control must not open a gesture or write choice 0.
    EXPECT_TRUE(t.recorder.events().empty());
}

TEST(Segmented, SelectionRoundsTheValueAndPaintsEachSegment)
{
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope theme(dark);
        qztest::GestureTree t(qzwtest::testLayout());
        Segmented seg(t.tree, "pos", {"UNO", "DUE", "TRE", "QUATTRO"}, 10.5f);
        seg.accent = col::blu;
        struct Case { float value; int index; };
        for (const auto& c : std::vector<Case>{{2.4f, 2}, {2.6f, 3}, {0.49f, 0}})
        {
            // This parameter has no steps, so the fraction reaches the control, which rounds to
            // the nearest segment: 2.4 gives 2 and 2.6 gives 3.
            t.set("pos", c.value);
            EXPECT_EQ(seg.index, c.index) << c.value;
            const auto image = qztest::renderComponent(seg, 100, 24, col::card);
            // Segments 22.75 wide, 3 apart: each starts at i * 25.75 + 0.5; probed at its
            // middle, above the caption.
            for (int i = 0; i < 4; ++i)
            {
                // The offset is the 0.5 start plus half of 22.75, about 11.9. For segment 2 that
                // is 51.5 + 11.9 = 63.4, so column 63.
                const int x = (int) ((float) i * 25.75f + 11.9f);
                EXPECT_TRUE(qztest::colourNear(image.getPixelAt(x, 3), i == c.index ? col::blu : col::pill))
                    << "segment " << i << " at " << c.value << ": " << qztest::argb(image.getPixelAt(x, 3));
            }
            EXPECT_TRUE(qztest::colourNear(image.getPixelAt(24, 12), col::card)) << "the gap between segments";
            // Only 2.6 selects the last segment, so this saves one picture per theme.
            if (c.index == 3)
                qzwtest::screenshot(image, "segmented", dark);
        }
    }
}

TEST(Segmented, LearnMarks)
{
    qztest::GestureTree t(qzwtest::testLayout());
    Segmented seg(t.tree, "mode", {"A", "B"}, 11.0f);
    const auto plain = qztest::renderComponent(seg, 80, 24, col::card);
    struct Case { int cc; bool learning; bool outline, dot; };
    // -1 means no controller, while 0 is a real assignment and gets the dot. Learning replaces the
    // dot with the outline, even when a controller is assigned, as in the row with 9.
    for (const auto& c : std::vector<Case>{{-1, false, false, false}, {0, false, false, true}, {9, true, true, false}, {-1, true, true, false}})
    {
        SCOPED_TRACE(juce::String(c.cc) + (c.learning ? " learning" : ""));
        qzwtest::LearnStore store{c.cc, c.learning, {}};
        seg.link = store.link();
        // Held on for all rows: it gives the outline its full colour, and the first row shows that
        // blink alone draws nothing.
        seg.blink = true;
        const auto image = qztest::renderComponent(seg, 80, 24, col::card);
        // Comparing with the expected flag checks both ways, so a mark that appears where none
        // belongs fails too.
        EXPECT_EQ(qztest::colourNear(image.getPixelAt(40, 0), col::amber, 3), c.outline) << qztest::argb(image.getPixelAt(40, 0));
        EXPECT_EQ(qztest::colourNear(image.getPixelAt(76, 3), col::amber, 3), c.dot) << qztest::argb(image.getPixelAt(76, 3));
        if (!c.outline && !c.dot)
        {
            EXPECT_TRUE(qztest::sameImage(image, plain));
        }
    }
}
} // namespace

namespace
{
// Accents are copied from the palette when a control is built; a theme applied later does not
// reach them (the editors apply the theme before building their pages).
TEST(Accent, KeepsThePaletteOfConstruction)
{
    qztest::GestureTree t(qzwtest::testLayout());
    const auto lightAmber = qzui::col::amber;
    qzui::Toggle toggle(t.tree, "on", "ON", "");
    qzui::Segmented seg(t.tree, "mode", {"A", "B"}, 11.0f);
    qzui::Knob knob(t.tree, "gain", "G", qzui::Knob::Style::standard, 40);
    // Must come after the three controls, which have to be built under the light palette, and
    // before the later toggle, which has to pick up the dark one.
    qzwtest::ThemeScope dark(true);
    // If both themes had the same amber, the checks below would pass without proving anything, so
    // the test stops here.
    ASSERT_NE(qzui::col::amber, lightAmber);
    EXPECT_EQ(toggle.accent, lightAmber);
    EXPECT_EQ(seg.accent, lightAmber);
    EXPECT_EQ(knob.accent, lightAmber);
    qzui::Toggle later(t.tree, "on", "ON", "");
    EXPECT_EQ(later.accent, qzui::col::amber);
}
} // namespace
