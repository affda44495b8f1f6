/*
 * Runs a JACK server without a sound card and a client that plays timed MIDI into it while
 * recording two audio inputs. The server object sets environment variables that later client opens
 * in this process depend on, so it has to exist before a probe opens. A probe is then opened,
 * connected, started and waited for. From activation on, JACK's own thread calls the process
 * callback, which shares the schedule, the position and the buffers with the test thread through
 * two atomic flags.
 */
#include "JackHarness.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest
{
namespace
{
bool jackdIsRunning()
{
    // The kernel ends comm with a newline, hence the trim. Entries that are not processes have no
    // such file and read as empty text.
    for (const auto& entry : juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
        if (entry.getFile().getChildFile("comm").loadFileAsString().trim() == "jackd")
            return true;
    return false;
}

// JACK keeps its servers in a small registry in shared memory; servers that were killed leave
// their entries behind, and once it is full no server starts. With no server running at all,
// every entry is stale.
void clearStaleRegistry()
{
    if (jackdIsRunning())
        return;
    for (const auto& entry : juce::RangedDirectoryIterator(juce::File("/dev/shm"), false, "jack*",
                                                          juce::File::findFiles))
        entry.getFile().deleteFile();
}

bool serverAnswers()
{
    jack_status_t status {};
    if (auto* c = jack_client_open("qz-probe-wait", JackNoStartServer, &status))
    {
        jack_client_close(c);
        return true;
    }
    return false;
}
} // namespace

JackServer& JackServer::shared(int sampleRate, int period)
{
    // Built on the first call, so the rate and period of later calls have no effect.
    static JackServer server(sampleRate, period);
    return server;
}

JackServer::JackServer(int sampleRate, int period)
{
    // An empty variable counts as unset. The name must be in the environment before the probe,
    // because clients open the default server. If nothing answers, the code below replaces it with
    // a private name.
    if (const char* given = std::getenv("QZ_JACK_SERVER"); given != nullptr && *given != 0)
    {
        setenv("JACK_DEFAULT_SERVER", given, 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        if (serverAnswers())
        {
            serverName = given;
            started = true;
            return;
        }
    }
    clearStaleRegistry();
    serverName = "qztest" + juce::String((int) getpid()) + "_" + juce::String(juce::Random::getSystemRandom().nextInt(100000));
    const juce::String jackd = "/usr/bin/jackd";
    if (!juce::File(jackd).existsAsFile())
    {
        why = "jackd is not installed (Debian's jackd2; scripts/deps.sh installs it)";
        return;
    }
    // Set before the fork: jackd inherits its server name from here, as no name is passed on its
    // command line.
    setenv("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    const auto rateText = juce::String(sampleRate).toStdString();
    const auto periodText = juce::String(period).toStdString();
    pid = fork();
    if (pid == 0)
    {
        // Quiet: the server's banner is not the test's output.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(jackd.toRawUTF8(), "jackd", "--no-realtime", "-d", "dummy", "-r", rateText.c_str(), "-p",
              periodText.c_str(), (char*) nullptr);
        // Reached only if exec fails. _exit skips the parent's exit handlers and static
        // destructors, which this copy must not run.
        _exit(127);
    }
    for (int waited = 0; waited < 10000 && !started; waited += 100)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            // The child has been reaped, so its number may be reused and must not be kept for the
            // destructor.
            pid = -1;
            why = "jackd exited at once";
            return;
        }
        juce::Thread::sleep(100);
        started = serverAnswers();
    }
    if (!started)
        why = "jackd did not answer within 10 s";
}

JackServer::~JackServer()
{
    stopChild(pid);
}

JackProbe::JackProbe(double recordSeconds) : seconds(recordSeconds) {}

JackProbe::~JackProbe()
{
    if (client != nullptr)
        jack_client_close(client);
}

bool JackProbe::open(const juce::String& clientName)
{
    jack_status_t status {};
    client = jack_client_open(clientName.toRawUTF8(), JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    rate = (int) jack_get_sample_rate(client);
    // Sized before the client runs, so its process callback never allocates.
    for (auto& r : recorded)
        r.assign((size_t) (seconds * rate), 0.0f);
    midiOut = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    in[0] = jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    in[1] = jack_port_register(client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (midiOut == nullptr || in[0] == nullptr || in[1] == nullptr)
        return false;
    // The callback must be set before activation, and the ports are checked first because run()
    // uses them unconditionally.
    jack_set_process_callback(client, &JackProbe::process, this);
    return jack_activate(client) == 0;
}

bool JackProbe::connect(const juce::String& source, const juce::String& destination)
{
    const int r = jack_connect(client, source.toRawUTF8(), destination.toRawUTF8());
    return r == 0 || r == EEXIST;
}

juce::StringArray JackProbe::ports(const juce::String& pattern, unsigned long flags) const
{
    juce::StringArray names;
    if (const char** list = jack_get_ports(client, pattern.toRawUTF8(), nullptr, flags))
    {
        for (int i = 0; list[i] != nullptr; ++i)
            names.add(list[i]);
        jack_free(list);
    }
    return names;
}

juce::String JackProbe::midiPortName() const
{
    // Asked of JACK, since it may have changed the client name to keep it unique.
    return jack_port_name(midiOut);
}

juce::String JackProbe::inputPortName(int c) const
{
    return jack_port_name(in[c]);
}

void JackProbe::start(std::vector<Event> events)
{
    schedule = std::move(events);
    // Position and schedule are reset before the flags that let run() read them.
    nextEvent = 0;
    position = 0;
    done = false;
    armed = true;
}

bool JackProbe::waitUntilDone(int timeoutMs) const
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (done)
            return true;
        juce::Thread::sleep(20);
    }
    return done;
}

int JackProbe::process(jack_nframes_t frames, void* arg)
{
    static_cast<JackProbe*>(arg)->run(frames);
    return 0;
}

void JackProbe::run(jack_nframes_t frames)
{
    void* midi = jack_port_get_buffer(midiOut, frames);
    // Needed every cycle, even when idle, or old events could be sent again.
    jack_midi_clear_buffer(midi);
    if (!armed || done)
        return;
    const int64_t end = position + frames;
    while (nextEvent < schedule.size() && schedule[nextEvent].frame < end)
    {
        const auto& e = schedule[nextEvent++];
        // With 512-frame periods, an event at frame 512 misses the first cycle (512 < 512 fails)
        // and goes out in the second at offset 0. Late events are clamped to 0.
        const auto offset = (jack_nframes_t) std::max<int64_t>(0, e.frame - position);
        // Program change and channel pressure carry one data byte, not two.
        const size_t size = (e.bytes[0] & 0xf0) == 0xc0 || (e.bytes[0] & 0xf0) == 0xd0 ? 2 : 3;
        jack_midi_event_write(midi, offset, e.bytes, size);
    }
    for (int c = 0; c < 2; ++c)
    {
        const auto* src = static_cast<const float*>(jack_port_get_buffer(in[c], frames));
        auto& dst = recorded[(size_t) c];
        // The last period may fit only in part: at 9600 samples, the cycle from 9216 keeps 384 and
        // drops 128.
        for (jack_nframes_t i = 0; i < frames; ++i)
            if ((size_t) (position + i) < dst.size())
                dst[(size_t) (position + i)] = src[i];
    }
    position = end;
    // Events later than the recording's end still get sent before the run counts as done.
    if ((size_t) position >= recorded[0].size() && nextEvent >= schedule.size())
        done = true;
}
} // namespace qztest
