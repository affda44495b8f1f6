/*
 * Draws a random sound as a fixed sequence of rules and hands each value to the caller's setter as
 * soon as it is drawn. One Roller carries the generator and the setter through the groups of
 * rules, and nothing is collected or returned. The order is part of the result: with an equally
 * seeded generator, a rule added, removed or moved changes what the rules after it draw.
 */
#include "sorvel/Dice.h"

#include <initializer_list>

namespace qzsg
{
namespace
{
// Each rule draws its decision first and then only the values of the branch it takes.
class Roller
{
public:
    Roller(juce::Random& r, const PlainSetter& s) : random(r), set(s) {}

    // nextFloat stays below 1, so a draw of 0.5 turns 30..200 into 115 and the result runs from lo
    // up towards hi.
    float uniform(float lo, float hi) { return lo + random.nextFloat() * (hi - lo); }
    float pick(std::initializer_list<float> choices)
    {
        // An entry listed twice is twice as likely: { 4, 8, 8, 16 } gives 8 in half of the rolls.
        // The list must not be empty.
        return *(choices.begin() + random.nextInt((int) choices.size()));
    }
    float integer(int n) { return (float) random.nextInt(n); }
    bool chance(float p) { return random.nextFloat() < p; }

    void put(const juce::String& id, float v) { set(id, v); }
    void range(const char* id, float lo, float hi) { put(id, uniform(lo, hi)); }
    void switchOn(const char* id, float p) { put(id, chance(p) ? 1.0f : 0.0f); }
    // Takes one draw for the fixed value and two for the range, so the outcome here shifts the
    // draws of later rules.
    void fixedOr(const juce::String& id, float p, float fixed, float lo, float hi)
    {
        put(id, chance(p) ? fixed : uniform(lo, hi));
    }

    // Both are references, so the generator and the setter must outlive the Roller.
    juce::Random& random;
    const PlainSetter& set;
};

void rollMorph(Roller& r)
{
    // The other half of the rolls never calls the setter, so srcB keeps the value it had.
    if (r.chance(0.5f))
        r.put("srcB", r.integer(17)); // never the last entry, the slot's own samples
    r.range("morph", 0.05f, 0.75f);
    r.range("morphRnd", 0.0f, 0.6f);
    r.put("morphDiv", r.pick({ 7, 10, 12, 14, 15 }));
    r.range("morphGlide", 0.3f, 1.0f);
    r.range("wave", 0.0f, 1.0f);
    r.range("waveRnd", 0.0f, 0.5f);
}

float rollMode(Roller& r)
{
    const float t = r.random.nextFloat();
    if (t < 0.45f) return 0.0f;
    if (t < 0.6f) return 1.0f;
    if (t < 0.78f) return 2.0f;
    if (t < 0.9f) return 3.0f;
    return 4.0f;
}

void rollSlot(Roller& r, const juce::String& prefix)
{
    r.put(prefix + "Mode", rollMode(r));
    r.put(prefix + "Loop", r.chance(0.6f) ? 0.0f : r.pick({ 1, 2, 3 }));
    r.put(prefix + "Dir", r.chance(0.8f) ? 0.0f : r.pick({ 1, 2 }));
    r.put(prefix + "Vari", r.chance(0.75f) ? 0.0f : r.pick({ -12, -5, 7, 12 }));
    r.fixedOr(prefix + "Wow", 0.5f, 0.0f, 0.05f, 0.5f);
    // Start rolls no higher than 0.4 and End no lower than 0.5, so End stays above Start in every
    // roll.
    r.fixedOr(prefix + "Start", 0.7f, 0.0f, 0.0f, 0.4f);
    r.fixedOr(prefix + "End", 0.7f, 1.0f, 0.5f, 1.0f);
    r.fixedOr(prefix + "Fin", 0.6f, 0.0f, 0.0f, 0.5f);
}

void rollReading(Roller& r)
{
    r.range("stSpeed", 0.0f, 1.2f);
    r.range("stSize", 30.0f, 200.0f);
    r.put("slN", r.pick({ 4, 8, 8, 16 }));
    r.put("slDiv", r.pick({ 4, 7, 10 }));
    r.put("slOrder", r.integer(3));
    r.range("slRev", 0.0f, 0.5f);
    r.put("rtPat", r.integer(8));
    r.put("rtDiv", r.pick({ 3, 4, 6, 7 }));
    r.range("rtGate", 0.2f, 0.9f);
    r.fixedOr("grain", 0.6f, 0.0f, 0.2f, 0.9f);
    r.range("gSize", 40.0f, 300.0f);
    r.range("gDens", 8.0f, 60.0f);
    r.range("gSpray", 0.0f, 0.6f);
    r.range("gSpeed", 0.0f, 1.2f);
    r.put("gPitch", r.chance(0.5f) ? 0.0f : 12.0f);
    r.range("gRev", 0.0f, 0.6f);
}

void rollEnvelopesAndFilters(Roller& r)
{
    // The attack always makes both draws: the decision, then the value of either band.
    const float t = r.random.nextFloat();
    const float v = r.random.nextFloat();
    // With v at 0.5, a t of 0.3 gives 0.0105 and a t of 0.8 gives 0.775.
    r.put("aA", t < 0.6f ? 0.001f + v * (0.02f - 0.001f) : 0.05f + v * (1.5f - 0.05f));
    r.range("aD", 0.3f, 8.0f);
    r.range("aS", 0.3f, 1.0f);
    r.range("aR", 0.3f, 4.0f);
    r.fixedOr("cutoff", 0.3f, 20000.0f, 500.0f, 12000.0f);
    r.range("reso", 0.0f, 0.5f);
    r.range("fEnv", -0.2f, 0.5f);
    r.fixedOr("hpCut", 0.6f, 20.0f, 40.0f, 400.0f);
    r.put("fSlope", r.integer(2));
    r.put("fModel", r.integer(2));
    r.range("fA", 0.001f, 1.0f);
    r.range("fD", 0.2f, 4.0f);
    r.range("fS", 0.2f, 0.8f);
    r.range("bCut", 400.0f, 8000.0f);
    r.range("felt", 0.0f, 0.8f);
    r.fixedOr("l1Cut", 0.5f, 0.0f, -0.4f, 0.4f);
    r.fixedOr("l1Morph", 0.5f, 0.0f, -0.5f, 0.5f);
    r.put("l1Div", r.pick({ 10, 12, 14, 15, 16 }));
}

void rollEffects(Roller& r)
{
    // A switch that rolls off does not skip the values after it: they are still drawn and set, so
    // an effect turned on later by hand has rolled settings.
    r.switchOn("distOn", 0.25f);
    r.put("distMode", r.integer(5));
    r.range("distDrive", 0.1f, 0.6f);
    r.range("distMix", 0.3f, 1.0f);
    r.switchOn("tremOn", 0.2f);
    r.put("tremDiv", r.pick({ 4, 6, 7, 10 }));
    r.range("tremDepth", 0.2f, 0.8f);
    r.range("tremStereo", 0.0f, 1.0f);
    r.switchOn("chorOn", 0.35f);
    r.range("chorMix", 0.2f, 0.7f);
    r.switchOn("echoOn", 0.35f);
    r.switchOn("echoSync", 0.5f);
    r.range("echoTime", 120.0f, 900.0f);
    r.range("echoFb", 0.2f, 0.7f);
    r.range("echoMix", 0.15f, 0.4f);
    r.switchOn("dlyOn", 0.45f);
    r.put("dlyDiv", r.pick({ 6, 7, 8, 10, 11 }));
    r.range("dlyFb", 0.2f, 0.6f);
    r.range("dlyMix", 0.1f, 0.35f);
    r.switchOn("revOn", 0.7f);
    r.range("revMix", 0.15f, 0.45f);
    r.range("revSize", 0.4f, 0.95f);
    r.switchOn("abOn", 0.3f);
    r.range("abMix", 0.15f, 0.5f);
    r.range("abDecay", 0.4f, 0.95f);
    r.fixedOr("abShim", 0.5f, 0.0f, 0.1f, 0.6f);
    r.switchOn("lofiOn", 0.4f);
    r.range("wow", 0.0f, 0.4f);
    r.range("hiss", 0.0f, 0.25f);
    r.range("warm", 0.2f, 0.7f);
}
} // namespace

void rollDice(juce::Random& random, const PlainSetter& set)
{
    Roller r(random, set);
    rollMorph(r);
    rollSlot(r, "a");
    rollSlot(r, "b");
    rollReading(r);
    rollEnvelopesAndFilters(r);
    rollEffects(r);
}
} // namespace qzsg
