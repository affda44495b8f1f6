#pragma once
// One destination of the selected macro: which source and parameter it moves, over which range. It reads the
// processor's macro record and writes it through setTarget or under the macro lock.
#include "host_editor/Pill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QZDornaProcessor;

namespace qzd
{
class TargetRow : public juce::Component
{
public:
    TargetRow(QZDornaProcessor& p, int row);
    void paint(juce::Graphics& g) override;
    void resized() override;

    void refresh();
    void fillParams();
    juce::String valueText(float v) const;

    QZDornaProcessor& processor;
    const int row;
    int macro = 0;
    int kind = 1;
    std::array<std::unique_ptr<Pill>, 4> sources;
    juce::ComboBox params;
    juce::StringArray pids;
    Pill lastButton { "ULTIMO TOCCATO", {} };
    Pill clearButton { "TOGLI", {} };
    juce::Slider lo, hi;
    bool updating = false;

private:
    bool valid() const { return macro >= 0 && macro < 8 && row >= 0 && row < 3; }
    void paramChosen();
    void takeLastTouched();
    void clearTarget();
    void rangeMoved();
};
} // namespace qzd
