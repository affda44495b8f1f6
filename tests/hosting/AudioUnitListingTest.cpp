// The Audio Unit listing against a registry of made-up components.
#include "hosting/AudioUnitListing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct FakeComponent
{
    uint32_t subtype = 0, manufacturer = 0, flags = 0;
    bool readable = true;
    bool hasName = true;
    std::string name;
    bool hasVersion = true;
    uint32_t version = 0;
};

// Hands out its components in order; only the music device type is registered.
class FakeRegistry final : public qzd::ComponentRegistry
{
public:
    explicit FakeRegistry(std::vector<FakeComponent> c) : components(std::move(c)) {}

    Component findNext(Component previous, uint32_t type) override
    {
        ++walks;
        if (type != qzd::musicDeviceType)
            return nullptr;
        const auto* begin = components.data();
        const auto* next = previous == nullptr ? begin : static_cast<const FakeComponent*>(previous) + 1;
        return next < begin + components.size() ? next : nullptr;
    }
    bool getDescription(Component c, Description& out) override
    {
        const auto& f = *static_cast<const FakeComponent*>(c);
        out = { qzd::musicDeviceType, f.subtype, f.manufacturer, f.flags };
        return f.readable;
    }
    bool copyName(Component c, char* out, size_t capacity) override
    {
        const auto& f = *static_cast<const FakeComponent*>(c);
        if (!f.hasName || f.name.size() + 1 > capacity)
            return false;
        std::memcpy(out, f.name.c_str(), f.name.size() + 1);
        return true;
    }
    bool getVersion(Component c, uint32_t& v) override
    {
        const auto& f = *static_cast<const FakeComponent*>(c);
        v = f.version;
        return f.hasVersion;
    }

    std::vector<FakeComponent> components;
    int walks = 0;
};

constexpr uint32_t code(const char (&c)[5])
{
    return (uint32_t) (unsigned char) c[0] << 24 | (uint32_t) (unsigned char) c[1] << 16
           | (uint32_t) (unsigned char) c[2] << 8 | (uint32_t) (unsigned char) c[3];
}

juce::PluginDescription vst3(const char* name)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = juce::String("/plugins/") + name + ".vst3";
    d.uniqueId = d.deprecatedUid = 7;
    d.isInstrument = true;
    return d;
}
} // namespace

TEST(AudioUnitListing, EntriesFromTheRegistry)
{
    FakeComponent plain { code("syn1"), code("Acme"), 0, true, true, "Acme: Big Synth", true, 0x00010203 };
    FakeComponent v3 { code("syn2"), code("Acme"), 4, true, true, "No maker:here", true, 0x01000000 };
    FakeComponent endsAtSplit { code("syn3"), code("Acme"), 0, true, true, "Maker: ", false, 0 };
    FakeComponent unnamed { code("sy\0\0"), code("Ac\0e"), 0, true, false, "", true, 0x0000ff09 };
    FakeComponent unreadable { code("bad1"), code("Acme"), 0, false, true, "Acme: Broken", true, 0 };
    FakeComponent tooLong { code("long"), code("Acme"), 0, true, true, std::string(512, 'x'), true, 0 };
    FakeComponent fits { code("fits"), code("Acme"), 0, true, true, std::string(511, 'y'), true, 0 };
    FakeRegistry registry({ plain, v3, endsAtSplit, unnamed, unreadable, tooLong, fits });

    const auto entries = qzd::listAudioUnitInstruments(registry);
    ASSERT_EQ(entries.size(), 6);

    const struct { const char* identifier; std::string manufacturer, name, version; bool isV3; } expected[] = {
        { "AudioUnit:Synths/aumu,syn1,Acme", "Acme", "Big Synth", "1.2.3", false },
        { "AudioUnit:Synths/aumu,syn2,Acme", "", "No maker:here", "256.0.0", true },
        { "AudioUnit:Synths/aumu,syn3,Acme", "Maker", "AudioUnit:Synths/aumu,syn3,Acme", "", false },
        { "AudioUnit:Synths/aumu,sy,Ac", "", "AudioUnit:Synths/aumu,sy,Ac", "0.255.9", false },
        { "AudioUnit:Synths/aumu,long,Acme", "", "AudioUnit:Synths/aumu,long,Acme", "0.0.0", false },
        { "AudioUnit:Synths/aumu,fits,Acme", "", std::string(511, 'y'), "0.0.0", false },
    };
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries.getReference(i);
        EXPECT_EQ(e.identifier, expected[i].identifier);
        EXPECT_EQ(e.manufacturer, expected[i].manufacturer) << i;
        EXPECT_EQ(e.name, expected[i].name) << i;
        EXPECT_EQ(e.version, expected[i].version) << i;
        EXPECT_EQ(e.isV3, expected[i].isV3) << i;
    }
}

TEST(AudioUnitListing, DescriptionOfAnEntry)
{
    qzd::QzdAUEntry e;
    e.identifier = "AudioUnit:Synths/aumu,s\xe9n,Acme"; // a code byte above 127 stays one character
    e.name = "Caf\xc3\xa9";
    e.manufacturer = "M\xc3\xa4ker";
    e.version = "1.2.3";
    e.isV3 = true;
    const auto d = qzd::describeAudioUnit(e);

    const auto id = d.fileOrIdentifier;
    EXPECT_EQ(id.length(), (int) e.identifier.size());
    EXPECT_EQ(id[23], (juce::juce_wchar) 0xe9);
    EXPECT_EQ(d.name, juce::String::fromUTF8("Caf\xc3\xa9"));
    EXPECT_EQ(d.descriptiveName, d.name);
    EXPECT_EQ(d.manufacturerName, juce::String::fromUTF8("M\xc3\xa4ker"));
    EXPECT_EQ(d.pluginFormatName, "AudioUnit");
    EXPECT_EQ(d.category, "Synth");
    EXPECT_EQ(d.version, "1.2.3");
    EXPECT_TRUE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 0);
    EXPECT_EQ(d.numOutputChannels, 2);
    EXPECT_EQ(d.lastFileModTime, juce::Time());

    // h = 31 h + c over the code points, wrapping in 32 bits
    uint32_t h = 0;
    for (auto p = id.getCharPointer(); !p.isEmpty();)
        h = 31u * h + (uint32_t) p.getAndAdvance();
    EXPECT_EQ(d.uniqueId, (int) h);
    EXPECT_EQ(d.deprecatedUid, (int) h);
    EXPECT_EQ(juce::String("abc").hashCode(), 96354);
}

TEST(AudioUnitListing, ReplacesExactlyTheAudioUnits)
{
    juce::KnownPluginList list;
    list.addType(vst3("Kept"));
    list.addToBlacklist("/plugins/Crashy.vst3");

    // an Audio Unit added by another path, with other ids, and one since uninstalled
    auto chosen = qzd::describeAudioUnit({ "AudioUnit:Synths/aumu,syn1,Acme", "Big Synth", "Acme", "1.0.0", false });
    chosen.uniqueId = chosen.deprecatedUid = 42;
    list.addType(chosen);
    list.addType(qzd::describeAudioUnit({ "AudioUnit:Synths/aumu,gone,Acme", "Gone", "Acme", "", false }));

    const qzd::QzdAUEntry rows[] = {
        { "AudioUnit:Synths/aumu,syn1,Acme", "Big Synth", "Acme", "1.2.3", false },
        { "AudioUnit:Synths/aumu,dupe,Acme", "First", "Acme", "1.0.0", false },
        { "AudioUnit:Synths/aumu,dupe,Acme", "First", "Acme", "2.0.0", false },
        { "AudioUnit:Synths/aumu,self,Tarv", "QZ-Dorna", "Tarvenix", "", false },
        { "AudioUnit:Synths/aumu,selc,Tarv", "qz-dorna", "Tarvenix", "", false },
        { "AudioUnit:Synths/aumu,selp,Tarv", "QZ-Dorna Pro", "Tarvenix", "", false },
    };
    juce::Array<qzd::QzdAUEntry> entries;
    for (const auto& r : rows)
        entries.add(r);
    qzd::replaceAudioUnits(list, entries);

    juce::StringArray units;
    for (const auto& d : list.getTypes())
        if (d.pluginFormatName == "AudioUnit")
            units.add(d.fileOrIdentifier + " " + d.version + " " + juce::String((int) (d.uniqueId == d.fileOrIdentifier.hashCode())));
    units.sort(false);
    EXPECT_EQ(units, juce::StringArray({ "AudioUnit:Synths/aumu,dupe,Acme 2.0.0 1", "AudioUnit:Synths/aumu,selc,Tarv  1",
                                         "AudioUnit:Synths/aumu,selp,Tarv  1", "AudioUnit:Synths/aumu,syn1,Acme 1.2.3 1" }));
    EXPECT_NE(list.getTypeForFile("/plugins/Kept.vst3"), nullptr);
    EXPECT_EQ(list.getBlacklistedFiles(), juce::StringArray("/plugins/Crashy.vst3"));

    qzd::replaceAudioUnits(list, {});
    for (const auto& d : list.getTypes())
        EXPECT_NE(d.pluginFormatName, "AudioUnit");
    EXPECT_EQ(list.getNumTypes(), 1);
}
