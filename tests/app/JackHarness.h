#pragma once
// A private JACK server with the dummy driver (no sound card) and a small client of the tests
// that plays MIDI into the program and records what it sends out.
#include "ChildProcess.h"

#include <juce_core/juce_core.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <memory>
#include <vector>

namespace qztest
{
// A dummy-driver JACK server for the tests: the one `.ci/run` started (named by QZ_JACK_SERVER)
// when it answers, else `jackd --no-realtime -d dummy` started here under a name of its own, so
// parallel test runs and a user's server are left alone. The environment then points every
// client at it. One per test process: JACK's registry holds only a few servers at a time.
class JackServer
{
public:
    static JackServer& shared(int sampleRate, int period);

    JackServer(int sampleRate, int period);
    ~JackServer();

    bool running() const { return started; }
    const juce::String& failure() const { return why; }
    const juce::String& name() const { return serverName; }

private:
    juce::String serverName, why;
    pid_t pid = -1;
    bool started = false;
};

// One JACK client: a MIDI output that sends scheduled events and two audio inputs that record.
class JackProbe
{
public:
    struct Event
    {
        int64_t frame; // from the first recorded frame
        juce::uint8 bytes[3];
    };

    explicit JackProbe(double recordSeconds);
    ~JackProbe();

    bool open(const juce::String& clientName);
    bool connect(const juce::String& source, const juce::String& destination);
    juce::StringArray ports(const juce::String& pattern, unsigned long flags) const;
    juce::String midiPortName() const;
    juce::String inputPortName(int channel) const;

    // Starts recording (and the event clock) at the next period; events must be in order.
    void start(std::vector<Event> events);
    bool waitUntilDone(int timeoutMs) const;
    const std::vector<float>& channel(int c) const { return recorded[(size_t) c]; }
    int sampleRate() const { return rate; }

private:
    static int process(jack_nframes_t frames, void* arg);
    void run(jack_nframes_t frames);

    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* in[2] {};
    double seconds = 0.0;
    int rate = 48000;
    std::vector<float> recorded[2];
    std::vector<Event> schedule;
    size_t nextEvent = 0;
    int64_t position = 0;
    std::atomic<bool> armed { false }, done { false };
};
} // namespace qztest
