#pragma once
// The small keyboard under each lane strip of the mix page: the keys the lane answers to, its transposition and
// where the other lane's zone lies. Passive: it reads the host parameters each time it paints.
#include <juce_gui_basics/juce_gui_basics.h>

class QZDornaProcessor;

namespace qzd
{
class KeyZones : public juce::Component
{
public:
    KeyZones(QZDornaProcessor& p, int lane);
    void paint(juce::Graphics& g) override;

    // Left and right edges of a note's key in a view ww pixels per white key.
    static float keyLeft(int note, float ww);
    static float keyRight(int note, float ww);

private:
    QZDornaProcessor& processor;
    int lane;
};
} // namespace qzd
