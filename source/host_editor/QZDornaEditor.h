#pragma once
// The host's window: a 1440 x 964 design canvas scaled to the window's width, a header with the page tabs,
// theme and preset pills, master volume and meter, and five pages (mix and equaliser, Sorvel, instrument A,
// instrument B, macros). Message thread only; it reads the processor's public state on a 33 ms timer.
#include "host_editor/EQGraph.h"
#include "host_editor/KeyZones.h"
#include "host_editor/Meter.h"
#include "host_editor/Page.h"
#include "host_editor/Pill.h"
#include "host_editor/PluginBrowser.h"
#include "host_editor/SpectrumListening.h"
#include "host_editor/TargetRow.h"
#include "widgets/Knob.h"
#include "widgets/LookAndFeel.h"
#include "widgets/ParameterLinks.h"
#include "widgets/Segmented.h"
#include "widgets/Toggle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>

class QZDornaProcessor;

class QZDornaEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int designWidth = 1440;
    static constexpr int designHeight = 964;

    explicit QZDornaEditor(QZDornaProcessor& p);
    ~QZDornaEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void showPage(int page);
    void refreshTexts();
    void selectEq(int eq);
    void selectMacro(int index);

    qzui::Knob* knob(juce::Component& parent, const juce::String& paramID, const char* label, int x, int y, int size,
                     juce::Colour colour);
    qzui::Toggle* toggle(juce::Component& parent, const juce::String& paramID, juce::Rectangle<int> area,
                         const char* labelOn, const char* labelOff, juce::Colour colour);
    qzui::Segmented* seg(juce::Component& parent, const juce::String& paramID, juce::StringArray labels,
                         juce::Rectangle<int> area, juce::Colour colour);

    // The stored theme choice: true for dark.
    static bool darkPreferred();
    void themeClicked();
    void showPresetMenu();
    void analyseClicked();
    void tickAnalysis();
    void renameMacro(int index);
    // The preset menu's two file actions, apart from their dialog and menu.
    void savePresetNamed(const juce::String& typed);
    void loadPresetFile(const juce::File& file);

    // The process-wide tick count the cadences test; wide enough never to wrap.
    static std::uint64_t& tickCounter();

    QZDornaProcessor& processor;
    qzui::LookAndFeel lookAndFeel;
    // Menus and message boxes take the default look and feel, whatever opens them.
    qzui::DefaultLookAndFeel defaultLook { lookAndFeel };
    // Shows the tooltips the editor's controls carry (a macro's name says how to rename it).
    juce::TooltipWindow tooltips { this, 700 };
    qzd::Content content;
    std::array<qzd::Page, 5> pages;
    juce::OwnedArray<juce::Component> owned;
    juce::OwnedArray<juce::Component> ownedExtras;
    juce::OwnedArray<qzui::ComboLink> comboAttachments;
    juce::OwnedArray<qzui::SliderLink> sliderAttachments;
    juce::Image logo;
    int shownPage = 0;
    std::array<std::unique_ptr<qzd::Pill>, 5> tabs;
    std::unique_ptr<qzd::Pill> presetButton, themeButton;
    qzd::Meter masterMeter;
    std::array<qzd::Meter, 2> laneMeters;

    // Mix page, first group.
    std::array<std::unique_ptr<qzd::KeyZones>, 2> keyZones;
    std::unique_ptr<qzd::EQGraph> eqGraph;
    std::array<std::unique_ptr<qzd::Pill>, 3> eqButtons;
    std::array<std::unique_ptr<juce::Component>, 3> eqHeaders;
    std::array<std::unique_ptr<juce::Component>, 3> bandPanels;
    qzui::Knob* bandGain[3][8] {};
    qzui::Knob* bandQ[3][8] {};
    qzui::Segmented* bandSlope[3][8] {};
    qzui::Toggle* bandDyn[3][8] {};
    qzui::Knob* bandThr[3][8] {};
    qzui::Knob* bandRange[3][8] {};
    std::unique_ptr<qzd::Pill> analyseButton;

    bool analysisRunning = false;
    qzd::SpectrumListening analysis;
    std::vector<float> analysisCopy = std::vector<float>(qzd::SpectrumListening::ringSize); // the listened ring as read

    // Mix page, second group.
    std::array<std::unique_ptr<qzd::Pill>, 2> chooseButtons, interfaceButtons, captureButtons;
    std::array<juce::Label, 2> laneStatus;

    std::unique_ptr<juce::AudioProcessorEditor> sorvelEditor;

    // Instrument pages.
    std::array<std::unique_ptr<qzd::PluginBrowser>, 2> browsers;
    std::array<std::unique_ptr<qzd::Pill>, 2> openButtons, removeButtons, pageCaptureButtons;
    std::array<juce::Label, 2> instrumentInfo, captureInfo;

    // Macro page.
    std::array<juce::Slider, 8> macroKnobs;
    std::array<juce::Label, 8> macroNames;
    std::array<std::unique_ptr<qzd::TargetRow>, 3> targetRows;
    juce::Label macroTitle, lastTouchedLabel;
    int currentMacro = 0;

    int lastMacroChanges = -1, lastStatusChanges = -1, lastTouchChanges = -1;

private:
    void applyLookAndFeelColours();
    void buildHeader();
    void paintHeader(juce::Graphics& g);
    // What the canvas keeps as a picture: the header and the shown page's cards, and what they depend on.
    void paintStill(juce::Graphics& g);
    qzd::StillKey stillKey() const;
    void buildMix();
    void buildLaneStrip(int lane);
    void buildEqSection();
    void buildEqHeader(int e);
    void buildBandPanel(int e);
    void applyBandEnabling();
    void buildInstrument(int slot);
    void buildPalette();
    void captureClicked(int lane);
    void tickMeters();
    void refreshLane(int lane, bool& cardsChanged);
    void finishAnalysis();
    void tellUser(const juce::String& title, const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QZDornaEditor)
};
