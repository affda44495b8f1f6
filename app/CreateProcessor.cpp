// The application shell asks for one processor at start-up: the host.
#include "host/QZDornaProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QZDornaProcessor();
}
