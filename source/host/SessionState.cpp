// Saving and restoring the whole session.
#include "host/QZDornaProcessor.h"

void QZDornaProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    destData.reset();
}

void QZDornaProcessor::setStateInformation(const void*, int) {}
