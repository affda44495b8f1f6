#pragma once
// The built-in Sorvel instrument as an audio processor: it owns the parameter tree, the sample
// engine, the effect chain, the two slots' sample maps and loaders, and the small values its
// editor and the host read.
#include "engine/DisplayFeeds.h"
#include "engine/Engine.h"
#include "loading/LibraryHolder.h"
#include "loading/UserFile.h"
#include "loading/UserLoader.h"
#include "sorvel/KeyboardState.h"
#include "sorvel/ReadParams.h"
#include "sorvel/fx/EffectChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>
#include <string>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QZSorvelProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    static constexpr int numSlots = 2;
    static constexpr int numVoices = sg::Engine::kMaxVoices;
    static constexpr int maxUserFiles = 1024;
    static constexpr int ringSize = 8192;
    static constexpr int overrideSize = 1024;

    // A replaced map waits here until the audio thread can no longer reach it.
    struct Retired
    {
        std::shared_ptr<sg::KeyMap> map;
        int64_t retiredAt = 0; // blockCounter when it was taken out of use
    };

    QZSorvelProcessor();
    ~QZSorvelProcessor() override;

    const juce::String getName() const override { return "QZ-Sorvel"; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 8.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Controller 1 (the modulation wheel) on "morph", every other controller unmapped.
    void resetMidiMap();

    // Sample sources of the two slots (message thread).
    void addUserFiles(int slot, const juce::Array<juce::File>& files);
    void setExternalMap(int slot, std::shared_ptr<sg::KeyMap> map);
    // Whether the slot's source is the user's own files (asked for, loading or loaded) rather
    // than a lane's capture: an automatic capture must not replace them.
    bool holdsUserFiles(int slot) const;

    // The parameter tree as it is saved (state and preset files): every value finite, a switch's
    // own value beside its plain one. And a tree from outside applied to the parameters,
    // cleaned first: a finite value within range for each parameter the tree names, the
    // default for the others. Message thread.
    juce::ValueTree parameterTreeToSave();
    void applyParameterTree(const juce::ValueTree& incoming);

    // Everything of the state that is not a parameter, as the child "EXTRA".
    juce::ValueTree extraState() const;
    void applyExtraState(const juce::ValueTree& extra);

    // Frees every retired map the audio thread can no longer reach (the timer's work).
    void releaseRetiredMaps();

    // Message thread (the host's timer and this one): tells the listeners of every parameter a
    // MIDI controller moved since the last call, host and editor among them, of its new value.
    // The block processing only sets the value and marks it: the listeners' lists are guarded
    // by locks, and an editor's listener posts a message.
    void notifyControllerChanges();

    // A random sound, and the undo of the last one.
    void dice();
    void undoDice();

    // Position of the first ranged parameter with this identifier, -1 when there is none.
    int parameterIndex(const juce::String& id) const;

    juce::AudioProcessorValueTreeState apvts;
    // Every parameter's value cell, found once so a block reads them without string work.
    qzsg::ParamReader paramReader { apvts };
    std::atomic<int> currentProgram { 16 };
    juce::SharedResourcePointer<qzsg::LibraryHolder> libraryHolder;
    std::atomic<float> outPeak[2] {}; // the last block's, for the host's lane meters
    std::atomic<float> hostBpm { 120.0f };
    std::atomic<float> beatPos { 0.0f };
    std::atomic<int> activeVoices { 0 };
    std::atomic<bool> hostPlaying { false };
    qzsg::KeyboardState keyboardState;
    sg::DisplayRing<ringSize> outRing; // its position counts every sample written
    sg::PeakMeter outMeter[2];          // the editor's: the largest peak since it last looked
    // Set 0 overrides library samples, set 1 slot A's own map, set 2 slot B's.
    sg::OverrideSet sampleOverrides[3] {};
    std::atomic<int> selectedSample[2] {};
    std::atomic<int> libraryChanges { 0 };
    juce::AudioBuffer<float>* liveInput = nullptr;
    std::atomic<float> laneGain[2] { { 1.0f }, { 1.0f } };
    std::atomic<bool> sourceActive[2] { { true }, { true } };
    // The host's names for the same two pairs of values.
    std::atomic<bool> (&sourceAudible)[2] = sourceActive;
    std::atomic<float> (&outputPeak)[2] = outPeak;
    juce::String presetName;
    std::atomic<int> learnCounter { 0 };
    std::atomic<int> ccMap[128] {};
    std::atomic<int> learnParam { -1 };
    // Per parameter position: a controller moved it and its listeners have not been told yet.
    std::vector<std::atomic<bool>> controllerMoved;
    std::atomic<bool> anyControllerMoved { false };
    double sampleRate = 48000.0;
    sg::Engine engine;
    bool libraryAttached = false;
    double lastHostPos = 0.0;
    std::array<std::shared_ptr<sg::KeyMap>, 2> slotMaps;
    std::atomic<const sg::KeyMap*> slotMapPtrs[2] { { nullptr }, { nullptr } };
    // Each slot's user files: the list being loaded from the moment it is asked for, and once
    // loaded with the entries that failed marked missing. Written on the message thread under
    // userFilesLock; read there freely, and under the lock from any other thread (a state save).
    std::array<juce::Array<qzsg::UserFile>, 2> userFiles;
    mutable std::mutex userFilesLock;
    // The slot's last addition searched a folder that its caps (2 s, 100000 entries) cut short:
    // the slot's status tells the user that files were left out (qzsg::folderSearchCutText).
    std::atomic<bool> folderSearchCut[2] { { false }, { false } };
    // A preset was applied, or a restored state named one: the saved state then carries "program".
    std::atomic<bool> programSaved { false };
    std::array<std::unique_ptr<qzsg::UserLoader>, 2> userLoaders;
    std::vector<Retired> retired;
    bool keepOverrides[2] { false, false };
    // Who owns each slot's source: the user's files (true) or the lane's capture (false).
    // Decided when a list is asked for, so a delivery that comes later cannot change it.
    bool userOwned[2] { false, false };
    // The overrides a restored state gave the samples of a list being reloaded, by sample name:
    // the reloaded map may number its samples differently (a file gone, a new root note).
    std::array<std::map<std::string, std::pair<float, float>>, 2> restoredOverrides;
    std::atomic<int64_t> blockCounter { 0 };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<juce::XmlElement> diceUndo;
    // The effect stages in their fixed order, from glitch to the output stage.
    qzsg::EffectChain effects;
    juce::AudioBuffer<float> spareRight;

    // The maps each voice may read, published by the audio thread at the end of every block
    // (slot A's and slot B's source of the block in which the voice started; null when idle).
    std::atomic<const sg::KeyMap*> voiceMaps[numVoices][2] {};

private:
    void timerCallback() override;
    bool anyVoiceUses(const sg::KeyMap* map) const;
    void installMap(int slot, std::shared_ptr<sg::KeyMap> map);
    void onUserLoadDone(int slot, std::shared_ptr<sg::KeyMap> map, juce::Array<qzsg::UserFile> loaded, int run);
    void startUserLoad(int slot, const juce::Array<qzsg::UserFile>& list);
    void setUserFiles(int slot, juce::Array<qzsg::UserFile> list);
    void carryOverridesByName(int slot, const sg::KeyMap* newMap);
    void applyOverridesByName(int slot, const sg::KeyMap* newMap,
                              const std::map<std::string, std::pair<float, float>>& byName);
    void rememberRestoredOverrides(int slot, const juce::Array<qzsg::UserFile>& savedList);
    void clearOverrides(int set);
    juce::Array<qzsg::UserFile> listToExtend(int slot) const;

    // Block processing pieces (audio thread).
    struct BlockTime
    {
        double bpm = 120.0;
        double beat = 0.0;
    };
    void ensureWorkBuffers(int n);
    void attachLibrary();
    void placeSources();
    BlockTime placeClock();
    void handleMidi(const juce::MidiMessageMetadata& event);
    void handleNoteOn(int note, float velocity);
    void handleNoteOff(int note);
    void handleController(int controller, int value);
    void releasePedal();
    void publishOutput(int n);
    void arpAdd(int note, float velocity);
    void arpRemove(int note);
    void learnAndApply(int controller, int value);
    void addLiveInput(float* left, float* right, int n);
    void publishVoiceState();

    uint64_t seenSerial[numVoices] {};
    bool voiceTagged[numVoices] {};
    const sg::KeyMap* blockMaps[2] {};

    // Tells the listeners once more, on the message thread, of every parameter after a program
    // change made on another thread: the framework's plug-in wrappers pass on a change made
    // there only with the host's next block, so a host reading its parameters at once would
    // read the old values. Last member: gone, with anything it still had to send, first.
    struct ProgramAnnouncer final : juce::AsyncUpdater
    {
        explicit ProgramAnnouncer(QZSorvelProcessor& p) : owner(p) {}
        ~ProgramAnnouncer() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;
        QZSorvelProcessor& owner;
    };
    ProgramAnnouncer programAnnouncer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QZSorvelProcessor)
};
