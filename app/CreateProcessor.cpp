// The application shell asks for one processor at start-up: the built-in instrument plays on
// its own until the host processor exists.
#include "sorvel/SorvelProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QZSorvelProcessor();
}
