#pragma once
// A MIDI input port on a running JACK server. On Linux the framework's MIDI devices are the
// ALSA sequencer's, which a machine that plays through JACK alone may not have, and the
// framework's JACK audio device carries no MIDI; this port fills that gap. It never starts
// a server and does nothing when JACK is not installed.
#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

namespace qzd
{
class JackMidiInput
{
public:
    // Called on JACK's process thread for every complete message, with its time stamp in
    // seconds on the framework's high-resolution millisecond clock (as MIDI devices stamp).
    using Receiver = std::function<void(const juce::MidiMessage&)>;

    explicit JackMidiInput(Receiver receiver);
    ~JackMidiInput();

    // Registers client `clientName` with one MIDI input port "midi_in" on the default server.
    // False (and nothing registered) when the library or a running server is missing.
    bool open(const juce::String& clientName);
    void close();
    bool isOpen() const;

private:
    struct Api;
    Receiver receiver;
    struct Client;
    std::unique_ptr<Client> client;

    JUCE_DECLARE_NON_COPYABLE(JackMidiInput)
};
} // namespace qzd
