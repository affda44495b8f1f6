// Loading an instrument into a lane and taking it out.
#include "host/QZDornaProcessor.h"

void QZDornaProcessor::loadSlot(int, const juce::PluginDescription&, const juce::MemoryBlock&) {}

void QZDornaProcessor::unloadSlot(int) {}
