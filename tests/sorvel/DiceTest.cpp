// The processor's dice and its one level of undo.
#include "SorvelFixture.h"

#include "sorvel/Dice.h"

using namespace sorveltest;

// Runs the dice on a whole processor: ids from the rules are looked up in the parameter tree, undo
// is compared with snapshots of the parameter values, and state beside the parameters is compared
// before and after rolling. A roll fills diceUndo and undoDice empties it, so a second undo
// changes nothing.
TEST(SorvelDice, EveryRuleNamesAParameterOfTheTree)
{
    QZSorvelProcessor p;
    juce::Random random(3);
    for (int i = 0; i < 50; ++i)
        qzsg::rollDice(random, [&](const juce::String& id, float) { ASSERT_NE(p.apvts.getParameter(id), nullptr) << id; });
}

TEST(SorvelDice, UndoReturnsToTheValuesBeforeTheLastRoll)
{
    QZSorvelProcessor p;
    EXPECT_EQ(p.diceUndo, nullptr);
    const auto original = parameterValues(p);

    p.dice();
    ASSERT_NE(p.diceUndo, nullptr);
    const auto afterFirst = parameterValues(p);
    EXPECT_NE(afterFirst, original);

    p.dice();
    // The undo takes back this move too: it restores the whole snapshot made before the second
    // roll, which is afterFirst and not original.
    qzsg::setPlainNotifying(p.apvts, "master", -20.0f); // moved by the user after the roll
    p.undoDice();
    EXPECT_EQ(p.diceUndo, nullptr);
    for (size_t i = 0; i < afterFirst.size(); ++i)
        EXPECT_NEAR(parameterValues(p)[i], afterFirst[i], 1e-6f) << i;

    p.undoDice(); // nothing left to undo
    for (size_t i = 0; i < afterFirst.size(); ++i)
        EXPECT_NEAR(parameterValues(p)[i], afterFirst[i], 1e-6f) << i;
}

TEST(SorvelDice, TouchesParametersOnly)
{
    QZSorvelProcessor p;
    p.setCurrentProgram(5);
    p.presetName = "mio";
    p.ccMap[9] = 4;
    p.selectedSample[0] = 2;
    p.sampleOverrides[1][1][3] = 7.0f;
    // Taken after the fields above are set, so the comparison at the end covers those settings and
    // not the defaults.
    const auto extra = p.extraState().toXmlString();
    const float srcA = plain(p, "srcA");
    for (int i = 0; i < 20; ++i)
    {
        p.dice();
        EXPECT_EQ(plain(p, "srcA"), srcA);
        EXPECT_LT(plain(p, "srcB"), 17.0f);
    }
    p.undoDice();
    EXPECT_EQ(p.getCurrentProgram(), 5);
    EXPECT_EQ(p.presetName, "mio");
    EXPECT_EQ(p.ccMap[9].load(), 4);
    EXPECT_EQ(p.extraState().toXmlString(), extra);
}
