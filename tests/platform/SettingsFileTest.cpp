// The application's settings file is checked before JUCE's PropertiesFile reads it: what JUCE
// writes stays, a file that would hang or overrun JUCE's reader is set aside and JUCE starts
// with its defaults.
#include "platform/SettingsFile.h"
#include "support/CraftedXml.h"
#include "support/Watchdog.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace
{
// Gives each test its own folder and removes it at the end. The members are initialised in the
// order declared, so dir must stay before the two paths derived from it.
struct SettingsFolder
{
    juce::File dir = juce::File::createTempFile("qzd-settings");
    juce::File file = dir.getChildFile("QZ-Dorna.settings");
    juce::File setAside = dir.getChildFile("QZ-Dorna-danneggiato.settings");
    SettingsFolder() { dir.createDirectory(); }
    ~SettingsFolder() { dir.deleteRecursively(); }

    void write(const std::string& bytes) const { file.replaceWithData(bytes.data(), bytes.size()); }

    // The shell's own reading, after its check: the settings JUCE ends up with.
    std::unique_ptr<juce::PropertiesFile> openAsTheShellDoes() const
    {
        // Has to come before the PropertiesFile below, whose constructor reads the file at once;
        // checking afterwards would be too late to prevent a hang.
        qzd::settingsFile::setAsideIfUnreadable(file);
        juce::PropertiesFile::Options options;
        options.applicationName = "QZ-Dorna";
        options.filenameSuffix = ".settings";
        return std::make_unique<juce::PropertiesFile>(file, options);
    }
};

// What JUCE itself writes for the shell: the audio setup as an element, the session as base64.
std::string writtenByJuce(const juce::File& file)
{
    // Has JUCE write a real settings file and returns its bytes, so the test follows the format of
    // the JUCE it is built with and not a copy typed in by hand.
    juce::PropertiesFile::Options options;
    options.applicationName = "QZ-Dorna";
    options.filenameSuffix = ".settings";
    juce::PropertiesFile settings(file, options);
    juce::XmlElement setup("DEVICESETUP");
    setup.setAttribute("deviceType", "JACK");
    setup.setAttribute("audioOutputDeviceName", juce::String::fromUTF8("sistema \xC3\xA8 & <uscita>"));
    settings.setValue("audioSetup", &setup);
    juce::MemoryBlock session;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("QZDorna"), session);
    settings.setValue("filterState", session.toBase64Encoding());
    settings.setValue("shouldMuteInput", true);
    settings.setValue("lastStateFile", juce::String::fromUTF8("/home/u/Citt\xC3\xA0/sessione.xml"));
    // Saves explicitly because the file is read back while settings still exists; waiting for the
    // destructor to save would be too late for the bytes returned.
    EXPECT_TRUE(settings.save());
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes.toString().toStdString();
}

std::string settingsWith(const std::string& valueElements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + valueElements + "</PROPERTIES>\n";
}
} // namespace

// Covers the files that must stay in place. A file that does not exist counts as readable, which
// lets a first start go ahead with nothing set aside.
TEST(SettingsFile, WhatJuceWritesIsKept)
{
    SettingsFolder folder;
    EXPECT_TRUE(qzd::settingsFile::isReadable(folder.file)) << "missing";
    folder.write("");
    EXPECT_TRUE(qzd::settingsFile::isReadable(folder.file)) << "empty";

    const auto written = writtenByJuce(folder.file);
    ASSERT_TRUE(qzd::settingsFile::isReadable(folder.file)) << written;
    const auto settings = folder.openAsTheShellDoes();
    // Opening ran the check as well, so the absence of the second file shows that a good file was
    // not moved.
    EXPECT_FALSE(folder.setAside.exists());
    const auto setup = settings->getXmlValue("audioSetup");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getStringAttribute("audioOutputDeviceName"), juce::String::fromUTF8("sistema \xC3\xA8 & <uscita>"));
    EXPECT_TRUE(settings->getBoolValue("shouldMuteInput"));
}

// Each damaged file, through the shell's door: set aside with its bytes unchanged, and JUCE
// starts with no values, inside the time limit.
TEST(SettingsFile, DamagedFilesAreSetAsideAndJuceStartsWithDefaults)
{
    // Values are escaped once more than elements, so some rows become harmful only after decoding.
    // The second one decodes to <DEVICESETUP>&b</DEVICESETUP>;<?p?>t</DEVICESETUP>, where the
    // reference runs on to the semicolon and takes the first end tag with it. In the 8 KB row the
    // opening is 15 bytes and the filler 8176, which makes 8191: C3 is the last byte of the first
    // read and A8 the first of the next.
    std::vector<qztest::CraftedXml> cases {
        { "an escaped instruction then text in the audio setup",
          settingsWith("<VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;t&lt;/DEVICESETUP&gt;\"/>\n") },
        { "an escaped entity swallowing the audio setup's end tag",
          settingsWith("<VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;&amp;b&lt;/DEVICESETUP&gt;;&lt;?p?&gt;t&lt;/DEVICESETUP&gt;\"/>\n") },
        { "a hang in any value, which JUCE parses when it saves",
          settingsWith("<VALUE name=\"windowX\" val=\"&lt;a&gt;&lt;?x?&gt;t&lt;/a&gt;\"/>\n") },
        { "an instruction inside the audio setup element",
          settingsWith("<VALUE name=\"audioSetup\"><DEVICESETUP><?x?>t</DEVICESETUP></VALUE>\n") },
        { "a session declaring two gigabytes", settingsWith("<VALUE name=\"filterState\" val=\"2147483647.abcd\"/>\n") },
        { "a character of the root's tag cut where JUCE's first read of 8 KB ends",
          "<PROPERTIES a=\"" + std::string(8191 - 15, 'a') + "\xC3\xA8\"></PROPERTIES>" },
        { "the binary form", std::string("PROP\x01\x00\x00\x00", 8) + "audioSetup" },
        { "the compressed form", std::string("CPRP\x1F\x8B", 6) },
        { "another root", "<SETTINGS/>" },
        { "not XML", "QZ-Dorna" },
    };
    for (const auto& c : qztest::craftedXml("PROPERTIES"))
        cases.push_back(c);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the set-aside name free; in a shared one the second
        // file would get a numbered name and the comparison below would read the wrong bytes.
        SettingsFolder folder;
        folder.write(c.text);
        EXPECT_FALSE(qzd::settingsFile::isReadable(folder.file));
        {
            // Declared before settings, so it is destroyed after it: the limit covers opening,
            // reading the values, saving and the destructor of the settings.
            const qztest::Watchdog watchdog(c.name, qztest::doorTimeLimit);
            const auto settings = folder.openAsTheShellDoes();
            EXPECT_EQ(settings->getAllProperties().size(), 0);
            EXPECT_EQ(settings->getXmlValue("audioSetup"), nullptr);
            // Changes a value so that save has something to write; the file it creates is the one
            // checked after this block.
            settings->setValue("shouldMuteInput", false);
            EXPECT_TRUE(settings->save()) << "and the next start finds a file it reads";
        }
        EXPECT_TRUE(qzd::settingsFile::isReadable(folder.file));
        juce::MemoryBlock kept;
        ASSERT_TRUE(folder.setAside.loadFileAsData(kept));
        // Compares the whole content, so the damaged file must have been moved as it was, not
        // repaired or written again.
        EXPECT_EQ(kept, juce::MemoryBlock(c.text.data(), c.text.size()));
    }
}

// The first file keeps its place and the second gets a 2 in its name, so no damaged file
// overwrites an earlier one. The call returns true only when it moved something; the last call
// finds no file, which counts as readable, and returns false.
TEST(SettingsFile, ASecondDamagedFileIsSetAsideBesideTheFirst)
{
    SettingsFolder folder;
    folder.write("<PROPERTIES><?x?>t</PROPERTIES>");
    EXPECT_TRUE(qzd::settingsFile::setAsideIfUnreadable(folder.file));
    folder.write("<PROPERTIES>&b</PROPERTIES>;<?p?>t</PROPERTIES>");
    EXPECT_TRUE(qzd::settingsFile::setAsideIfUnreadable(folder.file));
    EXPECT_FALSE(folder.file.exists());
    EXPECT_TRUE(folder.setAside.existsAsFile());
    EXPECT_TRUE(folder.dir.getChildFile("QZ-Dorna-danneggiato2.settings").existsAsFile());
    EXPECT_FALSE(qzd::settingsFile::setAsideIfUnreadable(folder.file)) << "nothing left to move";
}
