// User presets written and read through the header, program stepping, and the dice with its undo.
#include "EditorFixture.h"

#include "support/BoxProbe.h"
#include "support/CraftedXml.h"
#include "support/MenuProbe.h"
#include "support/Mouse.h"
#include "support/OnScreen.h"
#include "support/Watchdog.h"

#include <cmath>
#include <map>

using namespace qzsetest;

namespace
{
// Collects each PARAM's value as text under its identifier. Comparing text makes equality exact,
// with no rounding. If an identifier appears twice, the later row wins.
std::map<juce::String, juce::String> paramValues(const juce::XmlElement& root)
{
    std::map<juce::String, juce::String> values;
    for (auto* p : root.getChildWithTagNameIterator("PARAM"))
        values[p->getStringAttribute("id")] = p->getStringAttribute("value");
    return values;
}

// Counts the entries of `a` that are missing from `b` or have another text there. Entries found
// only in `b` are not counted, so the order of the arguments matters: {x, y} against {x} gives 1,
// the reverse gives 0.
int differing(const std::map<juce::String, juce::String>& a, const std::map<juce::String, juce::String>& b)
{
    int n = 0;
    for (const auto& [id, value] : a)
        n += b.count(id) == 0 || b.at(id) != value ? 1 : 0;
    return n;
}

// The name is the file name without its extension. The result is null when the file is absent or
// does not parse.
std::unique_ptr<juce::XmlElement> readPreset(const juce::String& name)
{
    return juce::parseXML(QZSorvelEditor::presetFolder().getChildFile(name + ".qzsorvel"));
}
} // namespace

TEST_F(EditorTest, SavedPresetHasTheFileFormatAndRestoresTheSameState)
{
    instrument.apvts.getParameter("cutoff")->setValueNotifyingHost(0.3f);
    ASSERT_TRUE(editor->writePreset(juce::String("Mio preset")));

    // The path is spelled out here and not taken from presetFolder(), so a change of folder would
    // be noticed.
    const auto file = juce::File::getSpecialLocation(juce::File::userMusicDirectory)
                          .getChildFile("QZ-Sorvel/Preset/Mio preset.qzsorvel");
    ASSERT_TRUE(file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Once every CRLF pair is removed, any line feed left over must have stood alone.
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n')) << "every line ends in CRLF";

    const auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "QZSorvel");
    EXPECT_EQ(root->getStringAttribute("presetName"), "Mio preset");
    EXPECT_FALSE(root->hasAttribute("program")) << "no factory program was set";
    int params = 0;
    for (auto* p : root->getChildWithTagNameIterator("PARAM"))
        params += p != nullptr ? 1 : 0;
    EXPECT_EQ(params, instrument.getParameters().size());
    // The root holds one PARAM for each parameter and a single further child, EXTRA, which has to
    // come last.
    EXPECT_EQ(root->getNumChildElements(), params + 1);
    EXPECT_EQ(root->getChildElement(root->getNumChildElements() - 1)->getTagName(), "EXTRA");
    EXPECT_EQ(instrument.presetName, "Mio preset");

    // A fresh instrument loading the file through its own editor ends in the same state.
    QZSorvelProcessor fresh;
    // The editor is declared after its processor and so is destroyed before it, as it must be,
    // since it refers to the processor throughout its life.
    QZSorvelEditor freshEditor(fresh);
    freshEditor.loadPresetFile(file);
    EXPECT_EQ(fresh.presetName, "Mio preset");
    // Each value in the file must come back with the very same text, which is stricter than
    // comparing numbers.
    EXPECT_EQ(differing(paramValues(*root), paramValues(*fresh.apvts.copyState().createXml())), 0);
}

TEST_F(EditorTest, SalvaAsksForANameAndSavesUnderIt)
{
    qztest::OnScreen window(*editor, 1440, 900);
    // The click goes to the SALVA button by its place in the header, so this position has to
    // follow any change of layout.
    qztest::Mouse(*editor).click(690, 80);
    ASSERT_TRUE(qztest::waitForBox("Salva il preset"));
    EXPECT_EQ(qztest::boxButtons("Salva il preset"), juce::StringArray({ "Salva", "Annulla" }));
    // The field is filled in beforehand, so pressing "Salva" at once already gives a valid name.
    EXPECT_EQ(qztest::openBox()->getTextEditorContents("name"), "Mio preset");
    ASSERT_TRUE(qztest::pressBoxButton("Salva il preset", "Salva"));
    EXPECT_TRUE(QZSorvelEditor::presetFolder().getChildFile("Mio preset.qzsorvel").existsAsFile());
    // The box picks up the new name on the editor's tick, not during the save.
    tick();
    EXPECT_EQ(editor->presetBox.getText(), "Mio preset");

    // Cancelling saves nothing.
    qztest::Mouse(*editor).click(690, 80);
    ASSERT_TRUE(qztest::waitForBox("Salva il preset"));
    qztest::openBox()->getTextEditor("name")->setText("Altro");
    ASSERT_TRUE(qztest::pressBoxButton("Salva il preset", "Annulla"));
    // A different name was typed before cancelling, so a save made by mistake would show as a
    // second file.
    EXPECT_EQ(QZSorvelEditor::listPresetFiles().size(), 1);
}

TEST_F(EditorTest, TheBoxLoadsTheFileItShowsEvenWhenTheFolderChanged)
{
    ASSERT_TRUE(editor->writePreset("b"));
    // The two presets are saved with different cutoff values and in reverse alphabetical order, so
    // the order in the box cannot come from the order of saving.
    instrument.apvts.getParameter("cutoff")->setValueNotifyingHost(0.8f);
    ASSERT_TRUE(editor->writePreset("A"));
    const int n = instrument.getNumPrograms();
    // Items 0 to n - 1 are the factory programs, and the user's files follow from n on.
    EXPECT_EQ(editor->presetBox.getItemText(n), "A") << "case is ignored in sorting";
    EXPECT_EQ(editor->presetBox.getItemText(n + 1), "b");

    // A file that sorts first appears outside the program; the item "b" still loads b.
    const auto folder = QZSorvelEditor::presetFolder();
    folder.getChildFile("b.qzsorvel").copyFileTo(folder.getChildFile("0 copia.qzsorvel"));
    // The copy gets another presetName inside, so the name shown after loading tells which of the
    // two files was read.
    folder.getChildFile("0 copia.qzsorvel").replaceWithText(
        folder.getChildFile("b.qzsorvel").loadFileAsString().replace("presetName=\"b\"", "presetName=\"copia\""));
    // The second file item is "b" in the list as it was filled. If the folder were read again at
    // this point, the order would be "0 copia", "A", "b" and the same position would load "A".
    // Synchronous notification makes the load finish before the check.
    editor->presetBox.setSelectedId(QZSorvelEditor::firstPresetFileId + 1, juce::sendNotificationSync);
    EXPECT_EQ(instrument.presetName, "b");

    // A file gone from the folder loads nothing.
    folder.getChildFile("A.qzsorvel").deleteFile();
    // A marker name that a load would overwrite; finding it unchanged shows that nothing was read.
    instrument.presetName = "keep";
    editor->presetBox.setSelectedId(QZSorvelEditor::firstPresetFileId, juce::sendNotificationSync);
    EXPECT_EQ(instrument.presetName, "keep");
}

TEST_F(EditorTest, ARootInAnotherCaseLoadsAsTheExactTypeAndSurvivesARestore)
{
    ASSERT_TRUE(editor->writePreset("caso"));
    const auto folder = QZSorvelEditor::presetFolder();
    auto text = folder.getChildFile("caso.qzsorvel").loadFileAsString();
    // The opening tag is matched with the space before its attributes and the closing tag
    // separately, so both ends change case and the text stays well-formed.
    text = text.replace("<QZSorvel ", "<qzsorvel ").replace("</QZSorvel>", "</qzsorvel>");
    // Taking the attribute out forces the name to come from the file, "minuscolo".
    text = text.replace("presetName=\"caso\"", "");
    const auto other = folder.getChildFile("minuscolo.qzsorvel");
    other.replaceWithText(text);
    // One with a different root name is ignored.
    folder.getChildFile("altro.qzsorvel").replaceWithText("<?xml version=\"1.0\"?><Altro presetName=\"x\"/>");

    instrument.apvts.getParameter("cutoff")->setValueNotifyingHost(0.9f);
    const float before = instrument.apvts.getParameter("cutoff")->getValue();
    editor->loadPresetFile(folder.getChildFile("altro.qzsorvel"));
    // The comparison is exact because a refused file must not touch the parameter at all, not even
    // to set it again through a rounding step.
    EXPECT_EQ(instrument.apvts.getParameter("cutoff")->getValue(), before);

    editor->loadPresetFile(other);
    // The state's root must carry the exact type whatever case the file used. The restore below
    // depends on it, as the saved state takes its root from there.
    EXPECT_EQ(instrument.apvts.state.getType().toString(), "QZSorvel");
    EXPECT_EQ(instrument.presetName, "minuscolo") << "without presetName the file name shows";
    const float loaded = instrument.apvts.getParameter("cutoff")->getValue();
    // Without this the round trip could pass although the load had changed nothing.
    EXPECT_NE(loaded, before);

    juce::MemoryBlock saved;
    instrument.getStateInformation(saved);
    // A second instrument takes the saved bytes, so the value found there can only have come
    // through the state.
    QZSorvelProcessor restored;
    restored.setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(restored.apvts.getParameter("cutoff")->getValue(), loaded);
}

// Every crafted text as a ".qzsorvel" file: its bytes are checked before any text is made of
// them, and the load changes nothing, inside the time limit.
TEST_F(EditorTest, CraftedPresetFilesLoadNothing)
{
    const auto folder = QZSorvelEditor::presetFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("crafted.qzsorvel");
    instrument.apvts.getParameter("cutoff")->setValueNotifyingHost(0.3f);
    const float before = instrument.apvts.getParameter("cutoff")->getValue();
    instrument.presetName = "keep";
    for (const auto& c : qztest::craftedXml("QZSorvel"))
    {
        SCOPED_TRACE(c.name);
        // Bytes are written as they are. Going through a String could change the malformed
        // sequences under test before the loader saw them.
        ASSERT_TRUE(file.replaceWithData(c.text.data(), c.text.size()));
        // Made anew for each case, after the file is written, so the limit covers the load and its
        // checks for that case alone.
        const qztest::Watchdog watchdog(c.name, qztest::doorTimeLimit);
        editor->loadPresetFile(file);
        EXPECT_EQ(instrument.presetName, "keep");
        EXPECT_EQ(instrument.apvts.getParameter("cutoff")->getValue(), before);
    }
}

TEST_F(EditorTest, NamesAreTrimmedAndMadeLegalOnlyInTheFileName)
{
    // A name made only of spaces is empty after trimming and is refused. The count of one file
    // below also shows that it left nothing behind.
    EXPECT_FALSE(editor->writePreset("   "));
    ASSERT_TRUE(editor->writePreset("  Pad: notte/2  "));
    const auto files = QZSorvelEditor::listPresetFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(files[0].getFileName().containsAnyOf(":/"));
    // The full name survives inside the file, so "Pad: notte/2" is kept there although ':' and '/'
    // cannot appear in the file name.
    EXPECT_EQ(readPreset(files[0].getFileNameWithoutExtension())->getStringAttribute("presetName"), "Pad: notte/2");
}

TEST_F(EditorTest, ProgramStepsWrapAroundAndTheBoxFollows)
{
    const int n = instrument.getNumPrograms();
    ASSERT_GT(n, 1);
    // Stepping back from 0 goes to the last program and stepping on from the last goes to 0; the
    // two steps from 5 check the ordinary moves.
    const struct { int from; bool next; int to; } steps[] { { 0, false, n - 1 }, { n - 1, true, 0 }, { 5, false, 4 }, { 5, true, 6 } };
    for (const auto& s : steps)
    {
        instrument.setCurrentProgram(s.from);
        (s.next ? editor->nextButton : editor->prevButton).triggerClick();
        // triggerClick() only posts the click, so the message loop has to run before the program
        // can have changed.
        qztest::pumpFor(5);
        EXPECT_EQ(instrument.getCurrentProgram(), s.to) << "from " << s.from;
        tick();
        // A ComboBox uses identifier 0 for no selection, so program p has identifier p + 1.
        EXPECT_EQ(editor->presetBox.getSelectedId(), s.to + 1);
    }
    // A name that is in no item is shown as plain text. Clearing it makes the box go back to the
    // current program.
    instrument.presetName = "Non in lista";
    tick();
    EXPECT_EQ(editor->presetBox.getText(), "Non in lista");
    instrument.presetName = {};
    tick();
    EXPECT_EQ(editor->presetBox.getSelectedId(), instrument.getCurrentProgram() + 1);
}

// A factory program set from the header lives outside the parameter tree; a preset saved after it
// names it as the saved state does.
TEST_F(EditorTest, APresetSavedAfterSteppingProgramsNamesTheProgram)
{
    instrument.setCurrentProgram(5);
    editor->nextButton.triggerClick();
    editor->nextButton.triggerClick();
    // Both clicks are posted, and only the second one reaches 7, so the wait looks for the final
    // program.
    qztest::pumpUntil([this] { return instrument.getCurrentProgram() == 7; }, 2000);
    ASSERT_EQ(instrument.getCurrentProgram(), 7);
    ASSERT_TRUE(editor->writePreset("Dopo i programmi"));
    const auto root = readPreset("Dopo i programmi");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getStringAttribute("program"), "7");

    juce::MemoryBlock saved;
    instrument.getStateInformation(saved);
    const auto state = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(state, nullptr);
    // The preset file and the saved state must agree on the program, so the two are compared with
    // each other as well as with "7".
    EXPECT_EQ(state->getStringAttribute("program"), root->getStringAttribute("program"));
}

TEST_F(EditorTest, DiceAndItsUndoThroughTheHeader)
{
    qztest::OnScreen window(*editor, 1440, 900);
    ASSERT_TRUE(editor->writePreset("P1"));
    // The handlers are called directly and take effect before they return, so P1, P2 and P3 hold
    // the state before the dice, after it and after its undo.
    editor->dicePill->onClick();
    ASSERT_TRUE(editor->writePreset("P2"));
    editor->undoDicePill->onClick();
    ASSERT_TRUE(editor->writePreset("P3"));
    auto p1 = paramValues(*readPreset("P1")), p2 = paramValues(*readPreset("P2")), p3 = paramValues(*readPreset("P3"));
    // The dice has to change more than 40 parameters; a handler that did little or nothing would
    // otherwise make the undo check pass by itself.
    EXPECT_GT(differing(p1, p2), 40);
    // The undo goes through the parameters' normalised values: skewed ranges come back within
    // float rounding, not always to the last bit.
    for (const auto& [id, value] : p1)
    {
        const double a = value.getDoubleValue(), b = p3[id].getDoubleValue();
        // The tolerance grows with the value but never falls below 2e-6: a value of 8000 may be
        // off by 0.016, while 0.5 may be off by 0.000002.
        EXPECT_LE(std::abs(a - b), 2e-6 * std::max(1.0, std::abs(a))) << id << " " << value << " -> " << p3[id];
    }

    qztest::Mouse(*editor).click(800, 80, qztest::rightButton);
    ASSERT_TRUE(qztest::waitForMenu());
    const auto items = qztest::menuItems();
    qztest::dismissMenus();
    // Keeps the loop from passing when no entry has that label. The entry must be there but
    // disabled, since the one undo has already been used.
    bool sawUndo = false;
    for (const auto& item : items)
        if (item.text == "Annulla l'ultimo dado")
        {
            sawUndo = true;
            EXPECT_FALSE(item.enabled);
        }
    EXPECT_TRUE(sawUndo);
}

// A preset file's values go through the same cleaning as a saved state, with the editor open:
// not finite or not a number at all keeps the default, too large is the range's end, a number
// followed by text is its number;
// nothing freezes (a knob handed a NaN re-posts it for ever) and nothing raw is saved again.
TEST_F(EditorTest, APresetWithBadValuesLoadsCleanly)
{
    const qztest::Watchdog watchdog("loading presets with bad values", std::chrono::seconds(120));
    qztest::OnScreen window(*editor, 1440, 900);
    const auto folder = QZSorvelEditor::presetFolder();
    ASSERT_TRUE(folder.createDirectory());
    auto& mix = *instrument.apvts.getParameter("distMix");
    const float defaultMix = mix.getDefaultValue();
    const struct
    {
        // This is the whole attribute and not just its value, so the empty case is a PARAM row
        // with no value at all.
        const char* value;
        float expected; // normalised
    } cases[] = {
        { "value=\"nan\"", defaultMix }, { "value=\"inf\"", defaultMix },  { "value=\"-inf\"", defaultMix },
        { "value=\"1e39\"", 1.0f },      { "value=\"-1e39\"", 0.0f },      { "value=\"abc\"", defaultMix },
        { "value=\"0.0z\"", 0.0f },      { "", defaultMix },               { "value=\"0.25\"", 0.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Starts each case from 0.6, which is none of 0, 0.25 and 1, so a load that did nothing
        // cannot pass for one of those results.
        mix.setValueNotifyingHost(0.6f);
        const auto file = folder.getChildFile("bad.qzsorvel");
        ASSERT_TRUE(file.replaceWithText(juce::String("<QZSorvel><PARAM id=\"distMix\" ") + c.value + "/></QZSorvel>"));
        editor->loadPresetFile(file);
        bool reached = false;
        // Posted after the load, so it runs only once the messages queued before it have been
        // handled. If the loop were kept busy without end by a bad value, the flag would not be
        // set in time.
        juce::MessageManager::callAsync([&reached] { reached = true; });
        ASSERT_TRUE(qztest::pumpUntil([&] { return reached; }, 20000));
        tick(2);
        EXPECT_NEAR(mix.getValue(), c.expected, 1e-6f);
        juce::MemoryBlock state;
        instrument.getStateInformation(state);
        const auto saved = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
        const auto* row = saved->getChildByAttribute("id", "distMix");
        ASSERT_NE(row, nullptr);
        // The fallback -1 lies outside the accepted range, so a row saved without a value fails as
        // well.
        const double v = row->getDoubleAttribute("value", -1.0);
        EXPECT_TRUE(std::isfinite(v) && v >= 0.0 && v <= 1.0) << row->getStringAttribute("value");
        // Searches the whole state, not only this row, since a bad value could have spread to
        // another entry.
        EXPECT_FALSE(saved->toString().containsIgnoreCase("nan"));
    }
}
