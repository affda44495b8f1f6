// The host's window; the framework's generic parameter editor stands in for the host editor.
#include "host/QZDornaProcessor.h"

juce::AudioProcessorEditor* QZDornaProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}
