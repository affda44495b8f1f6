#include "sorvel/ParamValue.h"

namespace qzsg
{
const std::atomic<float>& ParamValue::unresolvedCell() noexcept
{
    static const std::atomic<float> zero { 0.0f };
    return zero;
}

ParamValue ParamValue::resolve(juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (auto* c = tree.getRawParameterValue(id))
        return ParamValue(c);
    jassertfalse;
    return {};
}
} // namespace qzsg
