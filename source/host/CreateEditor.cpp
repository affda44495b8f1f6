// The host's window.
#include "host/QZDornaProcessor.h"
#include "host_editor/QZDornaEditor.h"

// The framework takes ownership of the returned editor and deletes it.
juce::AudioProcessorEditor* QZDornaProcessor::createEditor() { return new QZDornaEditor(*this); }
