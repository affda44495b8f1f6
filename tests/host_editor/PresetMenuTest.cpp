/*
 * Checks how the host editor saves, lists and loads presets, using real files in the preset folder
 * and the real menu and message boxes. A save is read back from disk as binary XML, and a load is
 * judged by the processor's name, the button's text and, for refused files, the whole state. The
 * menu and boxes appear asynchronously, so each test waits for them and closes them before it goes
 * on.
 */
#include "EditorSupport.h"

#include "support/MenuProbe.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using qzedtest::EditorFixture;

// Returns the full state as bytes, so two calls can be compared to show that nothing at all
// changed between them.
juce::MemoryBlock stateOf(QZDornaProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation(m);
    return m;
}

TEST(HostPresets, SavingWritesTheWholeSessionUnderTheCleanedName)
{
    qzedtest::clearHome();
    EditorFixture fx;
    // The outer spaces, the colon and the slash all go, which leaves "Sera 12" as a legal file
    // name.
    fx.editor->savePresetNamed("  Sera: 1/2  ");
    const auto file = qzedtest::presetFolder().getChildFile("Sera 12.qzdorna");
    ASSERT_TRUE(file.existsAsFile());
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    // JUCE puts an 8-byte header, a marker and a length, before the XML text. More than 8 bytes
    // means there is a body, and makes reading the marker below valid.
    ASSERT_GT(bytes.getSize(), 8u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes.getData()), 0x21324356u) << "binary XML";
    auto xml = juce::AudioProcessor::getXmlFromBinary(bytes.getData(), (int) bytes.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("QZDorna"));
    EXPECT_EQ(xml->getStringAttribute("version"), "2");
    EXPECT_EQ(xml->getStringAttribute("preset"), "Sera 12");
    for (const auto* child : { "Params", "A", "B", "Macros" })
        EXPECT_NE(xml->getChildByName(child), nullptr) << child;
    auto* macros = xml->getChildByName("Macros");
    ASSERT_NE(macros, nullptr);
    // All eight macros are written with three destinations apiece, even in a session where none
    // was set.
    EXPECT_EQ(macros->getNumChildElements(), 8);
    for (auto* m : macros->getChildIterator())
    {
        EXPECT_TRUE(m->hasTagName("M"));
        EXPECT_EQ(m->getNumChildElements(), 3);
    }
    EXPECT_EQ(fx.editor->presetButton->text, "PRESET: Sera 12");

    fx.editor->savePresetNamed("   ");
    EXPECT_EQ(fx.editor->presetButton->text, "PRESET: Sera 12") << "an empty name saves nothing";
}

TEST(HostPresets, MenuListsPresetsIgnoringCaseAndTicksTheCurrentOne)
{
    qzedtest::clearHome();
    const auto folder = qzedtest::presetFolder();
    folder.getChildFile("sub").createDirectory();
    // "x.txt" has the wrong ending and "sub/e.qzdorna" is one level too deep, so neither may
    // appear in the menu.
    for (const auto* name : { "b.qzdorna", "A.qzdorna", "c.qzdorna", "x.txt", "sub/e.qzdorna" })
        folder.getChildFile(name).replaceWithText("x");
    EditorFixture fx;
    fx.processor->presetName = "b";
    fx.editor->presetButton->onClick();
    ASSERT_TRUE(qztest::waitForMenu());
    juce::StringArray texts;
    for (const auto& item : qztest::menuItems())
        texts.add(item.text);
    EXPECT_EQ(texts.joinIntoString("|"), "Salva preset...|I tuoi preset|A|b|c|Apri la cartella dei preset");
    qztest::dismissMenus();

    folder.deleteRecursively();
    fx.editor->presetButton->onClick();
    ASSERT_TRUE(qztest::waitForMenu());
    texts.clear();
    for (const auto& item : qztest::menuItems())
        texts.add(item.text);
    EXPECT_EQ(texts.joinIntoString("|"), "Salva preset...|Apri la cartella dei preset");
    qztest::dismissMenus();
}

TEST(HostPresets, LoadingTakesTheFileNameAndRefusesWhatIsNotASession)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->savePresetNamed("Notte");
    const auto folder = qzedtest::presetFolder();
    // The copy still holds "Notte" inside, so only the file's own name can give "Alba".
    folder.getChildFile("Notte.qzdorna").copyFileTo(folder.getChildFile("Alba.qzdorna"));

    fx.set("mGain", 0.3f);
    fx.editor->loadPresetFile(folder.getChildFile("Alba.qzdorna"));
    EXPECT_EQ(fx.processor->presetName, "Alba") << "the file's name, not the one stored inside";
    EXPECT_EQ(fx.editor->presetButton->text, "PRESET: Alba");

    // Taken after the good load, so it is the exact state that each refused file must leave
    // behind.
    const auto good = stateOf(*fx.processor);
    folder.getChildFile("vuoto.qzdorna").create();
    // Half of a real state still begins with a valid header, so it can only be refused by looking
    // past the marker.
    folder.getChildFile("tronco.qzdorna").replaceWithData(good.getData(), good.getSize() / 2);
    folder.getChildFile("altro.qzdorna").replaceWithText("<QZDorna version=\"2\"/>");
    for (const auto* name : { "vuoto.qzdorna", "tronco.qzdorna", "altro.qzdorna" })
    {
        fx.editor->loadPresetFile(folder.getChildFile(name));
        EXPECT_EQ(fx.processor->presetName, "Alba") << name;
        EXPECT_EQ(fx.editor->presetButton->text, "PRESET: Alba") << name;
        // Comparing whole states catches a file that was partly applied before it was refused,
        // which the name alone would not show.
        EXPECT_EQ(stateOf(*fx.processor), good) << name;
        qzedtest::closeAllBoxes();
    }
    // The loop closed its boxes unread, so the damaged file is loaded once more to check its
    // message.
    fx.editor->loadPresetFile(folder.getChildFile("tronco.qzdorna"));
    EXPECT_TRUE(qzedtest::pressBoxButton("Preset non caricato", "OK")) << "a damaged file is reported";
}

TEST(HostPresets, AFailedSaveKeepsTheOldNameAndSaysSo)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->savePresetNamed("Prima");
    // The preset folder's place taken by a plain file: nothing can be written there.
    qzedtest::presetFolder().deleteRecursively();
    // A plain file under the folder's name also stops the save from creating the folder again.
    qzedtest::presetFolder().replaceWithText("occupato");
    fx.editor->savePresetNamed("Dopo");
    EXPECT_EQ(fx.processor->presetName, "Prima");
    EXPECT_EQ(fx.editor->presetButton->text, "PRESET: Prima");
    EXPECT_TRUE(qzedtest::pressBoxButton("Preset non salvato", "OK"));
}
} // namespace
