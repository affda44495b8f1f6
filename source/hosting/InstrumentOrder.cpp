/*
 * Filters a snapshot of plug-in descriptions down to instruments, leaving out the program's own
 * name, and sorts them by maker, name and format, ignoring case in the first two.
 */
#include "hosting/InstrumentOrder.h"

#include <algorithm>

namespace qzd
{
int compareIgnoringCase(const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();
    for (;;)
    {
        const auto c = juce::CharacterFunctions::toUpperCase(p.getAndAdvance());
        const auto d = juce::CharacterFunctions::toUpperCase(q.getAndAdvance());
        if (c != d)
            return c < d ? -1 : 1; // the end of a text reads as 0, so a prefix sorts first
        // Both characters are equal here, so zero means both texts end together and neither
        // pointer runs past its terminator.
        if (c == 0)
            return 0;
    }
}

bool listsBefore(const juce::PluginDescription& a, const juce::PluginDescription& b)
{
    if (const int maker = compareIgnoringCase(a.manufacturerName, b.manufacturerName))
        return maker < 0;
    if (const int name = compareIgnoringCase(a.name, b.name))
        return name < 0;
    return a.pluginFormatName.compare(b.pluginFormatName) < 0;
}

juce::Array<juce::PluginDescription> orderedInstruments(const juce::Array<juce::PluginDescription>& snapshot)
{
    juce::Array<juce::PluginDescription> kept;
    for (const auto& d : snapshot)
        if (d.isInstrument && d.name != "QZ-Dorna")
            kept.add(d);
    // Entries equal in all three fields compare false both ways, as std::sort requires, and may
    // end up in either order.
    std::sort(kept.begin(), kept.end(), listsBefore);
    return kept;
}
} // namespace qzd
