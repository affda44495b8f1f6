// The instrument editor's frame: construction, the scaled canvas, pages and tabs, the edited slot,
// the selected effect, the visibility groups and file drop.
#include "sorvel_editor/SorvelEditor.h"

#include "resources/Pictures.h"

using namespace qzui;

namespace
{
struct TabInfo
{
    const char* text;
    juce::Colour (*accent)();
};

// The order is that of the pages and of the builders array in the constructor: one index picks the
// tab, its page and its builder. The accents are functions so that each colour is read when
// buildTabs asks for it, not during static initialisation.
const TabInfo tabInfo[6] {
    { "SUONO", [] { return col::rosso; } },
    { "CAMPIONATORE", [] { return col::arancio; } },
    { "INVILUPPO E FILTRO", [] { return col::blu; } },
    { "GENERATORE", [] { return col::muschio; } },
    { "ARPEGGIO E CELLE", [] { return col::ocra; } },
    { "EFFETTI", [] { return col::turchese; } },
};

void setVisibleAll(const QZSorvelEditor::Group& group, bool visible)
{
    for (auto* c : group)
        c->setVisible(visible);
}
} // namespace

// The order matters. The builders must run before setEditSlot, which uses sampleList, waveView and
// zoneStrip without null checks, and the edited slot and effect are set before the first page is
// shown.
QZSorvelEditor::QZSorvelEditor(QZSorvelProcessor& p)
    : juce::AudioProcessorEditor(p), instrument(p), generatorView(p)
{
    setLookAndFeel(&lookAndFeel);
    setOpaque(true); // paint() fills the whole window: whatever holds the editor need not paint under it
    picture = juce::ImageCache::getFromMemory(BinaryData::albero_jpg, BinaryData::albero_jpgSize);
    makeBackdrop();

    addAndMakeVisible(root);
    root.setBounds(0, 0, canvasWidth, canvasHeight);
    root.addAndMakeVisible(back);
    back.setBounds(0, 0, canvasWidth, canvasHeight);
    for (auto& page : pages)
    {
        root.addChildComponent(page);
        page.setBounds(0, 0, canvasWidth, canvasHeight);
        // The pages cover the whole canvas, so a page itself lets clicks through to what lies
        // beneath it, while its child controls still receive theirs.
        page.setInterceptsMouseClicks(false, true);
    }
    buildTabs();

    const std::array<void (QZSorvelEditor::*)(), 6> builders { &QZSorvelEditor::buildSound, &QZSorvelEditor::buildSampler,
                                                               &QZSorvelEditor::buildEnvFilter, &QZSorvelEditor::buildGenerator,
                                                               &QZSorvelEditor::buildArpCells, &QZSorvelEditor::buildFx };
    for (int i = 0; i < 6; ++i)
    {
        buildPage = i;
        (this->*builders[(size_t) i])();
    }
    openGroup = nullptr;

    keyboard = std::make_unique<qzui::Keyboard>(instrument.keyboardState, 24, 96);
    root.addAndMakeVisible(*keyboard);
    keyboard->setBounds(16, 756, 1408, 134);
    buildHeaderControls();

    rebuildPresetList();
    setEditSlot(0);
    selectFx(0);
    showPage(1);

    setResizable(true, true);
    setResizeLimits(720, 450, 2880, 1800);
    // The limits and the starting size all have the ratio 1.6 (1200 / 750). resized() scales by
    // width alone and relies on this for the height to fit.
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio(1.6);
    setSize(1200, 750);

    startTimer(33);
    // The logo is a child of the editor and not of root, so the canvas scale does not apply to it
    // and placeIn gets the real window size.
    addAndMakeVisible(logo);
    logo.placeIn(getWidth(), getHeight());
    logo.toFront(false);
}

// The timer stops first so that no tick meets a half-destroyed editor. The look-and-feel is
// detached before the member it points to dies, and the attachments go while the controls they are
// tied to still exist.
QZSorvelEditor::~QZSorvelEditor()
{
    stopTimer();
    setLookAndFeel(nullptr);
    attachments.clear();
}

void QZSorvelEditor::buildTabs()
{
    for (int i = 0; i < 6; ++i)
    {
        auto& tab = tabs[(size_t) i];
        const auto accent = tabInfo[i].accent();
        tab.setButtonText(tabInfo[i].text);
        tab.getProperties().set("tab", true);
        // Stored as a signed int because juce::var has no constructor for an unsigned 32-bit
        // value; the bits stay the same, so a cast back restores the colour.
        tab.getProperties().set("accent", (int) accent.getARGB());
        tab.setBounds(16 + 234 * i, 116, 226, 30);
        tab.onClick = [this, i] { showPage(i); };
        root.addAndMakeVisible(tab);
    }
}

void QZSorvelEditor::paint(juce::Graphics& g)
{
    g.fillAll(col::bg);
}

void QZSorvelEditor::resized()
{
    // A window half as wide as the canvas gives 0.5. The children keep their canvas coordinates,
    // and only root's transform changes.
    const float s = (float) getWidth() / (float) canvasWidth;
    root.setTransform(juce::AffineTransform::scale(s));
    logo.placeIn(getWidth(), getHeight());
    logo.toFront(false);
}

void QZSorvelEditor::showPage(int n)
{
    shownPage = juce::jlimit(0, 5, n);
    for (int i = 0; i < 6; ++i)
    {
        pages[(size_t) i].setVisible(i == shownPage);
        tabs[(size_t) i].setToggleState(i == shownPage, juce::dontSendNotification);
    }
    // A map replaced while another page showed is taken up before anything on this page acts.
    if (shownPage == 1 && sampleList != nullptr && instrument.libraryChanges.load() != lastLibraryChanges)
    {
        // Noting the count marks this change as taken up, so showing the page again does not reset
        // the slot's view without a new change.
        lastLibraryChanges = instrument.libraryChanges.load();
        setEditSlot(editSlot);
    }
    refreshVisibility();
    back.repaint();
}

// The index is clamped to the nine effects, and tiles that do not exist are skipped.
void QZSorvelEditor::selectFx(int index)
{
    selectedFx = juce::jlimit(0, 8, index);
    for (int k = 0; k < 9; ++k)
        if (auto* tile = fxTiles[(size_t) k])
        {
            tile->selected = k == selectedFx;
            tile->repaint();
        }
    refreshVisibility();
}

// Works everything out afresh from editSlot, selectedFx and the two mode parameters, so it can be
// called at any time and must be called after one of them changes. With slot 1 edited and bMode at
// 3, modeGroups[1][3] is the only one of the ten mode groups shown. A component placed in several
// groups ends up as the last call sets it.
void QZSorvelEditor::refreshVisibility()
{
    setVisibleAll(slotGroups[0], editSlot == 0);
    setVisibleAll(slotGroups[1], editSlot == 1);
    const int modes[2] { (int) *instrument.apvts.getRawParameterValue("aMode"),
                         (int) *instrument.apvts.getRawParameterValue("bMode") };
    for (int slot = 0; slot < 2; ++slot)
        for (int k = 0; k < 5; ++k)
            setVisibleAll(modeGroups[(size_t) slot][(size_t) k], editSlot == slot && modes[slot] == k);
    for (int k = 0; k < 9; ++k)
        setVisibleAll(fxGroups[(size_t) k], selectedFx == k);
    if (removeMinePill != nullptr)
        removeMinePill->setVisible(instrument.slotMaps[(size_t) editSlot] != nullptr);
}

// Any positive number means slot 1, anything else slot 0. The list must get its slot before
// follow() is called, because follow looks up the map through it.
void QZSorvelEditor::setEditSlot(int slot)
{
    editSlot = slot > 0 ? 1 : 0;
    for (int i = 0; i < 2; ++i)
        if (auto* pill = slotPills[(size_t) i])
        {
            pill->on = i == editSlot;
            pill->repaint();
        }
    const auto colour = editSlot == 0 ? col::rosso : col::blu;
    sampleList->slot = editSlot;
    sampleList->colour = colour;
    waveView->colour = colour;
    waveView->bindSlot(editSlot);
    zoneStrip->slot = editSlot;
    zoneStrip->colour = colour;

    const auto sample = currentSample();
    waveView->sample = sample;
    zoneStrip->sample = sample;
    if (sample != nullptr)
    {
        sampleList->follow(sample);
        sampleList->repaint();
    }
    waveView->setView(0.0f, 1.0f);
    waveView->repaint();
    refreshVisibility();
    back.repaint();
}

sg::SamplePtr QZSorvelEditor::currentSample() const
{
    const auto& map = instrument.slotMaps[(size_t) editSlot];
    if (map == nullptr || map->samples.empty())
        return nullptr;
    const int n = (int) map->samples.size();
    // The stored row may come from a longer map, so it is clamped: row 7 in a map of 3 samples
    // gives the last one, row 2.
    return map->samples[(size_t) juce::jlimit(0, n - 1, instrument.selectedSample[editSlot].load())];
}

// Turns a bare pointer back into a shared one. The argument is only compared and never
// dereferenced, so a pointer to a sample that no longer exists simply gives null.
sg::SamplePtr QZSorvelEditor::findInSlotMap(const sg::Sample* sample) const
{
    const auto& map = instrument.slotMaps[(size_t) editSlot];
    if (map == nullptr || sample == nullptr)
        return nullptr;
    for (const auto& s : map->samples)
        if (s.get() == sample)
            return s;
    return nullptr;
}

bool QZSorvelEditor::isInterestedInFileDrag(const juce::StringArray&)
{
    return true;
}

void QZSorvelEditor::filesDropped(const juce::StringArray& files, int, int)
{
    collectInto(editSlot, files);
    showPage(1);
}

void QZSorvelEditor::collectInto(int slot, const juce::StringArray& paths)
{
    const auto& loader = *instrument.userLoaders[(size_t) slot];
    // While the loader is busy, userFiles does not yet show the list being loaded, so the loader's
    // latest list is counted instead; otherwise two quick drops could both claim the same room. A
    // full slot leaves room for 0 files, never a negative number.
    const int held = loader.isBusy() ? loader.latestList().size() : instrument.userFiles[(size_t) slot].size();
    const int room = std::max(0, QZSorvelProcessor::maxUserFiles - held);
    juce::Component::SafePointer<QZSorvelEditor> self(this);
    // The slot is captured by value, so the files go where they were dropped even if the user
    // changes slot before the search ends. The safe pointer covers an editor closed in the
    // meantime.
    dropCollector.collect(paths, room, [self, slot](qzse::Collected found) {
        if (self == nullptr)
            return;
        self->instrument.addUserFiles(slot, found.files);
        // The folders were searched here, so the instrument saw only files: the cut is ours to
        // report, through the slot's own notice.
        if (found.cut)
            self->instrument.folderSearchCut[slot] = true;
    });
}
