// The header's preset box, program stepping, saving presets and the dice with its menu.
#include "sorvel_editor/SorvelEditor.h"

#include "platform/SafeXml.h"

using namespace qzui;

namespace
{
// writePreset stores the instrument's extra state as a child beside the parameters, and
// loadPresetFile looks it up by this type, so presets already on disk depend on the spelling of
// both identifiers.
const juce::Identifier extraType { "EXTRA" };
const juce::Identifier presetNameProperty { "presetName" };
} // namespace

// Only names the folder and does not create it; writePreset and the dice menu call createDirectory
// themselves before they use it.
juce::File QZSorvelEditor::presetFolder()
{
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory).getChildFile("QZ-Sorvel").getChildFile("Preset");
}

// Subfolders are not searched. A folder that does not exist yet gives an empty list, and
// rebuildPresetList then leaves out the user section.
juce::Array<juce::File> QZSorvelEditor::listPresetFiles()
{
    auto files = presetFolder().findChildFiles(juce::File::findFiles, false, "*.qzsorvel");
    // Sorted by name ignoring case, whatever the file system's own order.
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0;
    });
    return files;
}

// Bounds are in canvas units, because everything here is a child of root, which resized() scales
// to the window.
void QZSorvelEditor::buildHeaderControls()
{
    root.addAndMakeVisible(presetBox);
    presetBox.setBounds(672, 30, 280, 30);
    presetBox.onChange = [this] { onPresetChosen(); };
    root.addAndMakeVisible(prevButton);
    prevButton.setBounds(640, 30, 28, 30);
    prevButton.onClick = [this] { stepProgram(-1); };
    root.addAndMakeVisible(nextButton);
    nextButton.setBounds(956, 30, 28, 30);
    nextButton.onClick = [this] { stepProgram(1); };

    savePill = adopt(std::make_unique<qzui::Pill>("SALVA", col::muschio));
    savePill->setBounds(640, 68, 110, 26);
    savePill->onClick = [this] { savePreset(); };
    dicePill = adopt(std::make_unique<qzui::Pill>("DADO", col::rosso));
    dicePill->on = true;
    dicePill->setBounds(758, 68, 110, 26);
    dicePill->onClick = [this] { instrument.dice(); };
    dicePill->onRightClick = [this] { showDiceMenu(); };
    undoDicePill = adopt(std::make_unique<qzui::Pill>("ANNULLA DADO", col::rosso));
    undoDicePill->setBounds(876, 68, 108, 26);
    undoDicePill->onClick = [this] { instrument.undoDice(); };
    for (auto* pill : { savePill, dicePill, undoDicePill })
        root.addAndMakeVisible(pill);
}

// Programs take ids 1 to n, since a combo box reserves 0 for "nothing selected", and files take
// firstPresetFileId upwards. The number of programs must therefore stay below firstPresetFileId,
// or onPresetChosen would take a program for a file. The items and presetFiles are refilled
// together because a file's id is its position in that array.
void QZSorvelEditor::rebuildPresetList()
{
    // Clearing a box that has a selection would otherwise fire onChange and run onPresetChosen in
    // the middle of the rebuild.
    presetBox.clear(juce::dontSendNotification);
    const int n = instrument.getNumPrograms();
    for (int i = 0; i < n; ++i)
        presetBox.addItem(instrument.getProgramName(i), i + 1);
    presetFiles = listPresetFiles();
    if (!presetFiles.isEmpty())
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading("I MIEI PRESET");
        for (int j = 0; j < presetFiles.size(); ++j)
            presetBox.addItem(presetFiles[j].getFileNameWithoutExtension(), firstPresetFileId + j);
    }
    // -2 lies outside the program indices 0 to n - 1, so a comparison of lastProgram with a real
    // program finds them different.
    lastProgram = -2;
}

// Turns the chosen id back into an index: id 3 is program 2, and firstPresetFileId + 2 is
// presetFiles[2].
void QZSorvelEditor::onPresetChosen()
{
    const int id = presetBox.getSelectedId();
    if (id <= 0)
        return;
    if (id < firstPresetFileId)
    {
        // Choosing the program that is already current does nothing, unless a preset name is set:
        // then the same item leads back from the loaded preset to the plain program.
        if (!(id == instrument.getCurrentProgram() + 1 && instrument.presetName.isEmpty()))
            instrument.setCurrentProgram(id - 1);
        return;
    }
    // The file this item was made for, not whatever sits at its position in the folder now.
    const int j = id - firstPresetFileId;
    if (j < presetFiles.size())
        loadPresetFile(presetFiles[j]);
}

// All the checks come before the first apply call, so a file that has vanished since the list was
// built, fails to parse or has another root tag leaves the instrument as it was.
void QZSorvelEditor::loadPresetFile(const juce::File& file)
{
    if (!file.existsAsFile())
        return;
    const auto xml = qzd::parseXmlFileSafely(file); // bytes checked before any text is made of them
    const auto type = instrument.apvts.state.getType();
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(type.toString()))
        return;
    const auto loaded = juce::ValueTree::fromXml(*xml);
    // A root spelled in another case is taken in the exact type, so a later exact-type restore
    // of the instrument's state still recognises it.
    juce::ValueTree tree(type);
    tree.copyPropertiesAndChildrenFrom(loaded, nullptr);
    // A file without this child yields an invalid tree here, and applyExtraState is called with it
    // all the same.
    instrument.applyExtraState(tree.getChildWithName(extraType));
    instrument.applyParameterTree(tree); // the same cleaning as a saved state's
    instrument.presetName = tree.hasProperty(presetNameProperty) ? tree[presetNameProperty].toString()
                                                                 : file.getFileNameWithoutExtension();
}

// Steps with wrap-around. In C++ the remainder of a negative number is negative, hence the added
// n: with 10 programs, one step back from 0 gives (-1 % 10 + 10) % 10 = 9, and one step on from 9
// gives 0.
void QZSorvelEditor::stepProgram(int delta)
{
    const int n = instrument.getNumPrograms();
    if (n <= 0)
        return;
    const int c = instrument.getCurrentProgram();
    instrument.setCurrentProgram(((c + delta) % n + n) % n);
}

// The typed name and the file name may differ: "Pad/1" is written to Pad1.qzsorvel, while the
// presetName property keeps "Pad/1" for loading. Returns false when no legal character is left, or
// when the folder or the file cannot be written; presetName and the preset box change only after a
// successful write.
bool QZSorvelEditor::writePreset(const juce::String& typedName)
{
    const auto name = typedName.trim();
    const auto fileName = juce::File::createLegalFileName(name);
    if (fileName.isEmpty())
        return false;
    const auto folder = presetFolder();
    if (!folder.createDirectory())
        return false;
    auto state = instrument.parameterTreeToSave();
    // "program" is kept out of the live tree (hosts set programs from any thread); a saved copy
    // carries it as the saved state does.
    if (instrument.programSaved.load())
        state.setProperty("program", instrument.getCurrentProgram(), nullptr);
    // An EXTRA child already in the tree has to go first: loading takes the first child of that
    // type, so the older one would win over the one appended here. With none present the removal
    // does nothing.
    state.removeChild(state.getChildWithName(extraType), nullptr);
    state.appendChild(instrument.extraState(), nullptr);
    state.setProperty(presetNameProperty, name, nullptr);
    const auto xml = state.createXml();
    if (xml == nullptr || !xml->writeTo(folder.getChildFile(fileName + ".qzsorvel")))
        return false;
    instrument.presetName = name;
    rebuildPresetList();
    return true;
}

void QZSorvelEditor::savePreset()
{
    auto* window = new juce::AlertWindow("Salva il preset", "Nome del preset (finisce in Musica > QZ-Sorvel > Preset):",
                                         juce::MessageBoxIconType::NoIcon);
    window->addTextEditor("name", instrument.presetName.isEmpty() ? juce::String("Mio preset") : instrument.presetName);
    window->addButton("Salva", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Annulla", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The dialog is asynchronous, so the editor may be closed before it is answered; the safe
    // pointers then read null and nothing is saved. The window deletes itself on dismissal (the
    // final true), but only after this callback has read the text.
    juce::Component::SafePointer<QZSorvelEditor> self(this);
    juce::Component::SafePointer<juce::AlertWindow> dialog(window);
    window->enterModalState(true, juce::ModalCallbackFunction::create([self, dialog](int result) {
                                if (result != 1 || self == nullptr || dialog == nullptr)
                                    return;
                                self->writePreset(dialog->getTextEditorContents("name"));
                            }),
                            true);
}

void QZSorvelEditor::showDiceMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Dado: un suono nuovo a caso");
    menu.addItem(2, "Annulla l'ultimo dado", instrument.diceUndo != nullptr);
    menu.addSeparator();
    menu.addItem(3, "Apri la cartella dei miei preset");
    juce::Component::SafePointer<QZSorvelEditor> self(this);
    // A dismissed menu returns 0, which matches no branch. The folder is created before it is
    // opened because it may not exist until a first preset is saved.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(dicePill), [self](int result) {
        if (self == nullptr)
            return;
        if (result == 1)
            self->instrument.dice();
        else if (result == 2)
            self->instrument.undoDice();
        else if (result == 3)
        {
            const auto folder = presetFolder();
            if (folder.createDirectory())
                folder.startAsProcess();
        }
    });
}
