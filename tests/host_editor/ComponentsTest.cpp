/*
 * Checks the pill, the meter and the page at close range: fields are set directly, the component
 * is painted off-screen and single pixels are compared with the palette. Clicks go through
 * simulated mouse events, and the meter's fall is stepped by calling take once per tick. The
 * palette is shared by the whole program, so tests that compare its colours hold a DarkTheme for
 * their duration.
 */
#include "host_editor/Meter.h"
#include "host_editor/Page.h"
#include "host_editor/Pill.h"
#include "widgets/Palette.h"

#include "ColourExpect.h"
#include "support/ComponentImage.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Sets the shared palette for one scope and puts it back on every way out. Declare it first, so
// that colours handed to components already come from the dark theme.
struct DarkTheme
{
    DarkTheme() { qzui::col::applyTheme(true); }
    ~DarkTheme() { qzui::col::applyTheme(false); }
};

TEST(Pill, FaceFollowsLitHoverAndEnabling)
{
    DarkTheme dark;
    qzd::Pill pill("MIX ED EQ", qzui::col::turchese);
    const auto faceAt = [&pill] { return qztest::renderComponent(pill, 98, 30).getPixelAt(6, 4); };
    EXPECT_COLOUR(faceAt(), qzui::col::pill);
    pill.hover = true;
    EXPECT_COLOUR(faceAt(), qzui::col::panelHi);
    pill.lit = true;
    EXPECT_COLOUR(faceAt(), qzui::col::turchese) << "a filled pill ignores hovering";
    pill.lit = false;
    pill.hover = false;
    pill.solid = true;
    EXPECT_COLOUR(faceAt(), qzui::col::turchese);
    // solid is still set, so the disabled face is the accent colour at 0.4 of its alpha, not the
    // plain pill colour.
    pill.setEnabled(false);
    EXPECT_COLOUR(faceAt(), qzui::col::turchese.withMultipliedAlpha(0.4f));
}

TEST(Pill, ClicksOnlyWhenReleasedInsideAndEnabled)
{
    qzd::Pill pill("CATTURA", qzui::col::rosso);
    int clicks = 0;
    pill.onClick = [&clicks] { ++clicks; };
    qztest::OnScreen screen(pill, 160, 26);
    qztest::Mouse mouse(pill);
    mouse.click(20, 10);
    EXPECT_EQ(clicks, 1);
    mouse.click(20, 10, qztest::rightButton);
    EXPECT_EQ(clicks, 2) << "any button counts";
    // x = 200 lies beyond the pill's width of 160, so the press began inside but the release did
    // not.
    mouse.press(20, 10).drag(200, 0).release();
    EXPECT_EQ(clicks, 2) << "released outside";
    pill.setEnabled(false);
    mouse.click(20, 10);
    EXPECT_EQ(clicks, 2) << "disabled";
}

TEST(Meter, BarFallsAndPeakHoldsThenFalls)
{
    qzd::Meter m;
    m.take(1.0f);
    // The bar is multiplied by 0.82 on each tick from the first, leaving about 0.0008 after 36.
    // The peak stays at 1.0 for those ticks, then falls to 0.94 on the 37th and 0.8836 on the
    // 38th.
    for (int t = 1; t <= 36; ++t)
        m.take(0.0f);
    EXPECT_NEAR(m.level, std::pow(0.82f, 36.0f), 1e-6f);
    EXPECT_EQ(m.peak, 1.0f) << "held for 36 ticks after the rise";
    m.take(0.0f);
    EXPECT_NEAR(m.peak, 0.94f, 1e-6f);
    m.take(0.0f);
    EXPECT_NEAR(m.peak, 0.94f * 0.94f, 1e-6f);
    // Infinity and NaN survive multiplication by 0.82, so a single one let into the level would
    // never decay away.
    for (const float broken : { std::nanf(""), INFINITY, -INFINITY })
    {
        m.take(broken);
        EXPECT_TRUE(std::isfinite(m.level) && std::isfinite(m.peak));
    }
    for (int t = 0; t < 100000; ++t) // the countdown never runs away however long nothing happens
        m.take(0.0f);
    EXPECT_GE(m.hold, -1);
}

TEST(Meter, ZeroDbfsSitsAtSixtyOfSixtySixAndClipsRed)
{
    DarkTheme dark;
    // H is the usable height and b the foot of the bar: 126 and 126.5. The scale spans 66 dB, from
    // -60 to +6. Level 1.0 is 0 dB and rises 126 * 60 / 66 = 114.55, giving y 11.95; 0.5 is -6.02
    // dB and gives about 23.45.
    const float h = 127.0f, H = h - 1.0f, b = H + 0.5f;
    EXPECT_NEAR(qzd::Meter::levelY(1.0f, h), b - H * 60.0f / 66.0f, 1e-4f);
    EXPECT_NEAR(qzd::Meter::levelY(0.5f, h), b - H * (60.0f + 20.0f * std::log10(0.5f)) / 66.0f, 1e-4f);
    EXPECT_EQ(qzd::Meter::levelY(std::nanf(""), h), b);
    // 1e-9 is -180 dB, far under the scale, and must rest on the foot instead of dropping below
    // it.
    EXPECT_EQ(qzd::Meter::levelY(1e-9f, h), b);

    qzd::Meter m;
    m.colour = qzui::col::blu;
    m.level = 1.0f;
    auto img = qztest::renderComponent(m, 30, 127);
    // The same pixel near the foot is read for both levels, so its colour depends on the level and
    // not on the height within the bar.
    EXPECT_COLOUR(img.getPixelAt(15, 100), qzui::col::rosso);
    m.level = 0.5f;
    img = qztest::renderComponent(m, 30, 127);
    EXPECT_COLOUR(img.getPixelAt(15, 100), qzui::col::blu);
    // At 0.5 the bar's top is near y 23.45, so y 20 is just above it.
    EXPECT_COLOUR(img.getPixelAt(15, 20), qzui::col::pill) << "above the bar";
}

TEST(Page, CardsDrawOverTheHighlight)
{
    DarkTheme dark;
    qzd::Page page;
    page.cards.push_back({ "MACRO", "", { 16, 8, 300, 200 }, qzui::col::prugna });
    page.highlight = { 400, 40, 152, 214 };
    page.highlightColour = qzui::col::blu;
    const auto img = qztest::renderComponent(page, 700, 300, qzui::col::bg);
    qztest::saveScreenshot(img, "host-page-card");
    EXPECT_COLOUR(img.getPixelAt(16 + 15, 8 + 18), qzui::col::prugna) << " (accent bar)";
    // This point is in the card and outside the highlight; the next, at x 470, is in the highlight
    // and outside the card. Each shows its translucent fill over the background.
    EXPECT_COLOUR(img.getPixelAt(100, 150),
                 qzui::col::bg.overlaidWith(qzui::col::card.withAlpha((juce::uint8) 0xED)));
    EXPECT_COLOUR(img.getPixelAt(470, 150),
                 qzui::col::bg.overlaidWith(qzui::col::blu.withAlpha((juce::uint8) 0x1A)));
    page.highlight = {};
    const auto none = qztest::renderComponent(page, 700, 300, qzui::col::bg);
    EXPECT_COLOUR(none.getPixelAt(470, 150), qzui::col::bg);
}
} // namespace
