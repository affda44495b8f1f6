// The dice's rules, observed through a recording setter over many rolls.
#include "sorvel/Dice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
// Collects every value that qzsg::rollDice hands its setter, one list per parameter id, so that
// the tests can measure shares and ranges. The rolls() helper makes 6000 rolls from a fixed seed
// on first use, and the tests share that set read-only; the last test builds its own one-roll
// sets. Chances are compared within 0.03, while ranges, whole indices and write counts are checked
// exactly.
struct Rolls
{
    std::map<juce::String, std::vector<float>> values;
    int count = 0;

    explicit Rolls(int n, juce::int64 seed = 1234)
    {
        juce::Random random(seed);
        // The loop counts in the member, so count ends equal to n and later serves as the number
        // of rolls made.
        for (count = 0; count < n; ++count)
            qzsg::rollDice(random, [this](const juce::String& id, float v) { values[id].push_back(v); });
    }

    double share(const char* id, const std::function<bool(float)>& test) const
    {
        // at() throws for an id that no roll wrote, and a list exists only once a value was
        // pushed, so the division below never meets a size of zero.
        const auto& v = values.at(id);
        int hits = 0;
        for (float x : v)
            hits += test(x) ? 1 : 0;
        return (double) hits / (double) v.size();
    }
};

const Rolls& rolls()
{
    static const Rolls r(6000);
    return r;
}
} // namespace

TEST(DiceRoll, FixedValuesAppearAtTheirChances)
{
    struct Case { const char* id; float value; double share; };
    const Case cases[] = {
        { "cutoff", 20000.0f, 0.3 }, { "hpCut", 20.0f, 0.6 },  { "aEnd", 1.0f, 0.7 },  { "bEnd", 1.0f, 0.7 },
        { "slN", 8.0f, 0.5 },        { "slN", 4.0f, 0.25 },    { "slN", 16.0f, 0.25 }, { "aMode", 0.0f, 0.45 },
        { "bMode", 4.0f, 0.1 },      { "aDir", 0.0f, 0.8 },    { "gPitch", 12.0f, 0.5 }, { "grain", 0.0f, 0.6 },
        { "revOn", 1.0f, 0.7 },      { "distOn", 1.0f, 0.25 }, { "tremOn", 1.0f, 0.2 }, { "aVari", 0.0f, 0.75 },
    };
    // Over 6000 independent rolls a share strays by a standard deviation of at most sqrt(0.25 /
    // 6000), about 0.0065, so 0.03 leaves more than four of them.
    for (const auto& c : cases)
        EXPECT_NEAR(rolls().share(c.id, [&](float x) { return x == c.value; }), c.share, 0.03) << c.id << " " << c.value;
}

TEST(DiceRoll, SourceBIsWrittenHalfTheTimeAndNeverToTheOwnSamples)
{
    const auto& srcB = rolls().values.at("srcB");
    // A roll that skips srcB leaves no entry, so the chance shows in the length of the list and
    // not in its values.
    EXPECT_NEAR((double) srcB.size() / rolls().count, 0.5, 0.03);
    for (float v : srcB)
        ASSERT_TRUE(v >= 0.0f && v <= 16.0f && v == std::floor(v)) << v;
    EXPECT_EQ(rolls().values.count("srcA"), 0u);
}

TEST(DiceRoll, AttackSkipsTheGapBetweenItsTwoBands)
{
    EXPECT_NEAR(rolls().share("aA", [](float x) { return x < 0.02f; }), 0.6, 0.03);
    EXPECT_EQ(rolls().share("aA", [](float x) { return x >= 0.02f && x < 0.05f; }), 0.0);
    EXPECT_EQ(rolls().share("aA", [](float x) { return x < 0.001f || x >= 1.5f; }), 0.0);
}

TEST(DiceRoll, ChoiceAndDivisionRulesGiveWholeIndices)
{
    const char* stepped[] = { "morphDiv", "aMode", "aLoop", "bDir", "aVari", "slDiv", "slOrder", "rtPat",
                              "rtDiv", "fSlope", "fModel", "l1Div", "distMode", "tremDiv", "dlyDiv", "lofiOn" };
    for (const char* id : stepped)
        for (float v : rolls().values.at(id))
            ASSERT_EQ(v, std::floor(v)) << id;
    EXPECT_NEAR(rolls().share("slOrder", [](float x) { return x == 2.0f; }), 1.0 / 3.0, 0.03);
}

TEST(DiceRoll, EveryRuleButSourceBWritesOncePerRoll)
{
    int rules = 0;
    for (const auto& [id, v] : rolls().values)
        if (id != "srcB")
        {
            EXPECT_EQ((int) v.size(), rolls().count) << id;
            ++rules;
        }
    EXPECT_EQ(rules, 86); // with "srcB", the 87 rules of one roll
}

TEST(DiceRoll, TwoRollsFromDifferentSeedsDiffer)
{
    const Rolls a(1, 1), b(1, 2);
    EXPECT_NE(a.values.at("morph"), b.values.at("morph"));
}
