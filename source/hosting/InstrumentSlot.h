#pragma once
// One hosted instrument plug-in for one lane: the instance, its description, the state
// waiting for an instance still being created, its editor window and the lane's status line.
// The one place where an instance is exchanged; the audio thread only ever tries `lock`.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace qzd
{
class PluginWindow;

class InstrumentSlot : public juce::AudioProcessorParameter::Listener
{
public:
    using LoadDone = std::function<void(bool ok, const juce::String& status)>;

    InstrumentSlot();
    ~InstrumentSlot() override;

    // Message thread. Puts next (possibly null) in the slot under `lock`; the old instance
    // is released and deleted after the lock is let go.
    void swapIn(std::unique_ptr<juce::AudioPluginInstance> next, const juce::PluginDescription& d);

    // Message thread. Returns at once; `done` runs later on the message thread, at most once,
    // and never for a request superseded by a later load or unload, or after the slot is gone.
    void load(const juce::PluginDescription& d, const juce::MemoryBlock& state, LoadDone done);

    // Message thread. Closes the window, makes any outstanding load stale and empties the slot.
    void unload();

    // Why `load` would refuse a description without creating anything; empty when it would try.
    static juce::String refusalFor(const juce::PluginDescription& d);

    // True when a saved state may be handed to a hosted instance: JUCE's VST3 wrapper parses it
    // as binary XML, then decodes its "IComponent" and "IEditController" texts from base64, all
    // unchecked. A state refused here is not handed over, as one that did not decode.
    static bool canTakeState(const juce::MemoryBlock& state);

    // Message thread. While loading, the state about to be applied; else the instance's state.
    juce::MemoryBlock getState();

    void prepare(double rate, int n);
    void release();

    // Message thread. Opens the instance's editor window, or raises the one already open.
    void showEditor();

    void parameterValueChanged(int index, float value) override;
    void parameterGestureChanged(int index, bool starting) override;

    juce::String letter { "B" };
    std::atomic<bool> busy { false };
    std::atomic<int> swapCount { 0 };
    juce::CriticalSection lock;
    juce::String status { "Nessuno strumento" };
    std::atomic<int> lastTouched { -1 };
    std::atomic<int> touchCount { 0 };
    std::function<void()> onSwap;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription desc;
    juce::PluginDescription pendingDesc;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool loading = false;
    juce::MemoryBlock pendingState;
    int loadToken = 0;
    std::unique_ptr<PluginWindow> window;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

private:
    void finishLoad(std::unique_ptr<juce::AudioPluginInstance> made, const juce::String& error,
                    const juce::PluginDescription& d, const LoadDone& done);
    void listenTo(juce::AudioPluginInstance& p);
    void stopListeningTo(juce::AudioPluginInstance& p);

    JUCE_DECLARE_NON_COPYABLE(InstrumentSlot)
};
} // namespace qzd
