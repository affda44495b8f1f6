// The header's two file features: the theme pill with "tema.txt", and the preset pill's menu with saving,
// listing and loading host presets.
#include "host_editor/QZDornaEditor.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/HostPresetFiles.h"
#include "host_editor/ThemeFile.h"
#include "host_editor/Utf8.h"
#include "hosting/PluginCatalog.h"
#include "widgets/Palette.h"

// Reads the file on each call and keeps no copy, so the answer follows what was last written
// there.
bool QZDornaEditor::darkPreferred() { return qzd::theme::readDark(qzd::theme::fileIn(qzd::PluginCatalog::dataDir())); }

// Returns at once and the box appears later, so callers carry on without waiting for the user.
void QZDornaEditor::tellUser(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle(title)
                                     .withMessage(message)
                                     .withButton("OK"),
                                 nullptr);
}

// Flips the stored choice, not the open window: the new theme shows when the window is next
// opened, which the closing message explains.
void QZDornaEditor::themeClicked()
{
    // Read before the write, since afterwards the file would already give the new choice.
    const bool wasDark = darkPreferred();
    const bool saved = qzd::theme::writeChoice(qzd::theme::fileIn(qzd::PluginCatalog::dataDir()), !wasDark);
    if (!saved)
    {
        // The choice did not reach the file, so the next window would not show it: say so instead.
        themeButton->text = "NON SALVATO";
        themeButton->repaint();
        tellUser("Tema non salvato", qzd::utf8("Non riesco a scrivere tema.txt: il tema resta quello di prima."));
        return;
    }
    // The pill names the theme just chosen: a stored dark theme becomes light and the pill reads
    // CHIARO.
    themeButton->text = wasDark ? "CHIARO" : "SCURO";
    themeButton->repaint();
    juce::AlertWindow::showAsync(
        juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::InfoIcon)
            .withTitle(wasDark ? "Tema chiaro" : "Tema scuro")
            .withMessage("Il tema cambia quando chiudi e riapri la finestra di QZ-Dorna (vale per tutte le sessioni).")
            .withButton("OK"),
        nullptr);
}

// Builds the menu from the files on disk at each opening and acts on the choice in a callback. Ids
// 1 and 2 are the fixed entries and 100 upwards the files; 0, a dismissed menu, matches no branch.
void QZDornaEditor::showPresetMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Salva preset...");
    const auto folder = qzd::presets::folder();
    const auto files = qzd::presets::list(folder);
    if (!files.isEmpty())
    {
        menu.addSectionHeader("I tuoi preset");
        for (int i = 0; i < files.size(); ++i)
        {
            const auto name = files[i].getFileNameWithoutExtension();
            // The id carries the index, so files[3] has id 103 and the callback subtracts 100. The
            // last argument ticks the preset whose name the processor holds.
            menu.addItem(100 + i, name, true, name == processor.presetName);
        }
    }
    menu.addSeparator();
    menu.addItem(2, "Apri la cartella dei preset");

    // The menu outlives this method and the editor may be closed while it is open, so the callback
    // checks this pointer before touching the editor.
    juce::Component::SafePointer<QZDornaEditor> safe(this);
    // The file list is captured by value: an id then still means the file the user saw, even if
    // the folder has changed since.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(presetButton.get()), [safe, files, folder](int r) {
        if (safe == nullptr)
            return;
        if (r == 2)
        {
            // The folder may not exist before the first save, so it is made before being shown.
            folder.createDirectory();
            folder.revealToUser();
        }
        else if (r == 1)
        {
            auto* box = new juce::AlertWindow("Salva preset di QZ-Dorna",
                                              "Salva tutto: Sorvel, i due strumenti con il loro suono, mix, EQ e Paletta.",
                                              juce::MessageBoxIconType::NoIcon, safe.getComponent());
            box->addTextEditor("name", safe->processor.presetName, "Nome");
            box->addButton("SALVA", 1, juce::KeyPress(juce::KeyPress::returnKey));
            box->addButton("ANNULLA", 0, juce::KeyPress(juce::KeyPress::escapeKey));
            // The box deletes itself when dismissed (the last argument), but only after this
            // callback has run, so the field can still be read inside it. The editor is checked
            // again, as it may have closed while the user was typing.
            box->enterModalState(true, juce::ModalCallbackFunction::create([safe, box](int result) {
                                     if (safe == nullptr || result != 1)
                                         return;
                                     auto* field = box->getTextEditor("name");
                                     safe->savePresetNamed(field != nullptr ? field->getText() : juce::String());
                                 }),
                                 true);
        }
        else if (r >= 100 && r - 100 < files.size())
            safe->loadPresetFile(files[r - 100]);
    });
}

// Saves the processor's whole state under the cleaned name. A name left empty by the cleaning
// saves nothing and shows no message; an existing preset of the same name is replaced.
void QZDornaEditor::savePresetNamed(const juce::String& typed)
{
    const auto name = qzd::presets::nameFromTyped(typed);
    if (name.isNotEmpty())
    {
        // The state carries the preset's name, so the name is set before the state is taken; it is put back
        // when the file could not be written, so the pill never names a preset that is not on disk.
        const auto previous = processor.presetName;
        processor.presetName = name;
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        const auto folder = qzd::presets::folder();
        if (!qzd::presets::write(folder, name, state))
        {
            processor.presetName = previous;
            tellUser("Preset non salvato",
                     "Non riesco a scrivere il preset in " + folder.getFullPathName() + ": niente è cambiato.");
        }
    }
    refreshTexts();
}

// Checks the file fully before the processor is touched, so a refused file leaves the sound and
// the preset name as they were.
void QZDornaEditor::loadPresetFile(const juce::File& file)
{
    juce::MemoryBlock data;
    const auto result = qzd::presets::read(file, data);
    if (result == qzd::presets::ReadResult::ok)
    {
        processor.setStateInformation(data.getData(), (int) data.getSize());
        // Set after the state, which carries the name it was saved under: a file renamed on disk
        // thus shows its present name.
        processor.presetName = file.getFileNameWithoutExtension();
    }
    else if (const auto why = qzd::presets::refusalText(result, file); why.isNotEmpty())
        tellUser("Preset non caricato", why);
    // Runs after a refusal too, so the texts match the processor on either path.
    refreshTexts();
}
