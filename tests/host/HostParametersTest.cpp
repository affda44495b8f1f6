// The host's own parameters as a user and a plug-in shell see them: order, identifiers, names,
// kinds, ranges, defaults and value texts, typed from the parameter tables.
#include "host/QZDornaProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// One host serves the whole suite, so its tests should only read it: a changed value would show up
// in the test that reads the current texts.
class HostParameters : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { host = new QZDornaProcessor(); }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }

    // Throws with the identifier in the message, so a mistyped name fails its test clearly instead
    // of dereferencing null.
    static juce::RangedAudioParameter& param(const juce::String& id)
    {
        auto* p = host->apvts.getParameter(id);
        if (p == nullptr)
            throw std::runtime_error(("no parameter " + id).toStdString());
        return *p;
    }

    // The value makes a round trip through the normalised range before it is printed, as it does
    // when a shell asks for a text. That trip can snap it or move it slightly, which matters next
    // to a rounding or unit boundary.
    static juce::String textAt(const juce::String& id, float plain)
    {
        auto& p = param(id);
        return p.getText(p.convertTo0to1(plain), 1024);
    }

    static QZDornaProcessor* host;
};

QZDornaProcessor* HostParameters::host = nullptr;

// Positions count from 1, so position 1 reads index 0. A parameter without an identifier, or a
// position outside the list, gives an empty string.
juce::String idAt(const QZDornaProcessor& h, int position)
{
    auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*>(h.getParameters()[position - 1]);
    return p != nullptr ? p->getParameterID() : juce::String();
}
} // namespace

TEST_F(HostParameters, OwnParametersComeFirstInRegistrationOrderWithDistinctIdentifiers)
{
    // The total is two lanes of 17, the master gain, three equalisers of 5 + 8 x 9 = 77 and eight
    // macros: 34 + 1 + 231 + 8 = 274.
    EXPECT_EQ(host->ownParamCount, 274);
    EXPECT_EQ((int) qzd::hostParameterTable().size(), 274);

    // The first and last entries of the blocks pin the order. The equalisers start 77 apart, at
    // 36, 113 and 190, so a parameter added or removed inside one shifts the positions after it.
    const std::pair<int, const char*> positions[] = {
        { 1, "aOn" },      { 2, "aGain" },     { 17, "aCapTail" }, { 18, "bOn" },       { 34, "bCapTail" },
        { 35, "mGain" },   { 36, "aeqOn" },    { 40, "aeqRel" },   { 41, "aeq1On" },    { 49, "aeq1Range" },
        { 112, "aeq8Range" }, { 113, "beqOn" }, { 190, "meqOn" },  { 266, "meq8Range" }, { 267, "macro1" },
        { 274, "macro8" },
    };
    for (const auto& [pos, id] : positions)
        EXPECT_EQ(idAt(*host, pos), id) << "position " << pos;

    // A set drops repeats, so two parameters sharing an identifier would leave fewer than 274
    // entries.
    std::set<juce::String> ids;
    for (int i = 0; i < host->ownParamCount; ++i)
        ids.insert(idAt(*host, i + 1));
    EXPECT_EQ((int) ids.size(), 274);

    // Every own parameter keeps the framework's plain attributes.
    for (int i = 0; i < host->ownParamCount; ++i)
    {
        auto* p = host->getParameters()[i];
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
        EXPECT_FALSE(p->isOrientationInverted());
        EXPECT_TRUE(p->getLabel().isEmpty());
        EXPECT_EQ(p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST_F(HostParameters, RowsCarryTheirNameKindRangeAndDefault)
{
    enum Kind { B, F, I, C };
    struct Row
    {
        const char* id;
        const char* name;
        Kind kind;
        float start, end, def;
        // This also pins the curve of a range, which its ends and plain default cannot show. A
        // linear volume range would put 0 dB at 60/72 = 0.833, but 0.6696 is expected; the
        // threshold is linear, with 36/60 = 0.6.
        float defaultNormalised; // < 0: not checked
    };
    const Row rows[] = {
        { "aOn", "A acceso", B, 0, 1, 1, 1.0f },
        { "aGain", "A volume", F, -60, 12, 0, 0.6696f },
        { "aPan", "A pan", F, -100, 100, 0, 0.5f },
        { "aMute", "A mute", B, 0, 1, 0, 0.0f },
        { "aSolo", "A solo", B, 0, 1, 0, 0.0f },
        { "aPhase", "A fase invertita", B, 0, 1, 0, 0.0f },
        { "aOct", "A ottava", I, -3, 3, 0, 0.5f },
        { "aSemi", "A semitoni", I, -12, 12, 0, 0.5f },
        { "aLo", "A nota piu' bassa", I, 0, 127, 0, 0.0f },
        { "aHi", "A nota piu' alta", I, 0, 127, 127, 1.0f },
        { "aLive", "A dal vivo", B, 0, 1, 0, 0.0f },
        { "aCapLo", "A cattura da", I, 0, 127, 24, -1 },
        { "aCapHi", "A cattura fino a", I, 0, 127, 96, -1 },
        { "aCapStep", "A cattura ogni (semitoni)", C, 0, 5, 2, 0.4f },
        { "aCapVel", "A cattura dinamiche", C, 0, 2, 0, 0.0f },
        { "aCapHold", "A cattura: nota tenuta", F, 0.3f, 12, 3, 0.4804f },
        { "aCapTail", "A cattura: coda", F, 0.1f, 8, 2, 0.4904f },
        { "bOn", "B acceso", B, 0, 1, 1, 1.0f },
        { "bCapTail", "B cattura: coda", F, 0.1f, 8, 2, 0.4904f },
        { "mGain", "Volume generale", F, -60, 12, 0, 0.6696f },
        { "aeqOn", "EQ A acceso", B, 0, 1, 1, 1.0f },
        { "aeqShape", "EQ A carattere", C, 0, 1, 0, 0.0f },
        { "aeqOut", "EQ A uscita", F, -24, 12, 0, 24.0f / 36.0f },
        { "aeqAtt", "EQ A attacco dinamica", F, 0.5f, 200, 10, 0.5f },
        { "aeqRel", "EQ A rilascio dinamica", F, 10, 2000, 150, -1 },
        { "aeq1On", "EQ A 1 acceso", B, 0, 1, 0, 0.0f },
        { "aeq1Type", "EQ A 1 tipo", C, 0, 4, 3, 0.75f },
        { "aeq1Freq", "EQ A 1 frequenza", F, 20, 20000, 40, -1 },
        { "aeq1Gain", "EQ A 1 guadagno", F, -24, 24, 0, 0.5f },
        { "aeq1Q", "EQ A 1 Q", F, 0.1f, 12, 0.71f, -1 },
        { "aeq1Slope", "EQ A 1 pendenza", C, 0, 2, 1, 0.5f },
        { "aeq1Dyn", "EQ A 1 dinamica", B, 0, 1, 0, 0.0f },
        { "aeq1Thr", "EQ A 1 soglia", F, -60, 0, -24, 0.6f },
        { "aeq1Range", "EQ A 1 escursione", F, -24, 24, -6, 0.375f },
        { "aeq2Type", "EQ A 2 tipo", C, 0, 4, 1, -1 },
        { "aeq3Freq", "EQ A 3 frequenza", F, 20, 20000, 300, 0.392f },
        { "aeq7Type", "EQ A 7 tipo", C, 0, 4, 2, -1 },
        { "aeq8Type", "EQ A 8 tipo", C, 0, 4, 4, 1.0f },
        { "aeq8Freq", "EQ A 8 frequenza", F, 20, 20000, 16000, -1 },
        { "beq3Q", "EQ B 3 Q", F, 0.1f, 12, 1, -1 },
        { "meqOut", "EQ master uscita", F, -24, 12, 0, -1 },
        { "meq8Range", "EQ master 8 escursione", F, -24, 24, -6, -1 },
        { "macro1", "Macro 1", F, 0, 1, 0, 0.0f },
        { "macro8", "Macro 8", F, 0, 1, 0, 0.0f },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.id);
        auto& p = param(r.id);
        EXPECT_EQ(p.getName(100), r.name);
        EXPECT_EQ(p.getVersionHint(), 1);
        // The kind is told by the parameter's concrete JUCE class, because ranges alone do not
        // separate them: a switch and the macros both run from 0 to 1.
        const bool kindMatches = r.kind == B   ? dynamic_cast<juce::AudioParameterBool*>(&p) != nullptr
                                 : r.kind == F ? dynamic_cast<juce::AudioParameterFloat*>(&p) != nullptr
                                 : r.kind == I ? dynamic_cast<juce::AudioParameterInt*>(&p) != nullptr
                                               : dynamic_cast<juce::AudioParameterChoice*>(&p) != nullptr;
        EXPECT_TRUE(kindMatches);
        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, r.start);
        EXPECT_FLOAT_EQ(range.end, r.end);
        // The tolerance grows with the span, because the default is stored normalised and loses
        // precision on the way back: about 0.007 dB for the volume but 2 Hz for a frequency.
        EXPECT_NEAR(p.convertFrom0to1(p.getDefaultValue()), r.def, 1e-4f * std::abs(r.end - r.start));
        if (r.defaultNormalised >= 0.0f)
        {
            EXPECT_NEAR(p.getDefaultValue(), r.defaultNormalised, 5e-4f);
        }
    }
}

TEST_F(HostParameters, ValueTextsFollowTheirRules)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Several rows sit on either side of a rule's edge. Volume reads "-inf" up to -59.9 dB and a
    // number from -59.8. Pan rounds to whole steps, so 0.5 is still "C" and 0.6 is "R1". Note
    // names count octaves from -1: key 61 is 5 x 12 + 1, hence "DO#4".
    const Case cases[] = {
        { "aGain", -60.0f, "-inf" },      { "aGain", -59.9f, "-inf" },      { "aGain", -59.8f, "-59.8 dB" },
        { "aGain", 12.0f, "12.0 dB" },    { "aGain", 0.0f, "0.0 dB" },      { "mGain", -12.0f, "-12.0 dB" },
        { "aPan", -0.4f, "C" },           { "aPan", 0.6f, "R1" },           { "aPan", -100.0f, "L100" },
        { "bPan", -30.0f, "L30" },        { "bPan", 100.0f, "R100" },       { "aPan", 0.5f, "C" },
        { "aLo", 0.0f, "DO-1" },          { "aLo", 11.0f, "SI-1" },         { "aLo", 12.0f, "DO0" },
        { "aCapLo", 24.0f, "DO1" },       { "aHi", 61.0f, "DO#4" },         { "aCapHi", 96.0f, "DO7" },
        { "bHi", 127.0f, "SOL9" },        { "aOct", 3.0f, "+3" },           { "aOct", -3.0f, "-3" },
        { "aOct", 0.0f, "0" },            { "bSemi", -12.0f, "-12" },       { "aSemi", 7.0f, "+7" },
        { "aCapHold", 3.0f, "3.0 s" },    { "aCapHold", 0.3f, "0.3 s" },    { "bCapTail", 2.0f, "2.0 s" },
        { "macro1", 0.0f, "0 %" },        { "macro4", 0.5f, "50 %" },       { "macro8", 1.0f, "100 %" },
        { "aeqOut", 0.0f, "0.0 dB" },     { "meqOut", -24.0f, "-24.0 dB" },
        { "aeqAtt", 0.5f, "0.5 ms" },     { "aeqAtt", 9.96f, "10.0 ms" },   { "aeqAtt", 10.0f, "10 ms" },
        { "beqAtt", 12.5f, "12.5 ms" },   { "aeqAtt", 200.0f, "200 ms" },   { "aeqRel", 150.0f, "150 ms" },
        { "aeq1Freq", 40.0f, "40 Hz" },   { "aeq2Freq", 632.46f, "632 Hz" }, { "aeq3Freq", 999.6f, "1000 Hz" },
        { "aeq5Freq", 2500.0f, "2.50 kHz" }, { "meq8Freq", 16000.0f, "16.0 kHz" }, { "aeq1Freq", 20000.0f, "20.0 kHz" },
        // the round trip reads these back a few ulps below the unit boundary they sit on
        { "aeq7Freq", 10000.0f, "10.0 kHz" }, { "beq7Freq", 1000.0f, "1.00 kHz" }, { "meq3Freq", 100.0f, "100 Hz" },
        { "aeq1Gain", 0.0f, "0.0 dB" },   { "aeq1Gain", 3.0f, "+3.0 dB" },  { "aeq1Gain", -6.0f, "-6.0 dB" },
        { "aeq1Range", -6.0f, "-6.0 dB" }, { "aeq1Thr", 0.0f, "0.0 dB" },   { "aeq1Thr", -24.0f, "-24.0 dB" },
        { "aeq1Q", 0.71f, "0.71" },       { "meq2Q", 12.0f, "12.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(textAt(c.id, c.value), c.text) << c.id << " at " << c.value;

    // At the unit boundaries a value's trip through the normalised range moves it by a few
    // ulps, so the frequency rule is checked on the plain values themselves.
    const std::pair<float, const char*> boundaries[] = {
        { 999.6f, "1000 Hz" }, { 1000.0f, "1.00 kHz" }, { 9999.0f, "10.00 kHz" }, { 10000.0f, "10.0 kHz" },
    };
    // The unit and the decimals are chosen before rounding, so 999.6 stays in Hz and reads "1000
    // Hz", while 9999 keeps two decimals and reads "10.00 kHz".
    for (const auto& [value, text] : boundaries)
        EXPECT_EQ(qzd::hostValueText(qzd::HostText::frequency, value), text) << value;
}

TEST_F(HostParameters, DefaultsReadAsTheirTexts)
{
    // Choice parameters store an index and show its name: the capture step's default index 2 reads
    // "3", and band 1's type index 3 reads "TAGLIO BASSI".
    const std::pair<const char*, const char*> defaults[] = {
        { "aCapStep", "3" },        { "aCapVel", "1 DINAMICA" }, { "aCapHold", "3.0 s" },  { "aCapTail", "2.0 s" },
        { "macro1", "0 %" },        { "aeqShape", "AIRWINDOWS" }, { "aeqAtt", "10 ms" },   { "aeqRel", "150 ms" },
        { "aeq1Type", "TAGLIO BASSI" }, { "aeq1Freq", "40 Hz" }, { "aeq1Q", "0.71" },    { "aeq1Slope", "24 dB" },
        { "aeq8Type", "TAGLIO ALTI" }, { "aeq8Freq", "16.0 kHz" }, { "aeq8Q", "0.71" },  { "aeq8Slope", "24 dB" },
        { "aeq7Freq", "10.0 kHz" },
        { "beq3Type", "CAMPANA" },  { "meq2Type", "SCAFFALE BASSI" }, { "meq7Type", "SCAFFALE ALTI" },
        { "aGain", "0.0 dB" },      { "aPan", "C" },              { "aLo", "DO-1" },       { "aHi", "SOL9" },
    };
    // Reads the shared host's current values, which are the defaults as long as nothing in the
    // suite has written to them.
    for (const auto& [id, text] : defaults)
        EXPECT_EQ(param(id).getCurrentValueAsText(), text) << id;

    EXPECT_EQ(qzd::capVelNames(), juce::StringArray({ "1 DINAMICA", "2 DINAMICHE", "3 DINAMICHE" }));
    // The last of the six step choices, index 5, is a full octave.
    EXPECT_EQ(qzd::capStepSemis[5], 12);
}

TEST_F(HostParameters, LogarithmicRangesMapAndSnap)
{
    // Equal ratios take equal distances. 10 is 20 times 0.5 and 200 is 20 times 10, so 10 ms lies
    // exactly halfway.
    const auto attack = qzd::logRange(0.5f, 200.0f);
    EXPECT_NEAR(attack.convertTo0to1(10.0f), 0.5f, 1e-6f);
    const auto freq = qzd::logRange(20.0f, 20000.0f);
    // The middle of a logarithmic range is the geometric mean of its ends: the square root of 20 x
    // 20000 is 632.46.
    EXPECT_NEAR(freq.convertFrom0to1(0.5f), 632.46f, 0.01f);
    EXPECT_NEAR(freq.convertTo0to1(300.0f), 0.392f, 5e-4f);
    EXPECT_FLOAT_EQ(freq.convertFrom0to1(0.0f), 20.0f);
    EXPECT_NEAR(freq.convertFrom0to1(1.0f), 20000.0f, 0.01f);
    // No step and a neutral skew: the curve comes from the range's own conversion, so a skew on
    // top would bend it twice.
    EXPECT_EQ(freq.interval, 0.0f);
    EXPECT_EQ(freq.skew, 1.0f);

    // Values outside the range snap to its ends, through the parameter as when a host types one.
    auto& f = param("aeq4Freq");
    EXPECT_FLOAT_EQ(f.convertFrom0to1(f.convertTo0to1(30000.0f)), 20000.0f);
    EXPECT_FLOAT_EQ(f.convertFrom0to1(f.convertTo0to1(5.0f)), 20.0f);
    // The range clamps by itself too, without a parameter around it.
    EXPECT_FLOAT_EQ(freq.snapToLegalValue(30000.0f), 20000.0f);
    EXPECT_FLOAT_EQ(freq.snapToLegalValue(5.0f), 20.0f);
}

TEST(EqualiserIdentifiers, BandIdsAndDefaults)
{
    struct Case
    {
        int eq, band;
        const char* suffix;
        const char* id;
    };
    // Bands count from 0 in the call and from 1 in the identifier, so band 7 gives "8". Equaliser
    // 0 is "a" and 1 is "b"; 2 gives the master prefix "m", and so do the out-of-range values -1
    // and 5.
    const Case cases[] = {
        { 0, 0, "On", "aeq1On" }, { 2, 7, "Range", "meq8Range" }, { 5, 0, "On", "meq1On" },
        { -1, 3, "Freq", "meq4Freq" }, { 1, 2, "Q", "beq3Q" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qzd::bandId(c.eq, c.band, c.suffix), c.id);

    // The order matters because a band's type is stored as an index into this list; moving a name
    // would change what existing indices mean.
    EXPECT_EQ(qzd::eqTypeNames(),
              juce::StringArray({ "CAMPANA", "SCAFFALE BASSI", "SCAFFALE ALTI", "TAGLIO BASSI", "TAGLIO ALTI" }));
    // Indices into the type names above: the outer bands are cuts, the second and seventh are
    // shelves, and the four between them are bells.
    const int types[] = { 3, 1, 0, 0, 0, 0, 2, 4 };
    const float freqs[] = { 40, 120, 300, 900, 2500, 6000, 10000, 16000 };
    // Only the two cut bands start at 0.71; the rest start at 1.
    const float qs[] = { 0.71f, 1, 1, 1, 1, 1, 1, 0.71f };
    for (int b = 0; b < 8; ++b)
    {
        EXPECT_EQ(qzd::bandDefault(b).type, types[b]);
        EXPECT_FLOAT_EQ(qzd::bandDefault(b).freq, freqs[b]);
        EXPECT_FLOAT_EQ(qzd::bandDefault(b).q, qs[b]);
    }
}
