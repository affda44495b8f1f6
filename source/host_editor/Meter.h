#pragma once
// A vertical level meter with a held peak line; its owner's timer sets the values.
#include <juce_gui_basics/juce_gui_basics.h>

namespace qzd
{
class Meter : public juce::Component
{
public:
    Meter();
    ~Meter() override = default;
    void paint(juce::Graphics& g) override;

    // One timer tick's ballistics with the loudest sample v since the last tick: the bar falls by 18 % per
    // tick, the peak holds for 36 ticks and then falls by 6 % per tick. A v that is not a number counts as 0.
    void take(float v);

    // The bar's top for a level, in the meter's own units: 0 dBFS at 60/66 of the height.
    static float levelY(float v, float height);

    float level = 0.0f;
    float peak = 0.0f;
    int hold = 0;
    juce::Colour colour;
};
} // namespace qzd
