// The order of the plug-in browser's rows.
#include "hosting/InstrumentOrder.h"

#include <gtest/gtest.h>

namespace
{
// Feeds hand-made descriptions to the ordering functions, so no plug-in is scanned or loaded. The
// snapshots are flattened to text rows and compared as a whole, which checks filtering, order and
// the surviving spelling together.
juce::PluginDescription plugin(const char* maker, const char* name, const char* format, bool instrument = true)
{
    juce::PluginDescription d;
    d.manufacturerName = juce::String::fromUTF8(maker);
    d.name = juce::String::fromUTF8(name);
    d.pluginFormatName = format;
    d.isInstrument = instrument;
    d.fileOrIdentifier = d.manufacturerName + "/" + d.name + "/" + format;
    return d;
}

juce::StringArray rows(const juce::Array<juce::PluginDescription>& list)
{
    juce::StringArray r;
    for (const auto& d : list)
        r.add(d.manufacturerName + "|" + d.name + "|" + d.pluginFormatName);
    return r;
}
} // namespace

TEST(InstrumentOrder, CompareIgnoringCase)
{
    // The punctuation rows pin the direction of case folding: '[' and '_' lie between 'Z' and 'a'
    // in ASCII, so folding to lower case would flip their sign, while '@' sorts below both cases.
    const struct { const char* a; const char* b; int sign; } cases[] = {
        { "", "", 0 },       { "", "a", -1 },         { "abc", "ABC", 0 }, { "ab", "abc", -1 },
        { "abd", "ABC", 1 }, { "Zeta", "alpha", 1 },  { "_", "a", 1 }, // '_' sorts above 'A' once upper-cased
        { "[", "a", 1 },     { "@", "a", -1 },
    };
    for (const auto& c : cases)
    {
        const int r = qzd::compareIgnoringCase(juce::String::fromUTF8(c.a), juce::String::fromUTF8(c.b));
        // Reduces the result to -1, 0 or 1, since just its sign matters.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(InstrumentOrder, GroupsByMakerThenNameWithTheAudioUnitFirst)
{
    // VST3 entries of Bass and Pad come before their AudioUnit twins here, so input order alone
    // can't give the expected result. Reverb is no instrument and must vanish; of the two QZ-Dorna
    // spellings just the VST3 one is expected, although Bass and Pad keep both formats.
    const juce::Array<juce::PluginDescription> snapshot {
        plugin("Zeta", "Organ", "VST3"),
        plugin("acme", "pad", "VST3"),
        plugin("", "Nameless", "AudioUnit"),
        plugin("Acme", "Bass", "VST3"),
        plugin("ACME", "Pad", "AudioUnit"),
        plugin("Acme", "Reverb", "VST3", false),
        plugin("Acme", "QZ-Dorna", "AudioUnit"),
        plugin("Acme", "qz-dorna", "VST3"),
        plugin("Acme", "Bass", "AudioUnit"),
    };
    const juce::StringArray expected {
        "|Nameless|AudioUnit", "Acme|Bass|AudioUnit", "Acme|Bass|VST3",  "ACME|Pad|AudioUnit",
        "acme|pad|VST3",       "Acme|qz-dorna|VST3",  "Zeta|Organ|VST3",
    };
    EXPECT_EQ(rows(qzd::orderedInstruments(snapshot)), expected);
}

TEST(InstrumentOrder, NothingToListGivesNothing)
{
    EXPECT_TRUE(qzd::orderedInstruments({}).isEmpty());
    EXPECT_TRUE(qzd::orderedInstruments({ plugin("Acme", "Delay", "VST3", false) }).isEmpty());
}
