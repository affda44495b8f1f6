// Reading the parameter tree into the engine settings: every field from its own parameter
// with the rounding and switch rules, the special mappings, and no allocation.
#include "ParamTreeFixture.h"

#include "sorvel/ReadParams.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

namespace
{
enum class Read
{
    value,
    rounded,
    switched,
};

struct FieldRow
{
    std::string id;
    Read read;
    std::function<double(const sg::Params&)> get;
};

#define FLOAT(f) FieldRow { #f, Read::value, [](const sg::Params& p) { return (double) p.f; } }
#define ROUNDED(f) FieldRow { #f, Read::rounded, [](const sg::Params& p) { return (double) p.f; } }
#define SWITCH(f) FieldRow { #f, Read::switched, [](const sg::Params& p) { return p.f ? 1.0 : 0.0; } }

// Every settings field that is its parameter read plainly, named by its identifier.
const std::vector<FieldRow> plainFields {
    FLOAT(pianoLvl),
    ROUNDED(srcA),
    FLOAT(felt),
    FLOAT(wave),
    FLOAT(waveRnd),
    FLOAT(morph),
    FLOAT(morphRnd),
    ROUNDED(morphDiv),
    FLOAT(morphGlide),
    SWITCH(tuned),
    ROUNDED(variation),
    FLOAT(bLevel),
    ROUNDED(octB),
    FLOAT(bCut),
    FLOAT(bReso),
    FLOAT(bKey),
    FLOAT(bEnv),
    FLOAT(bVel),
    FLOAT(grain),
    FLOAT(gSize),
    FLOAT(gDens),
    SWITCH(gSync),
    ROUNDED(gDiv),
    FLOAT(gSpray),
    FLOAT(gSpeed),
    FLOAT(gPitch),
    SWITCH(gQuant),
    FLOAT(gRev),
    FLOAT(gSpread),
    FLOAT(stSpeed),
    FLOAT(stSize),
    ROUNDED(slN),
    ROUNDED(slDiv),
    SWITCH(slAuto),
    ROUNDED(slOrder),
    FLOAT(slRev),
    ROUNDED(rtDiv),
    ROUNDED(rtPat),
    FLOAT(rtGate),
    FLOAT(rtProb),
    SWITCH(genOn),
    ROUNDED(genDiv),
    FLOAT(genProb),
    ROUNDED(genReps),
    SWITCH(genHeld),
    FLOAT(genDecay),
    FLOAT(genVelRnd),
    SWITCH(iUni),
    SWITCH(i3m),
    SWITCH(i3M),
    SWITCH(i4),
    SWITCH(i5),
    SWITCH(i8),
    SWITCH(i5d),
    SWITCH(i8d),
    SWITCH(i15),
    SWITCH(genWalk),
    ROUNDED(genRange),
    FLOAT(genRev),
    ROUNDED(genRevDiv),
    FLOAT(genGrain),
    FLOAT(genPan),
    FLOAT(genSwing),
    FLOAT(genGate),
    FLOAT(genFx),
    FLOAT(genHuman),
    ROUNDED(genMode),
    ROUNDED(seqPat),
    ROUNDED(scale),
    ROUNDED(key),
    FLOAT(seqMut),
    SWITCH(seqEvolve),
    SWITCH(seqChord),
    FLOAT(noteRnd),
    FLOAT(octRnd),
    FLOAT(restRnd),
    FLOAT(ratchet),
    FLOAT(gateRnd),
    FLOAT(accent),
    FLOAT(revLvl),
    ROUNDED(revOct),
    FLOAT(revTone),
    FLOAT(revCurve),
    FLOAT(revDry),
    ROUNDED(revLand),
    SWITCH(dry),
    FLOAT(genJump),
    FLOAT(aA),
    FLOAT(aD),
    FLOAT(aS),
    FLOAT(aR),
    FLOAT(velAmp),
    ROUNDED(fType),
    FLOAT(cutoff),
    FLOAT(reso),
    FLOAT(fEnv),
    FLOAT(fKey),
    FLOAT(fVel),
    SWITCH(fOn),
    ROUNDED(fSlope),
    ROUNDED(fModel),
    FLOAT(hpCut),
    FLOAT(hpReso),
    FLOAT(fA),
    FLOAT(fD),
    FLOAT(fS),
    FLOAT(fR),
    SWITCH(pgOn),
    FLOAT(pgTime),
    SWITCH(pgHold),
    ROUNDED(l1Div),
    ROUNDED(l1Shape),
    FLOAT(l1Cut),
    FLOAT(l1Morph),
    FLOAT(l1Pitch),
    ROUNDED(l2Div),
    ROUNDED(l2Shape),
    FLOAT(l2Grain),
    FLOAT(l2Pan),
    SWITCH(arpOn),
    ROUNDED(arpMode),
    ROUNDED(arpDiv),
    ROUNDED(arpOct),
    FLOAT(arpGate),
    FLOAT(arpSwing),
    SWITCH(arpLatch),
    SWITCH(arpSeed),
    SWITCH(cellOn),
    ROUNDED(cellDiv),
    ROUNDED(cellRule),
    ROUNDED(cellEvery),
    ROUNDED(cellLen),
    FLOAT(cellGate),
    FLOAT(cellVel),
    SWITCH(cellFree),
    ROUNDED(poly),
};

#define SLOT_ROW(id, read, slot, f, conv) FieldRow { id, read, [](const sg::Params& p) { return conv(p.slot.f); } }
#define SLOT_FIELD(f, read, conv) SLOT_ROW("a" #f, read, slotA, f, conv), SLOT_ROW("b" #f, read, slotB, f, conv)
#define SLOT_FLOAT(f) SLOT_FIELD(f, Read::value, (double))
#define SLOT_ROUNDED(f) SLOT_FIELD(f, Read::rounded, (double))
#define SLOT_SWITCH(f) SLOT_FIELD(f, Read::switched, [](bool b) { return b ? 1.0 : 0.0; })

double asNumber(bool b)
{
    return b ? 1.0 : 0.0;
}

const std::vector<FieldRow> slotFields {
    SLOT_SWITCH(On),
    SLOT_ROUNDED(Mode),
    SLOT_FLOAT(Start),
    SLOT_FLOAT(End),
    SLOT_FLOAT(Fin),
    SLOT_FLOAT(Fout),
    SLOT_ROUNDED(Loop),
    SLOT_FLOAT(Vari),
    SLOT_ROUNDED(Dir),
    SLOT_FLOAT(Wow),
    SLOT_ROW("aKey", Read::switched, slotA, Key, asNumber),
    SLOT_ROW("bKeytrack", Read::switched, slotB, Key, asNumber),
    SLOT_ROUNDED(Spread),
    SLOT_SWITCH(Norm),
    SLOT_SWITCH(Single),
};

// The fields whose reading is not the plain rule.
const std::vector<FieldRow> specialFields {
    { "srcB", Read::rounded, [](const sg::Params& p) { return (double) p.srcB; } },
    { "bSlope", Read::rounded, [](const sg::Params& p) { return asNumber(p.bSlope); } },
    { "cellOct", Read::rounded, [](const sg::Params& p) { return (double) p.cellOct; } },
};

std::vector<FieldRow> allFields()
{
    auto rows = plainFields;
    rows.insert(rows.end(), slotFields.begin(), slotFields.end());
    rows.insert(rows.end(), specialFields.begin(), specialFields.end());
    return rows;
}

double expectedReading(Read read, float plain)
{
    switch (read)
    {
        case Read::value:    return plain;
        case Read::rounded:  return std::round(plain);
        case Read::switched: return plain > 0.5f ? 1.0 : 0.0;
    }
    return 0.0;
}

// A plain value away from the default: a third of the way for a continuous range, the
// next step for a stepped one.
float movedValue(juce::RangedAudioParameter& p)
{
    const float def = p.getDefaultValue();
    if (p.getNumSteps() < 1000)
    {
        const float step = 1.0f / (float) (p.getNumSteps() - 1);
        return p.convertFrom0to1(def + step <= 1.0f ? def + step : def - step);
    }
    return p.convertFrom0to1(def < 0.5f ? def + 0.34f : def - 0.34f);
}
} // namespace

TEST(ReadParams, EveryFieldFollowsItsOwnParameterAlone)
{
    qztest::ParamTree t;
    const qzsg::ParamReader reader(t.tree);
    const auto rows = allFields();

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        auto& p = t.param(row.id);
        const auto before = qzsg::readParams(reader);
        const float plain = movedValue(p);
        t.set(row.id, plain);
        const auto after = qzsg::readParams(reader);

        const bool special = std::any_of(specialFields.begin(), specialFields.end(),
                                         [&](const FieldRow& s) { return s.id == row.id; });
        if (! special)
        {
            EXPECT_EQ(row.get(after), expectedReading(row.read, plain));
        }
        EXPECT_NE(row.get(after), row.get(before));
        for (const auto& other : rows)
        {
            if (other.id != row.id)
            {
                EXPECT_EQ(other.get(after), other.get(before)) << "also moved: " << other.id;
            }
        }

        p.setValueNotifyingHost(p.getDefaultValue());
    }
}

// Read through the resolved cells, the settings equal what a look-up by identifier gives,
// and the fields that are not parameters keep their defaults.
TEST(ReadParams, MatchesReadingByIdentifier)
{
    qztest::ParamTree t;
    const qzsg::ParamReader reader(t.tree);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto* p : t.processor.getParameters())
        p->setValueNotifyingHost(unit(rng));

    const auto p = qzsg::readParams(reader);
    for (const auto& row : plainFields)
        EXPECT_EQ(row.get(p), expectedReading(row.read, t.tree.getRawParameterValue(row.id)->load())) << row.id;
    for (const auto& row : slotFields)
        EXPECT_EQ(row.get(p), expectedReading(row.read, t.tree.getRawParameterValue(row.id)->load())) << row.id;

    const sg::Params defaults;
    EXPECT_EQ(p.bendRange, defaults.bendRange);
    EXPECT_EQ(p.slotA.selected, defaults.slotA.selected);
    EXPECT_EQ(p.slotB.selected, defaults.slotB.selected);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p.intervalWeights[i], defaults.intervalWeights[i]);
}

TEST(ReadParams, SpecialMappings)
{
    struct Case
    {
        const char* id;
        float plain;
        const char* field;
        int expected;
    };
    const Case cases[] = {
        { "srcB", 0, "srcB", -1 },             // "Nessuna (solo pianoforte)": slot B is off
        { "srcB", 1, "srcB", 0 },              // the Moog wave maps
        { "srcB", 2, "srcB", 1 },              // the Moog Sub map
        { "srcB", 3, "srcB", 2 },              // the first E7 patch
        { "srcB", 16, "srcB", 15 },            // the last E7 patch
        { "srcB", 17, "srcB", 1000 },          // slot B's own map
        { "cellOct", 0, "cellOct", 1 },        // "1 ottava"
        { "cellOct", 1, "cellOct", 2 },        // "2 ottave"
        { "bSlope", 0, "bSlope", 0 },          // "12 dB"
        { "bSlope", 1, "bSlope", 1 },          // "24 dB"
        { "bKeytrack", 0, "slotB.Key", 0 },
        { "bKeytrack", 0, "bKey", 50 },        // the synth filter's key track stays at 50%
        { "bKey", 0.9f, "slotB.Key", 1 },
        { "bKey", 0.9f, "bKey", 90 },
    };
    const std::map<std::string, std::function<int(const sg::Params&)>> fields {
        { "srcB", [](const sg::Params& p) { return p.srcB; } },
        { "cellOct", [](const sg::Params& p) { return p.cellOct; } },
        { "bSlope", [](const sg::Params& p) { return (int) p.bSlope; } },
        { "slotB.Key", [](const sg::Params& p) { return (int) p.slotB.Key; } },
        { "bKey", [](const sg::Params& p) { return (int) std::lround(p.bKey * 100.0f); } },
    };
    for (const auto& c : cases)
    {
        qztest::ParamTree t;
        const qzsg::ParamReader reader(t.tree);
        t.set(c.id, c.plain);
        EXPECT_EQ(fields.at(c.field)(qzsg::readParams(reader)), c.expected) << c.id << " = " << c.plain;
    }
}

TEST(ReadParams, RoundingAndSwitchRules)
{
    struct Case
    {
        float v;
        int rounded;
        bool on;
    };
    const Case cases[] = {
        { 0.5f, 1, false },   { 0.50001f, 1, true }, { 0.49999f, 0, false }, { 2.5f, 3, true },
        { -2.5f, -3, false }, { -0.5f, -1, false },  { 16.4f, 16, true },    { 1.0f, 1, true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(qzsg::roundedValue(c.v), c.rounded) << c.v;
        EXPECT_EQ(qzsg::switchedOn(c.v), c.on) << c.v;
    }
}

TEST(ReadParams, ReadingAllocatesNothing)
{
    qztest::ParamTree t;
    const qzsg::ParamReader reader(t.tree);
    t.set("srcB", 17);
    float sink = 0.0f;
    {
        qztest::AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
            sink += (float) qzsg::readParams(reader).srcB;
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_EQ(sink, 100000.0f);
}

TEST(ParamValue, UnknownIdentifierReadsZero)
{
    qztest::ParamTree t;
    EXPECT_TRUE(qzsg::ParamValue::resolve(t.tree, "revMix").isResolved());
    const qzsg::ParamValue missing;
    EXPECT_FALSE(missing.isResolved());
    EXPECT_EQ(missing.get(), 0.0f);
}

// A value that is not a number (a host's automation) reads as the last finite value the handle
// saw, or the parameter's default before it saw any; a finite value reads again at once. The
// handle reads the parameter's own value, so a write that told no listener is read at once too.
TEST(ParamValue, ValuesThatAreNotNumbersReadAsTheLastFiniteOne)
{
    qztest::ParamTree t;
    auto* p = t.tree.getParameter("cutoff");
    const float fallback = p->convertFrom0to1(p->getDefaultValue());
    const auto write = [p](float plain) { p->setValue(p->convertTo0to1(plain)); };
    const auto notANumber = [p] { p->setValue(std::numeric_limits<float>::quiet_NaN()); };

    const auto fresh = qzsg::ParamValue::resolve(t.tree, "cutoff");
    notANumber();
    EXPECT_EQ(fresh.get(), fallback);

    write(1234.0f);
    const float written = p->convertFrom0to1(p->getValue());
    const auto seen = qzsg::ParamValue::resolve(t.tree, "cutoff");
    EXPECT_NEAR(seen.get(), 1234.0f, 0.01f);
    notANumber();
    EXPECT_NEAR(seen.get(), written, 0.01f);
    const auto copy = seen;
    EXPECT_NEAR(copy.get(), written, 0.01f);
    write(900.0f);
    EXPECT_NEAR(seen.get(), 900.0f, 0.01f);
    EXPECT_NE(t.tree.getRawParameterValue("cutoff")->load(), seen.get()); // the tree's copy was not told
}
