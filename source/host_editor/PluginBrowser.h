#pragma once
// The left half of an instrument page: a searchable list of the installed instruments the shared catalogue
// knows, with pills to re-read Audio Units, scan VST3 after asking, pick a plug-in file, and load the selected
// instrument into the page's lane.
#include "host_editor/Pill.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QZDornaProcessor;

namespace qzd
{
class PluginBrowser : public juce::Component, public juce::ListBoxModel, public juce::ChangeListener
{
public:
    PluginBrowser(QZDornaProcessor& p, int slot);
    ~PluginBrowser() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

    void refresh();
    void tick();
    void loadSelected();
    void browseFile();
    void askToScan();

    // Loads the first instrument found in a plug-in file (a VST3 bundle here) into the lane; false when the
    // file holds none.
    bool addAndLoadFile(const juce::File& file);

    // The line beside the title: "0 di 0  ·  doppio clic per caricare nello strumento A".
    juce::String countText() const;

    // Where the file chooser starts: the first existing VST3 folder of this system.
    static juce::File defaultPluginFolder();
    // The chooser's title and patterns: the plug-in formats this system offers.
    static juce::String chooserTitle();
    static juce::String chooserPatterns();

    QZDornaProcessor& processor;
    const int slot;
    juce::Array<juce::PluginDescription> all, shown;
    juce::TextEditor search;
    juce::ListBox list { "strumenti", this };
    Pill refreshButton { "AGGIORNA AU", {} };
    Pill scanButton { "CERCA VST3", {} };
    Pill browseButton { "SFOGLIA FILE...", {} };
    Pill loadButton { "CARICA", {} };
    juce::String status;
    std::unique_ptr<juce::FileChooser> chooser;

private:
    juce::String letter() const { return slot == 0 ? "A" : "B"; }
    bool inUse(const juce::PluginDescription& d) const;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
} // namespace qzd
