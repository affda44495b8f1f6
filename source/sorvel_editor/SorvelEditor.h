#pragma once
// The built-in instrument's editor: a 1440 x 900 design canvas scaled to the window, with a
// painted header, six pages of controls and views, presets and dice, and the on-screen keyboard.
// Everything runs on the message thread; a 33 ms timer follows the instrument's public state.
#include "sorvel/SorvelProcessor.h"
#include "sorvel_editor/CellGrid.h"
#include "sorvel_editor/DropCollector.h"
#include "sorvel_editor/EnvGraph.h"
#include "sorvel_editor/FilterGraph.h"
#include "sorvel_editor/GeneratorView.h"
#include "sorvel_editor/Keyboard.h"
#include "widgets/KeptPicture.h"
#include "sorvel_editor/SampleList.h"
#include "sorvel_editor/StudioLogo.h"
#include "sorvel_editor/TextLine.h"
#include "sorvel_editor/WaveView.h"
#include "sorvel_editor/ZoneStrip.h"
#include "sorvel_editor/Kit.h"
#include "widgets/ParameterLinks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class QZSorvelEditor : public juce::AudioProcessorEditor,
                       public juce::FileDragAndDropTarget,
                       public juce::Timer
{
public:
    static constexpr int canvasWidth = 1440;
    static constexpr int canvasHeight = 900;
    static constexpr int firstPresetFileId = 1000;

    using Group = std::vector<juce::Component*>;

    struct Section
    {
        juce::String title, subtitle;
        juce::Rectangle<int> rect;
        int page = 0;
        juce::Colour colour;
    };

    struct Lbl
    {
        juce::String text;
        juce::Rectangle<int> rect;
        int page = 0;
        bool note = false;
    };

    // Paints the background, the header, the status cards and the shown page's cards and labels.
    class Back : public juce::Component
    {
    public:
        explicit Back(QZSorvelEditor& owner);
        void paint(juce::Graphics& g) override;

        // The status cards' texts.
        static juce::String tempoText(float bpm) { return juce::String(bpm, 1); }
        static juce::String transportText(bool playing) { return playing ? "BPM  DAW IN PLAY" : "BPM  DAW FERMA"; }
        static juce::String voicesText(int voices) { return "voci " + juce::String(voices); }

    private:
        void paintHeader(juce::Graphics& g);
        void paintCards(juce::Graphics& g);
        void paintStatus(juce::Graphics& g);
        void paintStill(juce::Graphics& g);
        QZSorvelEditor& editor;
        qzui::WholePicture cached; // the still part of the shown page at the screen's pixel scale
        int cachedPage = -1;
    };

    explicit QZSorvelEditor(QZSorvelProcessor& p);
    ~QZSorvelEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;

    void showPage(int n);
    void setEditSlot(int slot);
    void selectFx(int index);
    void refreshVisibility();
    qzui::LearnLink makeLink(const juce::String& paramID);

    // Header: presets and dice.
    void rebuildPresetList();
    void savePreset();
    void showDiceMenu();
    // Writes the current sound as a preset file under this name; false when nothing was written.
    bool writePreset(const juce::String& typedName);
    // Loads the preset file an item of the box stands for.
    void loadPresetFile(const juce::File& file);
    // Page CAMPIONATORE actions.
    void addFiles();
    // Searches dropped or chosen files and folders off the message thread and adds what it
    // finds to the slot, up to the room its list has left.
    void collectInto(int slot, const juce::StringArray& paths);
    void snapStart();
    void snapEnd();
    void zoomWave(bool in);

    // The preset folder in the user's Music folder, and its files in the box's order.
    static juce::File presetFolder();
    static juce::Array<juce::File> listPresetFiles();

    QZSorvelProcessor& instrument;
    qzui::LookAndFeel lookAndFeel;
    juce::Component root;
    std::array<juce::Component, 6> pages;
    int buildPage = 0;
    int shownPage = 1;
    juce::Image picture, backdrop;
    GeneratorView generatorView;
    std::unique_ptr<qzui::Keyboard> keyboard;
    juce::OwnedArray<juce::Component> owned;
    juce::OwnedArray<juce::ComboBox> combos;
    juce::OwnedArray<qzui::ComboLink> attachments;
    std::vector<qzui::Knob*> knobs;
    std::vector<qzui::Toggle*> toggles;
    std::vector<qzui::Segmented*> segs;
    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" }, nextButton { ">" };
    std::array<juce::TextButton, 6> tabs;
    std::vector<Section> sections;
    std::vector<Lbl> labels;
    // The files of the box's file items, in item order, as they were when the items were made.
    juce::Array<juce::File> presetFiles;
    int lastProgram = -1;
    int lastLearnCounter = -1;
    int tickCount = 0;
    int lastLibraryChanges = -1;
    float heldPeak[2] { 0.0f, 0.0f };
    std::vector<float> outRingCopy = std::vector<float>(QZSorvelProcessor::ringSize); // the output ring as read
    // What the status cards showed when the timer last asked for their repaint.
    struct StatusShown
    {
        bool ready = false, failed = false, playing = false;
        float progress = 0.0f;
        int voices = 0;
        juce::String tempo, status;
        float meterDb[2] { -60.0f, -60.0f };
    };
    StatusShown followedStatus;
    bool statusFollowed = false;
    Group* openGroup = nullptr;
    juce::Colour sectionColour;
    int editSlot = 0;
    std::array<Group, 2> slotGroups;
    std::array<std::array<Group, 5>, 2> modeGroups;
    std::unique_ptr<qzui::SampleList> sampleList;
    std::unique_ptr<qzui::WaveView> waveView;
    std::unique_ptr<qzui::ZoneStrip> zoneStrip;
    std::array<qzui::Pill*, 2> slotPills { nullptr, nullptr };
    qzui::Pill* addPill = nullptr;
    qzui::Pill* removeMinePill = nullptr;
    TextLine* statusLine = nullptr;
    const sg::Sample* lastPlayed[2] { nullptr, nullptr }; // compared only, never followed
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<qzui::EnvGraph> envGraph;
    std::unique_ptr<qzui::FilterGraph> filterGraph;
    std::unique_ptr<qzui::CellGrid> cellGrid;
    std::array<qzui::FxTile*, 9> fxTiles {};
    std::array<Group, 9> fxGroups;
    int selectedFx = 0;
    qzui::Pill* savePill = nullptr;
    qzui::Pill* dicePill = nullptr;
    qzui::Pill* undoDicePill = nullptr;
    // Dropped folders are searched off the message thread.
    qzse::DropCollector dropCollector;
    Back back { *this };
    QZStudioLogo logo;

private:
    // Takes ownership of a component made for the editor and returns it with its own type.
    template <typename Made>
    Made* adopt(std::unique_ptr<Made> made)
    {
        auto* raw = made.get();
        owned.add(made.release());
        return raw;
    }

    // Builders: every control is placed on the page numbered buildPage.
    void section(const juce::String& title, const juce::String& subtitle, juce::Rectangle<int> rect, juce::Colour colour);
    qzui::Knob* knob(const juce::String& paramID, const juce::String& label, int x, int y, int size);
    qzui::Toggle* toggle(const juce::String& paramID, juce::Rectangle<int> rect, const juce::String& labelOn,
                         const juce::String& labelOff);
    qzui::Segmented* seg(const juce::String& paramID, const juce::StringArray& segmentLabels, juce::Rectangle<int> rect);
    juce::ComboBox* combo(const juce::String& paramID, juce::Rectangle<int> rect, const juce::String& label);
    TextLine* text(const juce::String& str, juce::Rectangle<int> rect, bool dim);
    qzui::Pill* own(qzui::Pill* pill);
    void label(const juce::String& str, juce::Rectangle<int> rect, bool note);
    void place(juce::Component* component);

    // Pages, in tab order.
    void buildSound();
    void buildSampler();
    void buildSamplerSlot(int slot);
    void buildEnvFilter();
    void buildGenerator();
    void buildArpCells();
    void buildFx();

    void buildTabs();
    void buildHeaderControls();
    void makeBackdrop();
    void onPresetChosen();
    void stepProgram(int delta);

    // Timer pieces.
    void followKeyboard();
    void followPeaks();
    void followPresetBox();
    void followLearn();
    void followStatusCards();
    void followSampler();
    void showSample(sg::SamplePtr sample, bool followList);
    sg::SamplePtr currentSample() const;
    sg::SamplePtr findInSlotMap(const sg::Sample* sample) const;
    void updateStatusLine();
    void removeMyFiles();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QZSorvelEditor)
};
