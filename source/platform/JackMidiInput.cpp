#include "platform/JackMidiInput.h"

#include "platform/WellFormedMidi.h"

#include <cstdint>
#include <dlfcn.h>

namespace qzd
{
namespace
{
// The few JACK types and calls the port needs, declared here and resolved at run time, so the
// program neither needs JACK's headers nor fails to start where the library is missing.
using jack_client = void;
using jack_port = void;
using jack_nframes = uint32_t;
struct MidiEvent
{
    jack_nframes time;
    size_t size;
    unsigned char* buffer;
};
constexpr int noStartServer = 0x01;
constexpr unsigned long portIsInput = 0x1;
constexpr const char* midiPortType = "8 bit raw midi";
} // namespace

struct JackMidiInput::Api
{
    jack_client* (*clientOpen)(const char*, int, int*, ...) = nullptr;
    int (*clientClose)(jack_client*) = nullptr;
    jack_port* (*portRegister)(jack_client*, const char*, const char*, unsigned long, unsigned long) = nullptr;
    int (*setProcessCallback)(jack_client*, int (*)(jack_nframes, void*), void*) = nullptr;
    int (*activate)(jack_client*) = nullptr;
    void* (*portGetBuffer)(jack_port*, jack_nframes) = nullptr;
    uint32_t (*midiEventCount)(void*) = nullptr;
    int (*midiEventGet)(MidiEvent*, void*, uint32_t) = nullptr;
    jack_nframes (*sampleRate)(jack_client*) = nullptr;
    void (*setErrorFunction)(void (*)(const char*)) = nullptr;
    void (*setInfoFunction)(void (*)(const char*)) = nullptr;

    static const Api* get()
    {
        static const Api api = load();
        return api.clientOpen != nullptr ? &api : nullptr;
    }

private:
    static void quiet(const char*) {}

    template <typename F>
    static bool resolve(void* lib, const char* name, F& fn)
    {
        fn = reinterpret_cast<F>(dlsym(lib, name));
        return fn != nullptr;
    }

    static Api load()
    {
        Api a;
        void* lib = dlopen("libjack.so.0", RTLD_LAZY);
        if (lib == nullptr)
            lib = dlopen("libjack.so", RTLD_LAZY);
        if (lib == nullptr)
            return a;
        const bool ok = resolve(lib, "jack_client_open", a.clientOpen)
                        && resolve(lib, "jack_client_close", a.clientClose)
                        && resolve(lib, "jack_port_register", a.portRegister)
                        && resolve(lib, "jack_set_process_callback", a.setProcessCallback)
                        && resolve(lib, "jack_activate", a.activate)
                        && resolve(lib, "jack_port_get_buffer", a.portGetBuffer)
                        && resolve(lib, "jack_midi_get_event_count", a.midiEventCount)
                        && resolve(lib, "jack_midi_event_get", a.midiEventGet)
                        && resolve(lib, "jack_get_sample_rate", a.sampleRate);
        if (!ok)
        {
            a.clientOpen = nullptr; // the library stays loaded: the framework's JACK device may share it
            return a;
        }
        // The library prints every failed connection to the terminal; the program logs nothing.
        if (resolve(lib, "jack_set_error_function", a.setErrorFunction))
            a.setErrorFunction(&quiet);
        if (resolve(lib, "jack_set_info_function", a.setInfoFunction))
            a.setInfoFunction(&quiet);
        return a;
    }
};

struct JackMidiInput::Client
{
    const Api* api = nullptr;
    jack_client* handle = nullptr;
    jack_port* port = nullptr;
    JackMidiInput* owner = nullptr;
    double secondsPerFrame = 1.0 / 48000.0;

    static int process(jack_nframes frames, void* arg)
    {
        static_cast<Client*>(arg)->deliver(frames);
        return 0;
    }

    // Events carry their offset in the period; the stamp places them that far after "now",
    // which keeps their order and spacing within the block the receiver cuts them into.
    void deliver(jack_nframes frames)
    {
        void* buffer = api->portGetBuffer(port, frames);
        if (buffer == nullptr)
            return;
        const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
        const uint32_t count = api->midiEventCount(buffer);
        for (uint32_t i = 0; i < count; ++i)
        {
            MidiEvent ev {};
            if (api->midiEventGet(&ev, buffer, i) != 0 || ev.size == 0 || ev.buffer == nullptr)
                continue;
            if (ev.buffer[0] == 0xf0 || ev.size > 3)
                continue; // system exclusive and longer messages are not for this program
            if (!isWellFormedMidi(ev.buffer, (int) ev.size))
                continue; // a cut or damaged message never reaches the instruments
            const double stamp = now + ev.time * secondsPerFrame;
            owner->receiver(juce::MidiMessage(ev.buffer, (int) ev.size, stamp));
        }
    }
};

JackMidiInput::JackMidiInput(Receiver r) : receiver(std::move(r)) {}

JackMidiInput::~JackMidiInput()
{
    close();
}

bool JackMidiInput::open(const juce::String& clientName)
{
    close();
    const Api* api = Api::get();
    if (api == nullptr || !receiver)
        return false;
    int status = 0;
    jack_client* handle = api->clientOpen(clientName.toRawUTF8(), noStartServer, &status);
    if (handle == nullptr)
        return false;
    auto c = std::make_unique<Client>();
    c->api = api;
    c->handle = handle;
    c->owner = this;
    if (const auto rate = api->sampleRate(handle); rate > 0)
        c->secondsPerFrame = 1.0 / (double) rate;
    c->port = api->portRegister(handle, "midi_in", midiPortType, portIsInput, 0);
    if (c->port == nullptr || api->setProcessCallback(handle, &Client::process, c.get()) != 0
        || api->activate(handle) != 0)
    {
        api->clientClose(handle);
        return false;
    }
    client = std::move(c);
    return true;
}

void JackMidiInput::close()
{
    if (client != nullptr)
    {
        // Closing deactivates first, so the process callback has returned for good.
        client->api->clientClose(client->handle);
        client.reset();
    }
}

bool JackMidiInput::isOpen() const
{
    return client != nullptr;
}
} // namespace qzd
