#include "hosting/InstrumentSlot.h"

#include "hosting/PluginCatalog.h"
#include "hosting/PluginWindow.h"
#include "platform/SafeXml.h"

#include <limits>

namespace qzd
{
namespace
{
const juce::String separator = juce::String::fromUTF8("  \xc2\xb7  ");

void negotiateBuses(juce::AudioPluginInstance& p)
{
    p.disableNonMainBuses();
    auto wanted = p.getBusesLayout();
    for (auto& in : wanted.inputBuses)
        in = juce::AudioChannelSet::disabled();
    if (!wanted.outputBuses.isEmpty())
        wanted.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    if (p.setBusesLayout(wanted))
        return;

    // Some instruments refuse to lose their inputs; they still get a stereo main output
    // if they accept one, and otherwise keep whatever they have.
    auto fallback = p.getBusesLayout();
    if (!fallback.outputBuses.isEmpty())
        fallback.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    if (p.checkBusesLayoutSupported(fallback))
        p.setBusesLayout(fallback);
}

// Channels the audio path hands an instance: never fewer than 16, and all it has.
int scratchChannelsFor(const juce::AudioPluginInstance* p)
{
    if (p == nullptr)
        return 16;
    return std::max({ 16, p->getTotalNumInputChannels(), p->getTotalNumOutputChannels() });
}

// JUCE's VST3 hosting copies a block's MIDI into an event list that keeps the room of the
// largest block it was given, and an instrument built with JUCE copies it again into a buffer of
// its own. One block of the most events JUCE hands over at once (2048: a pressure of 0 on every
// key of every channel, which sounds nothing) grows both here, off the audio thread, so a burst
// the audio path delivers later (a carried block, a lane's release) finds the room.
void warmUp(juce::AudioPluginInstance& p, int frames)
{
    juce::AudioBuffer<float> audio(scratchChannelsFor(&p), std::max(1, frames));
    audio.clear();
    juce::MidiBuffer burst;
    burst.ensureSize((size_t) 16 * 128 * 9);
    for (int channel = 0; channel < 16; ++channel)
        for (int key = 0; key < 128; ++key)
        {
            const juce::uint8 bytes[3] = { (juce::uint8) (0xa0 | channel), (juce::uint8) key, 0 };
            burst.addEvent(bytes, 3, 0);
        }
    // The play head the audio path last gave the instance may be gone by now.
    p.setPlayHead(nullptr);
    p.processBlock(audio, burst);
}
} // namespace

// A description can come from a shared session or preset file, and creating an instance
// runs the named file's code: only existing VST3 bundles that no scan has blacklisted are
// opened. Other formats are left to the slot's format list, which refuses what it cannot host.
juce::String InstrumentSlot::refusalFor(const juce::PluginDescription& d)
{
    if (d.pluginFormatName != "VST3")
        return {};
    const auto& path = d.fileOrIdentifier;
    if (!juce::File::isAbsolutePath(path) || !juce::File(path).hasFileExtension(".vst3")
        || !juce::File(path).exists())
        return "file del plug-in non trovato";
    if (PluginCatalog::isBlacklisted(path))
        return "plug-in escluso, ha fatto chiudere il programma durante una ricerca";
    return {};
}

InstrumentSlot::InstrumentSlot()
{
    // No Audio Unit format exists on this platform, so an Audio Unit description finds no
    // format and fails with the format list's own message.
    formats.addFormat(new juce::VST3PluginFormat());
}

InstrumentSlot::~InstrumentSlot()
{
    *alive = false;
    alive.reset();
    window.reset();
    if (instance != nullptr)
    {
        stopListeningTo(*instance);
        instance->releaseResources();
    }
    const juce::ScopedLock sl(lock);
    instance.reset();
}

void InstrumentSlot::listenTo(juce::AudioPluginInstance& p)
{
    for (auto* param : p.getParameters())
        param->addListener(this);
}

void InstrumentSlot::stopListeningTo(juce::AudioPluginInstance& p)
{
    for (auto* param : p.getParameters())
        param->removeListener(this);
}

void InstrumentSlot::swapIn(std::unique_ptr<juce::AudioPluginInstance> next, const juce::PluginDescription& d)
{
    std::unique_ptr<juce::AudioPluginInstance> old;
    {
        const juce::ScopedLock sl(lock);
        old = std::move(instance);
        instance = std::move(next);
        desc = d;
        // The audio path never grows the scratch: a wider instance gets its room here.
        const int channels = scratchChannelsFor(instance.get());
        if (scratch.getNumSamples() > 0 && scratch.getNumChannels() < channels)
            scratch.setSize(channels, scratch.getNumSamples(), false, false, true);
        lastTouched.store(-1);
        if (onSwap)
            onSwap();
        ++swapCount;
    }

    // From here the audio and capture threads can only reach the new instance.
    if (old != nullptr)
    {
        if (window != nullptr)
            window.reset(); // its editor belongs to the instance about to go
        stopListeningTo(*old);
        old->releaseResources();
        old.reset();
    }
    if (instance != nullptr)
        listenTo(*instance);
}

void InstrumentSlot::load(const juce::PluginDescription& d, const juce::MemoryBlock& state, LoadDone done)
{
    window.reset();
    loading = true;
    pendingDesc = d;
    if (state.isEmpty())
        pendingState.reset(); // JUCE 7's assignment passes a null pointer to memcpy for an empty block
    else if (&state != &pendingState)
        pendingState = state;
    const int token = ++loadToken;
    status = "Carico " + d.name + "...";

    std::weak_ptr<bool> weakAlive = alive;
    auto callback = [this, weakAlive, token, d, done](std::unique_ptr<juce::AudioPluginInstance> made,
                                                      const juce::String& error)
    {
        // A stale or orphaned request only lets the instance it received go out of scope.
        if (weakAlive.expired() || token != loadToken)
            return;
        finishLoad(std::move(made), error, d, done);
    };

    const auto refusal = refusalFor(d);
    if (refusal.isNotEmpty())
    {
        juce::MessageManager::callAsync([callback, refusal]() mutable { callback(nullptr, refusal); });
        return;
    }
    formats.createPluginInstanceAsync(d, sampleRate, blockSize, std::move(callback));
}

void InstrumentSlot::finishLoad(std::unique_ptr<juce::AudioPluginInstance> made, const juce::String& error,
                                const juce::PluginDescription& d, const LoadDone& done)
{
    loading = false;
    if (made == nullptr)
    {
        status = "Non riesco a caricare " + d.name + (error.isNotEmpty() ? ": " + error : juce::String());
        pendingState.reset();
        if (done)
            done(false, status);
        return;
    }

    negotiateBuses(*made);
    made->setRateAndBufferSizeDetails(sampleRate, blockSize);
    made->prepareToPlay(sampleRate, blockSize);
    warmUp(*made, blockSize); // before the state, which must come back as it was saved
    if (pendingState.getSize() > 0 && canTakeState(pendingState))
        made->setStateInformation(pendingState.getData(), (int) pendingState.getSize());
    pendingState.reset();
    const int outputs = made->getTotalNumOutputChannels();

    swapIn(std::move(made), d);
    status = d.name + separator + d.pluginFormatName + (outputs == 1 ? separator + "uscita mono" : juce::String());
    if (done)
        done(true, status);
}

void InstrumentSlot::unload()
{
    window.reset();
    ++loadToken;
    loading = false;
    pendingState.reset();
    swapIn(nullptr, juce::PluginDescription());
    status = "Nessuno strumento";
}

bool InstrumentSlot::canTakeState(const juce::MemoryBlock& state)
{
    if (state.getSize() > (size_t) std::numeric_limits<int>::max() || !isSafeStateBlock(state.getData(), state.getSize()))
        return false;
    const auto xml = xmlFromBinarySafely(state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return true; // the wrapper finds no XML and applies nothing
    for (const char* part : { "IComponent", "IEditController" })
        if (auto* e = xml->getChildByName(part); e != nullptr && !base64SizeFits(e->getAllSubText()))
            return false;
    return true;
}

juce::MemoryBlock InstrumentSlot::getState()
{
    if (loading)
        return pendingState;
    juce::MemoryBlock block;
    if (instance != nullptr)
        instance->getStateInformation(block);
    return block;
}

void InstrumentSlot::prepare(double rate, int n)
{
    const juce::ScopedLock sl(lock);
    const int frames = n >= 2 ? n : 1;
    sampleRate = rate;
    blockSize = frames;
    if (instance != nullptr)
    {
        // An active VST3 instance that already reports the new rate and size skips its
        // preparation and keeps buffers sized for the old block; releasing it first makes
        // prepareToPlay take effect.
        if (instance->getSampleRate() != rate || instance->getBlockSize() != frames)
            instance->releaseResources();
        instance->setRateAndBufferSizeDetails(rate, frames);
        instance->prepareToPlay(rate, frames);
        warmUp(*instance, frames);
    }
    scratch.setSize(scratchChannelsFor(instance.get()), frames, false, false, true);
}

void InstrumentSlot::release()
{
    const juce::ScopedLock sl(lock);
    if (instance != nullptr)
        instance->releaseResources();
}

void InstrumentSlot::showEditor()
{
    if (instance == nullptr)
        return;
    if (window != nullptr)
    {
        window->setVisible(true);
        window->toFront(true);
        return;
    }

    juce::AudioProcessorEditor* editor = instance->hasEditor() ? instance->createEditorIfNeeded() : nullptr;
    if (editor == nullptr)
        editor = new juce::GenericAudioProcessorEditor(*instance);

    const auto title = desc.name + separator + "QZ-Dorna, strumento " + letter;
    window = std::make_unique<PluginWindow>(title, editor, editor->isResizable());

    std::weak_ptr<bool> weakAlive = alive;
    window->onClose = [this, weakAlive]
    {
        if (!weakAlive.expired())
            window.reset();
    };
}

void InstrumentSlot::parameterValueChanged(int, float) {}

void InstrumentSlot::parameterGestureChanged(int index, bool starting)
{
    if (!starting)
        return;
    lastTouched.store(index);
    touchCount.fetch_add(1);
}
} // namespace qzd
