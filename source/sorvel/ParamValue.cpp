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
    {
        const auto* p = tree.getParameter(id);
        const float fallback = p != nullptr ? p->convertFrom0to1(p->getDefaultValue()) : 0.0f;
        return ParamValue(c, std::isfinite(fallback) ? fallback : 0.0f);
    }
    jassertfalse;
    return {};
}
} // namespace qzsg
