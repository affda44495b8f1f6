/*
 * Shows the shared catalogue's instruments as a filterable list and sends the chosen one to a
 * single lane of the processor. A change message from the catalogue or an edit in the search field
 * leads to refresh, which rebuilds both arrays; the list then reads its rows from the filtered
 * one. A choice in the list goes through loadSelected, a file picked by hand through
 * addAndLoadFile, which also enters it in the catalogue. The owner calls tick regularly to update
 * the scan progress and the marks in the rows. The scan question and the file chooser answer
 * later, so their callbacks first test whether the browser still exists.
 */
#include "host_editor/PluginBrowser.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/Utf8.h"
#include "widgets/Palette.h"

namespace qzd
{
PluginBrowser::PluginBrowser(QZDornaProcessor& p, int s) : processor(p), slot(s)
{
    // The pills are declared with an empty colour and take the palette's blue as it stands when
    // the browser is built.
    for (auto* pill : { &refreshButton, &scanButton, &browseButton, &loadButton })
        pill->colour = qzui::col::blu;

    search.setTextToShowWhenEmpty("cerca per nome o marca...", qzui::col::dim);
    search.setFont(qzui::font(13.0f, false));
    search.setColour(juce::TextEditor::backgroundColourId, qzui::col::panel);
    search.setColour(juce::TextEditor::textColourId, qzui::col::text);
    search.setColour(juce::TextEditor::outlineColourId, qzui::col::pillLine);
    search.setColour(juce::TextEditor::focusedOutlineColourId, qzui::col::blu);
    search.onTextChange = [this] { refresh(); };

    list.setRowHeight(30);
    list.setOutlineThickness(1);
    list.setColour(juce::ListBox::backgroundColourId, qzui::col::screen);
    list.setColour(juce::ListBox::outlineColourId, qzui::col::border);
    list.setMultipleSelectionEnabled(false);

    refreshButton.onClick = [this] { processor.catalog->refreshAudioUnits(); };
    scanButton.onClick = [this] { askToScan(); };
    browseButton.onClick = [this] { browseFile(); };
    loadButton.onClick = [this] { loadSelected(); };
    loadButton.text = "CARICA NELLO STRUMENTO " + letter();
    loadButton.solid = true;

    for (juce::Component* c : { (juce::Component*) &search, (juce::Component*) &list, (juce::Component*) &refreshButton,
                                (juce::Component*) &scanButton, (juce::Component*) &browseButton,
                                (juce::Component*) &loadButton })
        addAndMakeVisible(c);
    processor.catalog->addChangeListener(this);
    // The listener reports later changes only, so the first fill is made by hand.
    refresh();
}

PluginBrowser::~PluginBrowser()
{
    *alive = false;
    // The catalogue is shared and can outlive this browser; left registered, it would call a
    // deleted listener.
    processor.catalog->removeChangeListener(this);
}

void PluginBrowser::resized()
{
    const int w = getWidth(), h = getHeight();
    search.setBounds(16, 40, 360, 30);
    refreshButton.setBounds(388, 40, 120, 30);
    scanButton.setBounds(516, 40, 120, 30);
    browseButton.setBounds(644, 40, 150, 30);
    // The list ends at h - 60, ten pixels above the load button: with h = 800 it covers 80 to 740
    // and the button starts at 750.
    list.setBounds(16, 80, w - 32, h - 140);
    loadButton.setBounds(16, h - 50, 220, 36);
}

void PluginBrowser::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 0x09));
    g.fillRoundedRectangle(0.0f, 1.5f, w, h, 10.0f);
    g.setColour(qzui::col::card.withAlpha((juce::uint8) (qzui::col::darkTheme ? 0xED : 0xD6)));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 12.0f);
    g.setColour(qzui::col::border.withAlpha((juce::uint8) 0xCC));
    g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 12.0f, 1.0f);
    g.setColour(qzui::col::blu);
    g.fillRoundedRectangle(14.0f, 11.0f, 3.0f, 14.0f, 1.5f);
    g.setFont(qzui::font(11.5f, true));
    g.drawText("STRUMENTI INSTALLATI", 24, 10, 200, 16, juce::Justification::centredLeft, true);
    g.setColour(qzui::col::dim);
    g.setFont(qzui::font(10.0f, false));
    g.drawText(countText(), 180, 11, 500, 15, juce::Justification::centredLeft, true);
    g.setColour(qzui::col::text);
    g.setFont(qzui::font(11.0f, false));
    g.drawText(status, 250, getHeight() - 50, getWidth() - 266, 36, juce::Justification::centredLeft, true);
}

juce::String PluginBrowser::countText() const
{
    return juce::String(shown.size()) + " di " + juce::String(all.size())
           + utf8("  ·  doppio clic per caricare nello strumento ") + letter();
}

void PluginBrowser::refresh()
{
    all = processor.catalog->instruments();
    shown.clear();
    // Spaces around the search text are dropped, so a field holding only blanks lists everything.
    // A row passes when its name or its maker contains the text, in upper or lower case.
    const auto needle = search.getText().trim();
    for (const auto& d : all)
        if (needle.isEmpty() || d.name.containsIgnoreCase(needle) || d.manufacturerName.containsIgnoreCase(needle))
            shown.add(d);
    list.updateContent();
    repaint();
}

void PluginBrowser::tick()
{
    auto& catalog = *processor.catalog;
    const bool scanning = catalog.isThreadRunning();
    juce::String t;
    if (scanning)
    {
        juce::String name;
        {
            // The lock is held just long enough to copy the name; the text is then built from the
            // copy without keeping the lock.
            const juce::ScopedLock sl(catalog.lock);
            name = catalog.scanName;
        }
        const float progress = catalog.progress.load();
        // Only what follows the last slash is shown: "/usr/lib/vst3/Foo.vst3" at 0.42 gives
        // "Foo.vst3  (42%)". A name without a slash stays whole, and a progress that is not finite
        // reads as 0%.
        t = "Cerco i VST3: " + name.fromLastOccurrenceOf("/", false, false) + "  ("
            + juce::String(juce::roundToInt(std::isfinite(progress) ? progress * 100.0f : 0.0f)) + "%)";
    }
    scanButton.setEnabled(!scanning);
    // The panel is repainted only when the line changes. Once the scan ends t is empty, which
    // differs from the last progress text and so clears it.
    if (t != status)
    {
        status = t;
        repaint();
    }
    // The rows are redrawn on every tick because the IN USO mark depends on the slot's state, not
    // on the catalogue's messages.
    list.repaint();
}

int PluginBrowser::getNumRows() { return shown.size(); }

bool PluginBrowser::inUse(const juce::PluginDescription& d) const
{
    // During a load the pending description decides, so the mark moves to the new instrument at
    // once. Otherwise the slot's description counts only while an instance exists.
    const auto& s = processor.slots[(size_t) slot];
    if (s.loading)
        return s.pendingDesc.fileOrIdentifier == d.fileOrIdentifier;
    return s.instance != nullptr && s.desc.fileOrIdentifier == d.fileOrIdentifier;
}

void PluginBrowser::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox may ask its model to paint rows past the end, so the row is checked before it is
    // used as an index.
    if (row < 0 || row >= shown.size())
        return;
    const auto& d = shown.getReference(row);
    if (selected)
        g.fillAll(qzui::col::blu.withAlpha((juce::uint8) 0x1F));
    else if (row % 2 == 1)
        g.fillAll(qzui::col::module.withAlpha((juce::uint8) 0x99));

    g.setColour(qzui::col::text);
    g.setFont(qzui::font(13.0f, true));
    g.drawText(d.name, 12, 0, 380, height, juce::Justification::centredLeft, true);
    g.setColour(qzui::col::dim);
    g.setFont(qzui::font(12.0f, false));
    g.drawText(d.manufacturerName, 400, 0, 300, height, juce::Justification::centredLeft, true);

    const auto badge = d.pluginFormatName == "AudioUnit" ? juce::String("AU") : d.pluginFormatName;
    // In a row 680 wide and 30 high the badge spans x 610 to 666 and the IN USO mark 530 to 600,
    // which leaves ten pixels between them.
    const juce::Rectangle<float> badgeBox((float) width - 70.0f, 6.0f, 56.0f, (float) height - 12.0f);
    g.setColour(badge == "AU" ? qzui::col::blu.withAlpha((juce::uint8) 0x26) : qzui::col::ocra.withAlpha((juce::uint8) 0x33));
    g.fillRoundedRectangle(badgeBox, 5.0f);
    g.setColour(qzui::col::text);
    g.setFont(qzui::font(10.0f, true));
    g.drawText(badge, badgeBox, juce::Justification::centred, true);

    if (inUse(d))
    {
        const juce::Rectangle<float> mark((float) width - 150.0f, 6.0f, 70.0f, (float) height - 12.0f);
        g.setColour(qzui::col::muschio);
        g.fillRoundedRectangle(mark, 5.0f);
        g.setColour(juce::Colours::white);
        g.drawText("IN USO", mark, juce::Justification::centred, true);
    }
}

void PluginBrowser::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    // loadSelected takes its row from the list's selection, so the clicked row is selected first
    // and both ways of loading share one path.
    list.selectRow(row, true, true);
    loadSelected();
}

void PluginBrowser::changeListenerCallback(juce::ChangeBroadcaster*) { refresh(); }

void PluginBrowser::loadSelected()
{
    const int row = list.getSelectedRow(0);
    // With nothing selected getSelectedRow gives -1 and the call does nothing.
    if (row < 0 || row >= shown.size())
        return;
    processor.loadSlot(slot, shown[row], juce::MemoryBlock());
    repaint();
}

void PluginBrowser::askToScan()
{
    std::weak_ptr<bool> weak = alive;
    // The box may outlive the browser; its own hold on the shared catalogue keeps the scan's owner alive.
    juce::SharedResourcePointer<PluginCatalog> catalog;
    juce::AlertWindow::showAsync(
        juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::QuestionIcon)
            .withTitle("Cercare gli strumenti VST3?")
            .withMessage(utf8("Per leggere i VST3 bisogna aprirli uno per uno. Se uno strumento è difettoso può chiudere "
                              "la DAW: la volta dopo viene saltato. Gli Audio Unit invece si leggono dal sistema senza "
                              "aprirli (AGGIORNA AU)."))
            .withButton("CERCA")
            .withButton("ANNULLA"),
        [weak, catalog](int result) {
            // Result 1 is the first button, CERCA. If the browser has gone by the time of the
            // answer, no scan begins.
            if (result != 1 || weak.expired())
                return;
            // The catalogue is shared, so a scan may have begun elsewhere while the question was
            // open. Progress goes back to zero before the thread starts, so that tick does not
            // show the figure of the previous scan.
            if (!catalog->isThreadRunning())
            {
                catalog->progress = 0.0f;
                catalog->startThread(juce::Thread::Priority::low);
            }
        });
}

juce::File PluginBrowser::defaultPluginFolder()
{
    // The order is the preference: the user's own folder wins over the two system folders, and the
    // home folder is the fallback when none of them exists.
    const juce::File candidates[] = { juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".vst3"),
                                      juce::File("/usr/lib/vst3"), juce::File("/usr/local/lib/vst3") };
    for (const auto& f : candidates)
        if (f.isDirectory())
            return f;
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// Audio Units exist only on macOS.
juce::String PluginBrowser::chooserTitle()
{
#if JUCE_MAC
    return "Scegli uno strumento (.component o .vst3)";
#else
    return "Scegli uno strumento (.vst3)";
#endif
}

juce::String PluginBrowser::chooserPatterns()
{
#if JUCE_MAC
    return "*.component;*.vst3";
#else
    return "*.vst3";
#endif
}

void PluginBrowser::browseFile()
{
    // A VST3 bundle is a folder on this system, so folders can be chosen as well as files.
    chooser = std::make_unique<juce::FileChooser>(chooserTitle(), defaultPluginFolder(), chooserPatterns());
    std::weak_ptr<bool> weak = alive;
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                             | juce::FileBrowserComponent::canSelectDirectories,
                         [this, weak](const juce::FileChooser& fc) {
                             // The callback holds a plain pointer to the browser, so this test has
                             // to come before any use of a member.
                             if (weak.expired())
                                 return;
                             const auto file = fc.getResult();
                             // An empty file means the chooser was cancelled, which ends quietly
                             // without the warning box.
                             if (file == juce::File())
                                 return;
                             if (!addAndLoadFile(file))
                                 juce::AlertWindow::showAsync(
                                     juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::WarningIcon)
                                         .withTitle("Nessuno strumento")
                                         .withMessage(utf8("In questo file non c'è uno strumento che QZ-Dorna possa caricare."))
                                         .withButton("OK"),
                                     nullptr);
                         });
}

bool PluginBrowser::addAndLoadFile(const juce::File& file)
{
    juce::OwnedArray<juce::PluginDescription> found;
    auto& formats = processor.slots[(size_t) slot].formats;
    // Each format the lane's slot offers is asked about the file, and their finds collect in one
    // array in the order of the formats.
    for (auto* format : formats.getFormats())
        format->findAllTypesForFile(found, file.getFullPathName());
    for (auto* d : found)
    {
        if (!d->isInstrument)
            continue;
        // The instrument is listed and saved before the load is requested, so its entry does not
        // depend on how the load ends. True means that an instrument was found and handed to
        // loadSlot, not that it is ready to play.
        auto& catalog = *processor.catalog;
        catalog.addType(*d);
        catalog.save();
        catalog.sendChangeMessage();
        processor.loadSlot(slot, *d, juce::MemoryBlock());
        return true;
    }
    return false;
}
} // namespace qzd
