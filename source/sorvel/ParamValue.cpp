/*
 * Binds a handle to the parameter an identifier names, with its plain default, or 0 if not finite,
 * as fallback.
 */
#include "sorvel/ParamValue.h"

namespace qzsg
{
ParamValue ParamValue::resolve(juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (const auto* p = tree.getParameter(id))
    {
        const float fallback = p->convertFrom0to1(p->getDefaultValue());
        return ParamValue(*p, std::isfinite(fallback) ? fallback : 0.0f);
    }
    jassertfalse;
    return {};
}
} // namespace qzsg
