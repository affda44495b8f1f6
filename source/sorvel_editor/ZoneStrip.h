#pragma once
// Over 88 keys, which sample of the edited slot's map each key plays, coloured by root note,
// with the held notes and a small key row; paints only.
#include "sorvel/SorvelProcessor.h"
#include "sorvel_editor/ZonePicks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>

namespace qzui
{
class ZoneStrip : public juce::Component
{
public:
    static constexpr int firstNote = ZonePicks::firstNote;
    static constexpr int keyCount = ZonePicks::keyCount;

    explicit ZoneStrip(QZSorvelProcessor& processor);
    void paint(juce::Graphics& g) override;

    // Called on every tick: repaints only when something the strip shows has changed.
    void follow();

    int slot = 0;
    sg::SamplePtr sample; // the wave view's sample, held for as long as it is shown
    juce::Colour colour;
    QZSorvelProcessor& proc;

private:
    // Everything the strip's picture depends on, apart from the theme.
    struct Shown
    {
        const sg::KeyMap* map = nullptr;
        int changes = 0;
        const sg::Sample* single = nullptr;
        int spread = 0;
        const sg::Sample* sample = nullptr;
        std::bitset<keyCount> held;
        bool operator==(const Shown& o) const
        {
            return map == o.map && changes == o.changes && single == o.single && spread == o.spread
                && sample == o.sample && held == o.held;
        }
    };
    Shown current();

    juce::RangedAudioParameter* singleParam[2] {};
    juce::RangedAudioParameter* spreadParam[2] {};
    ZonePicks picks;
    Shown followed;
    bool followedOnce = false;
};
} // namespace qzui
