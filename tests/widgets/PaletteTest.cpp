/*
 * Compares the global palette with an independent table of both themes, then checks the colour
 * scale and the font helper built beside it. The palette is a set of mutable globals that
 * applyTheme overwrites, so the table stores their addresses and expectSet reads them at the
 * moment of the call. Tests that need a given theme open a ThemeScope, and the test of the
 * starting set applies none itself.
 */
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

namespace
{
using namespace qzui;

struct Row
{
    const char* name;
    // Address of the live variable, not a copy of its colour; a copy in this static table would
    // stay at the set active when the table was first built.
    juce::Colour* colour;
    juce::uint32 light, dark;
};

// The palette's two sets as the design gives them, written out independently of the code.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {"bg", &col::bg, 0xffedeae4, 0xff15110e},           {"panel", &col::panel, 0xfffbf9f5, 0xff241e19},
        {"panelHi", &col::panelHi, 0xffffffff, 0xff2f2721}, {"border", &col::border, 0xffe2ddd4, 0xff3b3129},
        {"module", &col::module, 0xfff4f1eb, 0xff1e1914},   {"text", &col::text, 0xff3a2418, 0xffeee2d0},
        {"dim", &col::dim, 0xff9a9188, 0xffa39686},         {"amber", &col::amber, 0xffd9661f, 0xffee8a3c},
        {"amberLt", &col::amberLt, 0xffb3291d, 0xffe8574a}, {"amberDim", &col::amberDim, 0xfff2c8a8, 0xff5c3a22},
        {"track", &col::track, 0xffded8ce, 0xff3a322b},     {"screen", &col::screen, 0xfffcfaf7, 0xff1a1612},
        {"grid", &col::grid, 0xffe9e4dc, 0xff2b241e},       {"pill", &col::pill, 0xfff1eee8, 0xff2a231e},
        {"pillLine", &col::pillLine, 0xffe2ddd4, 0xff42382f}, {"pillText", &col::pillText, 0xff4a4540, 0xffdccfbe},
        {"ledOff", &col::ledOff, 0xffd6d0c6, 0xff4a4038},   {"onAccent", &col::onAccent, 0xffffffff, 0xffffffff},
        {"rosso", &col::rosso, 0xffb3291d, 0xffe0503f},     {"arancio", &col::arancio, 0xffd9661f, 0xffee8a3c},
        {"ocra", &col::ocra, 0xffe9a92a, 0xfff0bf4c},       {"muschio", &col::muschio, 0xff5e8a3a, 0xff8cbf5c},
        {"turchese", &col::turchese, 0xff2a7c80, 0xff4cb0b6}, {"blu", &col::blu, 0xff1d5e92, 0xff5a9be0},
        {"prugna", &col::prugna, 0xff6b2e4a, 0xffc070a0},   {"corteccia", &col::corteccia, 0xff3a2418, 0xffe6d6c2},
        {"grain", &col::grain, 0xff6b2e4a, 0xffc070a0},     {"face", &col::face, 0xffffffff, 0xff302822},
        {"faceShade", &col::faceShade, 0xffd3cdc3, 0xff0c0a08}, {"card", &col::card, 0xffffffff, 0xff211b16},
        {"veil", &col::veil, 0xfff3efe8, 0xff100d0a},       {"keyW1", &col::keyW1, 0xffffffff, 0xffb9b0a2},
        {"keyW2", &col::keyW2, 0xfff3f0ea, 0xff9c9385},     {"keyDiv", &col::keyDiv, 0xffd9d7d2, 0xff6b6156},
    };
    return table;
}

void expectSet(bool dark)
{
    // EXPECT rather than ASSERT, so one run names every colour that is wrong in the set.
    for (const auto& r : rows())
        EXPECT_EQ(r.colour->getARGB(), dark ? r.dark : r.light) << r.name << " in the " << qzwtest::themeName(dark) << " set";
    EXPECT_EQ(col::darkTheme, dark);
    EXPECT_FLOAT_EQ(col::veilAlpha, dark ? 0.78f : 0.35f);
}

TEST(Palette, StartsWithTheLightSet) { expectSet(false); }

TEST(Palette, EachThemeWritesItsWholeSetWhateverCameBefore)
{
    qzwtest::ThemeScope scope(true);
    expectSet(true);
    // Applying the active theme again must change nothing; the two calls after it cover both
    // directions of the switch.
    col::applyTheme(true);
    expectSet(true);
    col::applyTheme(false);
    expectSet(false);
    col::applyTheme(true);
    expectSet(true);
}

TEST(Palette, NamesThatShareAValueInOneSetAreSeparateVariables)
{
    for (const bool dark : {false, true})
    {
        qzwtest::ThemeScope scope(dark);
        SCOPED_TRACE(qzwtest::themeName(dark));
        EXPECT_EQ(col::amber, col::arancio);
        EXPECT_EQ(col::prugna, col::grain);
        EXPECT_EQ(col::onAccent, juce::Colours::white);
        const std::vector<std::pair<juce::Colour*, juce::Colour*>> splitInDark{
            {&col::text, &col::corteccia}, {&col::amberLt, &col::rosso}, {&col::border, &col::pillLine}};
        // Each pair is equal in the light set and different in the dark one: text and corteccia
        // are both 0xff3a2418 in light, but 0xffeee2d0 and 0xffe6d6c2 in dark. Merging two such
        // names would go unnoticed in light alone.
        for (auto [a, b] : splitInDark)
            EXPECT_EQ(*a == *b, !dark);
        // All four are 0xffffffff in the light set, so one distinct colour remains; the dark set
        // gives each its own value, so four remain.
        const juce::Array<juce::Colour> whites{col::panelHi, col::face, col::card, col::keyW1};
        juce::Array<juce::Colour> distinct;
        for (auto c : whites)
            distinct.addIfNotAlreadyThere(c);
        EXPECT_EQ(distinct.size(), dark ? 4 : 1);
    }
}

TEST(Palette, ScaleRunsThroughTheSectionColours)
{
    struct Case { float t; juce::Colour expected; };
    const auto halfway = col::rosso.interpolatedWith(col::arancio, 0.5f);
    // The stops lie 1/6 apart: muschio at 3/6, blu at 5/6 and prugna at 1. So 1/12 is halfway
    // through the first step, from rosso to arancio. Values below 0 and above 1 stay at the end
    // colours.
    const std::vector<Case> cases{{-1.0f, col::rosso}, {0.0f, col::rosso}, {1.0f / 12.0f, halfway},
                                  {0.5f, col::muschio}, {5.0f / 6.0f, col::blu}, {1.0f, col::prugna},
                                  {3.0f, col::prugna}};
    for (const auto& c : cases)
        EXPECT_TRUE(qztest::colourNear(col::scale(c.t), c.expected, 1))
            << "t " << c.t << ": " << qztest::argb(col::scale(c.t)) << " not " << qztest::argb(c.expected);
}

TEST(Palette, FontIsThePinnedTypefaceInBothWeights)
{
    const auto bold = font(10.5f, true), plain = font(10.5f, false);
    EXPECT_TRUE(bold.isBold());
    EXPECT_FALSE(plain.isBold());
    EXPECT_FALSE(bold.isItalic());
    EXPECT_FLOAT_EQ(bold.getHeight(), 10.5f);
    EXPECT_FLOAT_EQ(plain.getHeight(), 10.5f);
    EXPECT_EQ(bold.getTypefaceName(), plain.getTypefaceName());
    // The pinned package is installed wherever the project's scripts ran; the fallback is only
    // for machines without it.
    if (juce::Font::findAllTypefaceNames().contains("DejaVu Sans"))
        EXPECT_EQ(plain.getTypefaceName(), "DejaVu Sans");
    else
        EXPECT_EQ(plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    // Family and height are the same for both, so the greater width shows that the bold flag
    // really changes the glyphs being measured.
    EXPECT_GT(bold.getStringWidthFloat("SPENTO"), plain.getStringWidthFloat("SPENTO"));
}
} // namespace
