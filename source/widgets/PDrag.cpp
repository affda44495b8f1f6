#include "widgets/PDrag.h"

#include <cmath>

namespace qzui
{
float PDrag::legalise(const juce::NormalisableRange<float>& range, float v)
{
    // The range's own snapping: its snapping function when it has one, else its interval,
    // then its ends. The ends are applied again because a snapping function may overshoot.
    v = range.snapToLegalValue(v);
    const float start = range.start, end = range.end;
    if (v <= start || end <= start)
        return start;
    return v >= end ? end : v;
}

void PDrag::set(float plainValue) const
{
    if (param == nullptr || !std::isfinite(plainValue))
        return;
    const float v = legalise(param->getNormalisableRange(), plainValue);
    param->setValueNotifyingHost(param->convertTo0to1(v));
}
} // namespace qzui
