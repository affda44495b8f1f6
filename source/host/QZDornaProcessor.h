#pragma once
// The program's one audio processor: it owns the host's parameters, the two lanes' instrument
// slots and capturers, the built-in Sorvel instrument with its mirrored parameters, the three
// equalisers, the macros, the audio path's buffers and the small state the host editor reads.
#include "engine/DisplayFeeds.h"
#include "eq/EqEngine.h"
#include "host/AudioPath.h"
#include "host/ForwardParam.h"
#include "host/HostParameters.h"
#include "host/LiveGrains.h"
#include "host/MidiDelay.h"
#include "host/RestoreGuard.h"
#include "hosting/CaptureResult.h"
#include "hosting/Capturer.h"
#include "hosting/InstrumentSlot.h"
#include "hosting/PluginCatalog.h"
#include "sorvel/SorvelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QZDornaProcessor : public juce::AudioProcessor,
                         public juce::AudioProcessorListener,
                         public juce::AudioProcessorParameter::Listener,
                         public juce::Timer
{
public:
    static constexpr int numLanes = 2;
    static constexpr int numEqs = 3; // lane A, lane B, master
    static constexpr int numMacros = 8;
    static constexpr int targetsPerMacro = 3;
    static constexpr int ringSize = 8192;
    static constexpr int timerMs = 33;

    // Target kinds shared by the macros, the last-touched record and the session.
    enum Kind
    {
        kindNone = 0,
        kindSorvel = 1,
        kindLaneB = 2,
        kindHost = 3,
        kindLaneA = 4,
    };

    // One macro knob: its name, up to three targets and the value last applied to all of them.
    struct Macro
    {
        struct Target
        {
            int kind = kindNone;
            juce::String pid;
            juce::String label;
            float lo = 0.0f;
            float hi = 1.0f;
            juce::AudioProcessorParameter* param = nullptr;
            std::atomic<bool> dirty { false };
        };

        juce::String name;
        std::array<Target, targetsPerMacro> targets;
        float last = -2.0f; // -2: apply again at the next block
    };

    // The parameter the user touched last, as the editor offers it for a macro target.
    struct Touched
    {
        int kind = kindNone;
        juce::String pid;
        juce::String label;
    };

    // A mono ring of recent samples with the position behind which the newest lie.
    using Ring = sg::DisplayRing<ringSize>;

    // A lane's latency-alignment delay line: the read distance in use, and while it moves to a
    // new one, the old distance it fades out from.
    struct DelayLine
    {
        juce::AudioBuffer<float> ring;
        int write = 0;
        int delay = 0;
        int from = 0;
        int fadeLeft = 0;
        bool gap = true; // the lane was not rendered since the ring last held its sound
    };

    // Cached lane parameters, found once by identifier at construction.
    struct LaneParams
    {
        juce::AudioParameterBool* on = nullptr;
        juce::AudioParameterBool* mute = nullptr;
        juce::AudioParameterBool* solo = nullptr;
        juce::AudioParameterBool* phase = nullptr;
        juce::AudioParameterBool* live = nullptr;
        juce::AudioParameterFloat* gain = nullptr;
        juce::AudioParameterFloat* pan = nullptr;
        juce::AudioParameterInt* oct = nullptr;
        juce::AudioParameterInt* semi = nullptr;
        juce::AudioParameterInt* lo = nullptr;
        juce::AudioParameterInt* hi = nullptr;
    };

    // Cached parameters of one equaliser: the five of the whole equaliser, nine per band.
    struct EqParams
    {
        struct BandParams
        {
            juce::AudioParameterBool* on = nullptr;
            juce::AudioParameterChoice* type = nullptr;
            juce::AudioParameterChoice* slope = nullptr;
            juce::AudioParameterFloat* freq = nullptr;
            juce::AudioParameterFloat* gain = nullptr;
            juce::AudioParameterFloat* q = nullptr;
            juce::AudioParameterBool* dyn = nullptr;
            juce::AudioParameterFloat* thr = nullptr;
            juce::AudioParameterFloat* range = nullptr;
        };

        juce::AudioParameterBool* on = nullptr;
        juce::AudioParameterChoice* shape = nullptr;
        juce::AudioParameterFloat* out = nullptr;
        juce::AudioParameterFloat* att = nullptr;
        juce::AudioParameterFloat* rel = nullptr;
        std::array<BandParams, qeq::Engine::numBands> bands {};
    };

    // Positions in `sorvelRaw` of the instrument values the live mix and grains read (each the
    // parameter's own value, so a macro or controller moved in this block is heard at once).
    enum SorvelRaw
    {
        rawMorph,
        rawGrain,
        rawSize,
        rawDensity,
        rawSpray,
        rawPitch,
        rawQuantise,
        rawReverse,
        rawSpread,
        numSorvelRaw
    };

    QZDornaProcessor();
    ~QZDornaProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& out, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& name) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // juce::AudioProcessorListener, registered on the Sorvel instrument.
    void audioProcessorParameterChanged(juce::AudioProcessor* p, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor* p, const juce::AudioProcessorListener::ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* p, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* p, int index) override;

    // juce::AudioProcessorParameter::Listener, registered on the host's own parameters.
    void parameterValueChanged(int index, float value) override;
    void parameterGestureChanged(int index, bool starting) override;

    // juce::Timer: the host's 33 ms housekeeping.
    void timerCallback() override;

    // What the lane's status line adds while the lane's instrument gave invalid output (a sample
    // not finite or beyond +36 dBFS, silenced) within the last two seconds; empty otherwise.
    // Message thread.
    juce::String invalidOutputText(int lane) const;

    // Points the instrument's two sources at the host's lanes (message thread).
    void sorvelUsesSlots();

    // One equaliser's settings from its parameters (0 lane A, 1 lane B, 2 master); any thread.
    qeq::Settings eqSettings(int eq) const;

    // Lanes (message thread): lane > 0 is lane B, anything else lane A.
    // byUser: the capture button; an automatic capture never replaces the user's own files.
    void capture(int lane, bool byUser = true);
    void loadSlot(int lane, const juce::PluginDescription& d, const juce::MemoryBlock& state);
    void unloadSlot(int lane);

    // Macro targets and the last-touched parameter.
    juce::Array<juce::AudioProcessorParameter*> paramsOf(int kind) const;
    juce::AudioProcessorParameter* findParam(int kind, const juce::String& pid) const;
    void resolveTargets(int kind); // the caller holds macroLock
    void setTarget(int macro, int target, int kind, const juce::String& pid);
    Touched lastTouched() const;

    // Identity of a parameter within its own processor: its identifier, else "#" + its index.
    static juce::String paramIdentity(const juce::AudioProcessorParameter& p);
    // Source name of a target kind used in labels ("Sorvel", "Strumento B", ...).
    static juce::String kindName(int kind);

    // The live-lane latency alignment: lane delays, the instrument's MIDI delay and the
    // reported latency from the live lanes' instruments. Message thread, or prepareToPlay on a
    // host's thread while it holds the message manager's lock, so calls never overlap and the
    // instances it reads are not swapped meanwhile.
    void alignLatency();

    // Audio thread, once per block after the slot locks were tried: the macro step.
    void applyMacros(bool lockedA, bool lockedB) noexcept;
    // Message thread, each timer tick: tells listeners what the macros changed.
    void notifyDirtyTargets();

    // Message thread: a capture run's result arriving for a lane (the completion's work once
    // the host is known to be alive).
    void captureDone(int lane, int swapAtRequest, int touchAtRequest, bool byUser,
                     const qzd::CaptureResult& result);

    // Each slot's onSwap: re-resolves that lane's macro targets under the slot's lock.
    void slotChanged(int lane);

    // Members, in the order the destructor's member phase relies on (reverse of declaration).
    juce::AudioProcessorValueTreeState apvts;
    std::array<qzd::InstrumentSlot, numLanes> slots;
    juce::SharedResourcePointer<qzd::PluginCatalog> catalog;
    std::atomic<int> statusCounter { 0 };
    std::array<Macro, numMacros> macros;
    std::atomic<int> targetsCounter { 0 };
    std::atomic<int> touchedCounter { 0 };
    sg::PeakMeter meters[3]; // lane A, lane B, master: the largest peak since the editor's last look
    std::array<Ring, numLanes> displayRing;
    std::array<Ring, numEqs> analysisRing;
    std::atomic<int> page { 0 };
    std::atomic<int> shownEq { 0 };
    std::atomic<int> selectedMacro { 0 };
    juce::String presetName;
    std::unique_ptr<QZSorvelProcessor> sorvel;
    std::vector<qzd::ForwardParam*> forwards;
    int ownParamCount = 0;
    std::array<LaneParams, numLanes> laneParams {};
    std::array<EqParams, numEqs> eqParams {};
    juce::AudioParameterFloat* masterGainParam = nullptr;
    std::array<juce::AudioParameterFloat*, numMacros> macroParams {};
    std::array<qzsg::ParamValue, numSorvelRaw> sorvelRaw {};
    juce::SpinLock macroLock;
    std::atomic<double> sampleRate { 48000.0 }; // a host may prepare from a thread of its own
    int blockSize = 512;
    std::array<juce::AudioBuffer<float>, 3> buffers;
    std::array<juce::MidiBuffer, numLanes> laneMidi;
    juce::MidiBuffer sorvelMidi;
    int8_t noteMap[numLanes][16][128];
    bool liveActive[numLanes] { false, false };
    int feedMode = -1;
    int tailLeft[numLanes] { 0, 0 };
    int tailSilence[numLanes] { 0, 0 };
    std::array<qeq::Engine, numEqs> eqEngines;
    juce::SmoothedValue<float> laneGainL[numLanes];
    juce::SmoothedValue<float> laneGainR[numLanes];
    juce::SmoothedValue<float> masterGain;
    juce::SmoothedValue<float> crossfade[numLanes];
    std::array<DelayLine, numLanes> laneDelay;
    std::atomic<int> laneDelaySamples[numLanes] {};
    std::atomic<int> midiDelaySamples { 0 };
    qzd::LiveGrains liveGrains;
    qzd::MidiDelay midiDelay;
    qzd::AudioPathState pathState; // what a block carries to the next (the audio path's own)
    std::array<qzd::Capturer, numLanes> capturers;
    // Written on the message thread, read by the audio thread: atomics so the read is defined.
    std::atomic<bool> captured[numLanes] { { false }, { false } };
    int capturedSwap[numLanes] { -1, -1 };
    int capturedTouch[numLanes] { 0, 0 };
    int requestedSwap[numLanes] { -1, -1 };
    bool captureBeganLive[numLanes] { false, false }; // a capture asked for on a live lane is the user's own: going live does not end it
    juce::String captureStatus[numLanes];
    std::atomic<int> touchedKind { 0 };
    std::atomic<int> touchedIndex { -1 };
    int seenTouch[numLanes] { 0, 0 };
    // A lane's saved record that a restore could not load, written back unchanged by every
    // save until the user loads or removes an instrument in that lane. Message thread: a save
    // from another thread holds the message manager's lock.
    struct KeptRecord
    {
        bool held = false;
        bool hasDesc = false;
        bool hasState = false;
        juce::String desc;
        juce::String state;
    };
    std::array<KeptRecord, numLanes> keptRecord;
    // The plug-in path a lane's restore has in the guard file while its instance is made.
    std::array<qzd::restoreGuard::Entry, numLanes> restoreEntries;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

private:
    // The invalid output a lane's instrument gave lately (the timer's watch over the count).
    struct InvalidWatch
    {
        int seen = 0;
        juce::uint32 lastMs = 0;
        bool shown = false;
    };
    std::array<InvalidWatch, numLanes> invalidWatch {};
    void watchInvalidOutput(int lane);
    void stopCaptureForLivePlay(int lane);

    // Why a lane cannot be captured now; empty when it can (message thread).
    juce::String captureRefusal(int lane) const;
    juce::String userFilesKeptText(int lane) const;
    // The timer's work per lane.
    void publishSlotTouch(int lane);
    void captureChangedSound(int lane);
    void withdrawEmptiedCapture(int lane);
    // A load for the user or for a restore; guarded loads go through the restore guard file.
    void startLoad(int lane, const juce::PluginDescription& d, const juce::MemoryBlock& state, bool guarded);
    // Session pieces.
    juce::ValueTree laneRecord(int lane);
    void restoreParameters(const juce::ValueTree& params);
    void restoreMacros(const juce::ValueTree& list);
    void restoreLane(int lane, const KeptRecord& record);

    void cacheHostParameters();
    void createForwards();
    void cacheSorvelValues();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QZDornaProcessor)
};
