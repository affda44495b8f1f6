// The host's block processing: MIDI routing to the lanes, the lanes' instruments, the live
// mix, the Sorvel instrument and the master.
#include "host/QZDornaProcessor.h"

void QZDornaProcessor::processBlock(juce::AudioBuffer<float>& out, juce::MidiBuffer& midi)
{
    out.clear();
    midi.clear();
}
