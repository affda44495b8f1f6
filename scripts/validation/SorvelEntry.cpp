/*
 * Gives the plug-in wrapper a new instrument, which the caller owns.
 */
#include "sorvel/SorvelProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QZSorvelProcessor();
}
