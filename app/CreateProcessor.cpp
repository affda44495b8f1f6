// The application shell asks for one processor at start-up.
#include "PlaceholderProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new qzd::PlaceholderProcessor();
}
