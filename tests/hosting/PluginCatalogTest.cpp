// The catalogue's list file, its data folder and the browser's view of the list.
#include "HostingSupport.h"
#include "support/CraftedXml.h"
#include "support/MessageLoop.h"
#include "support/Watchdog.h"
#include "hosting/PluginCatalog.h"

#include <gtest/gtest.h>

namespace
{
// dataDir() creates the folder when it is asked for, so a test can plant this file before a
// catalogue exists.
juce::File listFile() { return qzd::PluginCatalog::dataDir().getChildFile("strumenti.xml"); }

// Goes through JUCE's own createXml(), so the fragment carries the element and attribute names
// that KnownPluginList reads. One line without an XML header lets the result be pasted inside a
// root element.
juce::String pluginXml(const juce::String& name, const juce::String& format, const juce::String& file)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = format;
    d.fileOrIdentifier = file;
    d.isInstrument = true;
    d.uniqueId = d.deprecatedUid = file.hashCode();
    return d.createXml()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Sorted, so a comparison does not depend on the order in which the list holds its entries.
juce::StringArray namesIn(const juce::KnownPluginList& list)
{
    juce::StringArray names;
    for (const auto& d : list.getTypes())
        names.add(d.name);
    names.sort(false);
    return names;
}
} // namespace

TEST(PluginCatalog, DataFolderIsUnderTheUsersApplicationData)
{
    qzhosting::clearHome();
    const auto expected = qzhosting::home().getChildFile(".config/Application Support/Tarvenix/QZ-Dorna");
    EXPECT_EQ(qzd::PluginCatalog::dataDir(), expected);
    EXPECT_TRUE(expected.isDirectory());
    EXPECT_EQ(qzd::PluginCatalog::dataDir(), expected);
}

TEST(PluginCatalog, StartingWithoutAListFileWritesOne)
{
    qzhosting::clearHome();
    qzd::PluginCatalog catalog;
    EXPECT_EQ(catalog.list.getNumTypes(), 0);
    const auto text = listFile().loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "KNOWNPLUGINS");
    EXPECT_EQ(xml->getNumChildElements(), 0);
}

TEST(PluginCatalog, ListFileEdgeCases)
{
    const auto vst3 = pluginXml("Kept", "VST3", "/plugins/Kept.vst3");
    const auto unit = pluginXml("Unit", "AudioUnit", "AudioUnit:Synths/aumu,unit,Acme");
    // Each row is put in place as the list file before the catalogue starts. Names and blacklist
    // are what must be in memory after the start; writtenBack is what the start must have saved.
    // The first row, with a lower-case root, keeps Kept and /x.vst3, while the same plug-in under
    // OTHER is dropped and an empty list is written.
    const struct
    {
        const char* what;
        juce::String content;
        juce::StringArray names, blacklist;
        juce::String writtenBack; // a fragment the saved file must hold
    } cases[] = {
        { "root in other letter case", "<knownplugins>" + vst3 + "<BLACKLISTED id=\"/x.vst3\"/></knownplugins>",
          { "Kept" }, { "/x.vst3" }, "<BLACKLISTED id=\"/x.vst3\"/>" },
        { "another root is forgotten", "<OTHER>" + vst3 + "</OTHER>", {}, {}, "<KNOWNPLUGINS/>" },
        { "blacklisted without id", "<KNOWNPLUGINS><blacklisted/></KNOWNPLUGINS>", {}, { "" }, "<BLACKLISTED id=\"\"/>" },
        { "not XML at all", "strumenti", {}, {}, "<KNOWNPLUGINS/>" },
        { "Audio Units no longer registered go", "<KNOWNPLUGINS>" + unit + vst3 + "</KNOWNPLUGINS>", { "Kept" }, {},
          "Kept" },
    };
    for (const auto& c : cases)
    {
        qzhosting::clearHome();
        ASSERT_TRUE(listFile().replaceWithText(c.content));
        qzd::PluginCatalog catalog;
        EXPECT_EQ(namesIn(catalog.list), c.names) << c.what;
        EXPECT_EQ(catalog.list.getBlacklistedFiles(), c.blacklist) << c.what;
        // Read while the catalogue is still alive, so the text comes from the save at start and
        // not from one at destruction.
        EXPECT_TRUE(listFile().loadFileAsString().contains(c.writtenBack)) << c.what << "\n" << listFile().loadFileAsString();
    }
}

// A list file the reader cannot take safely would hang every start: it is set aside, a fresh
// one is written, and the next start reads that.
TEST(PluginCatalog, DamagedListFileIsSetAsideAndReplaced)
{
    // The first text ends in the lead byte of a four-byte UTF-8 character whose other bytes are
    // absent; the second holds no element.
    std::vector<std::string> damaged { "<?xml \xF0", "strumenti" };
    for (const auto& c : qztest::craftedXml("KNOWNPLUGINS"))
        damaged.push_back(c.text);
    for (const auto& content : damaged)
    {
        SCOPED_TRACE(content.substr(0, 80));
        qzhosting::clearHome();
        // Raw bytes with an explicit size: going through a juce::String could alter invalid UTF-8,
        // and the set-aside copy is compared byte for byte below.
        const juce::MemoryBlock bytes(content.data(), content.size());
        ASSERT_TRUE(listFile().replaceWithData(bytes.getData(), bytes.getSize()));
        {
            // Declared before the catalogue and so destroyed after it, which puts the catalogue's
            // start and its destruction both inside the time limit.
            const qztest::Watchdog watchdog("Catalogue start with a damaged list file", qztest::doorTimeLimit);
            qzd::PluginCatalog catalog;
            EXPECT_EQ(catalog.list.getNumTypes(), 0);
        }
        juce::MemoryBlock setAside;
        ASSERT_TRUE(listFile().getSiblingFile("strumenti-danneggiato.xml").loadFileAsData(setAside));
        EXPECT_EQ(setAside, bytes);
        EXPECT_TRUE(listFile().loadFileAsString().contains("<KNOWNPLUGINS/>"));
        // This start finds the fresh list. A file numbered (2) would mean that the replacement had
        // been set aside as well.
        qzd::PluginCatalog again;
        EXPECT_EQ(again.list.getNumTypes(), 0);
        EXPECT_FALSE(listFile().getSiblingFile("strumenti-danneggiato(2).xml").exists());
    }
}

TEST(PluginCatalog, SavedListReadsBackTheSame)
{
    qzhosting::clearHome();
    {
        qzd::PluginCatalog catalog;
        auto d = qzhosting::describe(qzhosting::synthBundle());
        EXPECT_TRUE(catalog.addType(d));
        catalog.list.addToBlacklist("/plugins/Crashy.vst3");
        // The blacklist entry went straight into the list, so the save comes after it to bring
        // both entries to the file. The block then ends the first catalogue before the second one
        // reads.
        catalog.save();
    }
    qzd::PluginCatalog again;
    ASSERT_EQ(again.list.getNumTypes(), 1);
    EXPECT_EQ(again.list.getTypes()[0].name, "QZ Fixture Synth");
    EXPECT_EQ(again.list.getBlacklistedFiles(), juce::StringArray("/plugins/Crashy.vst3"));
    EXPECT_TRUE(qzd::PluginCatalog::isBlacklisted("/plugins/Crashy.vst3"));
    EXPECT_FALSE(qzd::PluginCatalog::isBlacklisted("/plugins/Other.vst3"));
}

TEST(PluginCatalog, InstrumentsLeaveOutEffectsAndTheProgramItself)
{
    qzhosting::clearHome();
    qzd::PluginCatalog catalog;
    auto add = [&](const char* maker, const char* name, bool instrument)
    {
        juce::PluginDescription d;
        d.manufacturerName = maker;
        d.name = name;
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = juce::String("/p/") + name + ".vst3";
        d.isInstrument = instrument;
        catalog.addType(d);
    };
    // Echo is left out as an effect, and QZ-Dorna as the program itself although it is flagged as
    // an instrument. One must come before Two even though it was added later.
    add("b", "Two", true);
    add("A", "Echo", false);
    add("a", "One", true);
    add("a", "QZ-Dorna", true);
    juce::StringArray names;
    for (const auto& d : catalog.instruments())
        names.add(d.name);
    EXPECT_EQ(names, juce::StringArray({ "One", "Two" }));
}
