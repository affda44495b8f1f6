#pragma once
// The one rule for MIDI that comes from outside (a device, a JACK port, a host): only a complete,
// well-formed message passes. A data byte with its top bit set, a message cut short or a lone
// system-exclusive start would be read past its end by the framework's conversions (the VST3
// MIDI mapping, the system-exclusive copy), so such events are dropped where they enter.
#include <juce_audio_basics/juce_audio_basics.h>

namespace qzd
{
// True for exactly one complete message: a channel or system message of its own length with
// every data byte below 0x80, or a system-exclusive message from 0xF0 to 0xF7 with only data
// bytes between. Undefined status bytes and a lone 0xF7 are not messages.
bool isWellFormedMidi(const juce::uint8* data, int size) noexcept;
} // namespace qzd
