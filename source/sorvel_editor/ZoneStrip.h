#pragma once
// Over 88 keys, which sample of the edited slot's map each key plays, coloured by root note,
// with the held notes and a small key row; paints only.
#include "sorvel/SorvelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qzui
{
class ZoneStrip : public juce::Component
{
public:
    static constexpr int firstNote = 21;
    static constexpr int keyCount = 88;

    explicit ZoneStrip(QZSorvelProcessor& processor);
    void paint(juce::Graphics& g) override;

    int slot = 0;
    sg::SamplePtr sample; // the wave view's sample, held for as long as it is shown
    juce::Colour colour;
    QZSorvelProcessor& proc;
};
} // namespace qzui
