#pragma once
// The edited slot's own samples, one row each with root note, name, VOL and INTON.; a click
// chooses the sample, vertical drags edit the two corrections, the right button opens a menu.
#include "sorvel/SorvelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qzui
{
class SampleList : public juce::Component
{
public:
    static constexpr int headerHeight = 26;
    static constexpr int rowHeight = 20;

    explicit SampleList(QZSorvelProcessor& processor);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // What an empty slot's list says.
    static juce::String emptyText(int slot);
    // Whole rows that fit.
    int visibleRows() const { return std::max(0, (getHeight() - 30) / rowHeight); }
    // Scrolls so that the row is in view (the frame's list rule) and selects its sample.
    void follow(const sg::SamplePtr& sample);
    void menu(int row, const sg::SamplePtr& sample);
    // Called on every tick: repaints only when the rows shown or their values have changed.
    void followChanges();

    // Menu actions, applied to the row as it stands in the slot's map when they run.
    void playOnly(int row);
    void resetValues(int index);
    void removeRow(int row, const juce::String& path);
    void removeAll();
    void setRootNote(int row, const juce::String& path, int note);

    int slot = 0;
    std::function<void(sg::SamplePtr)> onSelect;
    sg::SamplePtr selected;
    juce::Colour colour;
    QZSorvelProcessor& proc;
    int scroll = 0;
    int dragIndex = -1;
    bool dragCents = false;
    float dragStart = 0.0f;
    sg::OverrideSet* dragTable = nullptr;

private:
    // What the list's picture depends on, apart from the theme: the rows in view and their values.
    struct Shown
    {
        const sg::KeyMap* map = nullptr;
        int changes = 0, slot = 0, scroll = 0, width = 0, height = 0;
        const sg::Sample* selected = nullptr;
        juce::uint32 colour = 0;
        std::vector<float> values;
        bool operator==(const Shown& o) const;
    };
    void collectShown(Shown& into) const;
    Shown followed, now;
    bool followedOnce = false;

    const sg::KeyMap* map() const { return proc.slotMaps[(size_t) slot].get(); }
    sg::OverrideSet& overrides() { return proc.sampleOverrides[slot + 1]; }
    // The user file a row's sample came from: the entry at the same position whose file name is
    // the sample's name, else the first entry of that name; empty when none matches.
    juce::String pathOfRow(int row) const;
    // The row still shows a sample of this file (the map may have been replaced meanwhile).
    bool rowStillMatches(int row, const juce::String& path) const;
    void paintRow(juce::Graphics& g, const sg::Sample& s, int y, int w);
};
} // namespace qzui
