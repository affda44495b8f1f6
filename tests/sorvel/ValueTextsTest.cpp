// Value texts at the boundaries of their rules, and as the layout's parameters show them.
#include "ParamTreeFixture.h"

#include "sorvel/ValueTexts.h"

#include <gtest/gtest.h>

using qzsg::TextRule;

// Rounding goes to the nearest step, with exact halves to the even neighbour: 0.125 is 12.5% and
// shows 12%. The sign comes from the value before rounding, so 0.004 shows "+0%" while a true zero
// has no sign.
TEST(ValueTexts, RulesAtTheirBoundaries)
{
    struct Case
    {
        TextRule rule;
        // The unit is also chosen before rounding: 0.9995 s is below 1 and stays in milliseconds
        // as "1000 ms", and 999.6 Hz shows "1000 Hz", not "1.00 kHz".
        float value;
        const char* text;
    };
    // Rows sit on both sides of a limit. The balance shows a name below 0.02 and above 0.98, but
    // numbers at exactly those values. Varispeed adds the speed factor 2^(semitones / 12), so 7
    // gives 1.498, shown as 1.50x. It drops the sign very close to zero: 0.004 has none, 0.01 has
    // one.
    const Case cases[] = {
        { TextRule::percent, 0.25f, "25%" },
        { TextRule::percent, 0.125f, "12%" }, // halves go to the even neighbour
        { TextRule::percent, 1.5f, "150%" },
        { TextRule::percent, 0.135f, "14%" },
        { TextRule::signedPercent, 0.25f, "+25%" },
        { TextRule::signedPercent, -0.5f, "-50%" },
        { TextRule::signedPercent, 0.0f, "0%" },
        { TextRule::signedPercent, 0.004f, "+0%" },
        { TextRule::time, 0.25f, "250 ms" },
        { TextRule::time, 2.5f, "2.50 s" },
        { TextRule::time, 0.9995f, "1000 ms" },
        { TextRule::time, 1.0f, "1.00 s" },
        { TextRule::time, 0.0f, "0 ms" },
        { TextRule::milliseconds, 90.0f, "90 ms" },
        { TextRule::milliseconds, 350.0f, "350 ms" },
        { TextRule::frequency, 440.0f, "440 Hz" },
        { TextRule::frequency, 3500.0f, "3.50 kHz" },
        { TextRule::frequency, 999.6f, "1000 Hz" },
        { TextRule::frequency, 1000.0f, "1.00 kHz" },
        { TextRule::frequency, 20000.0f, "20.00 kHz" },
        { TextRule::decibels, 3.0f, "+3.0 dB" },
        { TextRule::decibels, -0.3f, "-0.3 dB" },
        { TextRule::decibels, 0.01f, "+0.0 dB" },
        { TextRule::decibels, -66.0f, "-66.0 dB" },
        { TextRule::decibels, 0.0f, "0.0 dB" },
        { TextRule::semitones, 12.0f, "12.0 st" },
        { TextRule::semitones, -2.0f, "-2.0 st" },
        { TextRule::steps, 2.0f, "2.00 passi" },
        { TextRule::perSecond, 24.0f, "24.0 /s" },
        { TextRule::waveShape, 0.4f, "Dente di sega" },
        { TextRule::waveShape, 0.069f, "Triangolo" },
        { TextRule::waveShape, 0.07f, "Tri > Sega" },
        { TextRule::waveShape, 0.3f, "Dente di sega" },
        { TextRule::waveShape, 0.45f, "Quadra" },
        { TextRule::waveShape, 0.57f, "Impulso" },
        { TextRule::morphBalance, 0.25f, "75 / 25" },
        { TextRule::morphBalance, 0.019f, "Pianoforte" },
        { TextRule::morphBalance, 0.02f, "98 / 2" },
        { TextRule::morphBalance, 0.98f, "2 / 98" },
        { TextRule::morphBalance, 0.981f, "Sorgente B" },
        { TextRule::varispeed, 7.0f, "+7.0st 1.50x" },
        { TextRule::varispeed, -12.0f, "-12.0st 0.50x" },
        { TextRule::varispeed, 0.0f, "0.0st 1.00x" },
        { TextRule::varispeed, 0.004f, "0.0st 1.00x" },
        { TextRule::varispeed, 0.01f, "+0.0st 1.00x" },
        { TextRule::varispeed, -0.04f, "-0.0st 1.00x" },
        { TextRule::varispeed, 24.0f, "+24.0st 4.00x" },
        { TextRule::varispeed, -24.0f, "-24.0st 0.25x" },
    };
    // The message gives the rule's number and the value, which together identify the row.
    for (const auto& c : cases)
        EXPECT_EQ(qzsg::valueText(c.rule, c.value), c.text) << "rule " << (int) c.rule << " at " << c.value;
}

TEST(ValueTexts, ParametersShowTheirTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Checks which rule each parameter is tied to: echoTime holds milliseconds and shows 350 as
    // "350 ms", while aFout holds seconds and shows 4 as "4.00 s".
    const Case cases[] = {
        { "aVari", -24.0f, "-24.0st 0.25x" },
        { "bVari", -24.0f, "-24.0st 0.25x" },
        { "aFout", 4.0f, "4.00 s" },
        { "bFout", 4.0f, "4.00 s" },
        { "echoTime", 350.0f, "350 ms" },
        { "outLimit", -0.3f, "-0.3 dB" },
        { "nrThr", -66.0f, "-66.0 dB" },
        { "echoFb", 1.05f, "105%" },
        { "outWidth", 2.0f, "200%" },
        { "morph", 0.25f, "75 / 25" },
        { "bCut", 3500.0f, "3.50 kHz" },
    };
    // One tree serves all rows, because the text is asked for a given value and no parameter is
    // moved.
    qztest::ParamTree t;
    for (const auto& c : cases)
    {
        auto& p = t.param(c.id);
        // getText takes a normalised value, so the plain one goes through the parameter's range
        // first. A range that cut off or snapped the value would change the text.
        EXPECT_EQ(p.getText(p.convertTo0to1(c.value), 0), c.text) << c.id;
    }
}
