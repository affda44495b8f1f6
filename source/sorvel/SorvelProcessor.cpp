/*
 * Sets the instrument up and tears it down, switches programs, and does the housekeeping that must
 * stay off the audio thread. A timer on the message thread drives that work: it frees replaced
 * sample maps once neither a recent block nor a voice can be reading them, and passes on parameter
 * moves that were only marked when they happened. Loaders report back through a callback guarded
 * by a shared flag, which the destructor clears first.
 */
#include "sorvel/SorvelProcessor.h"

#include "sorvel/FactoryPresets.h"
#include "sorvel/ParamWrites.h"
#include "sorvel/ParameterTable.h"
#include "sorvel_editor/SorvelEditor.h"

#include <algorithm>

namespace
{
constexpr int retirementCheckMs = 250;
// A replaced map may still be the current source of the block running while it is retired.
constexpr int64_t blocksBeforeRelease = 2;
constexpr int defaultProgram = 16; // the preset that is the parameters' defaults
} // namespace

QZSorvelProcessor::QZSorvelProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "QZSorvel", qzsg::createLayout())
{
    currentProgram = defaultProgram;
    // Atomics cannot be copied or moved, so the vector is built at its full size, one mark per
    // parameter; the parameters already exist because apvts is initialised before this body runs.
    controllerMoved = std::vector<std::atomic<bool>>((size_t) getParameters().size());
    resetMidiMap();

    engine.sources.ovLibrary = &sampleOverrides[0];
    engine.sources.ovA = &sampleOverrides[1];
    engine.sources.ovB = &sampleOverrides[2];
    effects.bind(apvts);

    for (int s = 0; s < numSlots; ++s)
    {
        userLoaders[(size_t) s] = std::make_unique<qzsg::UserLoader>();
        // The callback holds its own share of the flag, so it can still test it after the
        // processor is gone and leave without touching this.
        userLoaders[(size_t) s]->onDone = [this, flag = alive, s](std::shared_ptr<sg::KeyMap> map,
                                                                   juce::Array<qzsg::UserFile> loaded, int run) {
            if (flag->load())
                onUserLoadDone(s, std::move(map), std::move(loaded), run);
        };
    }
    startTimer(retirementCheckMs);
}

QZSorvelProcessor::~QZSorvelProcessor()
{
    // The flag goes down before the loaders are destroyed, so a delivery arriving meanwhile is
    // dropped.
    alive->store(false);
    stopTimer();
    userLoaders[0].reset();
    userLoaders[1].reset();
}

void QZSorvelProcessor::prepareToPlay(double sr, int maximumBlockSize)
{
    sampleRate = sr;
    engine.prepare(sr);
    effects.prepare(sr);
    // The last argument keeps the existing allocation when it is already large enough.
    spareRight.setSize(2, juce::jmax(0, maximumBlockSize), false, false, true);
}

juce::AudioProcessorEditor* QZSorvelProcessor::createEditor()
{
    return new QZSorvelEditor(*this);
}

bool QZSorvelProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

int QZSorvelProcessor::parameterIndex(const juce::String& id) const
{
    const auto& params = getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(params[i]))
            if (ranged->getParameterID() == id)
                return i;
    return -1;
}

void QZSorvelProcessor::resetMidiMap()
{
    for (auto& entry : ccMap)
        entry = -1;
    ccMap[1] = parameterIndex("morph");
    ++learnCounter;
}

void QZSorvelProcessor::timerCallback()
{
    releaseRetiredMaps();
    notifyControllerChanges();
}

void QZSorvelProcessor::notifyControllerChanges()
{
    // Cleared before the scan, so a mark set while the loop runs raises it again for the next
    // call.
    if (!anyControllerMoved.exchange(false, std::memory_order_acq_rel))
        return;
    const auto& params = getParameters();
    for (int i = 0; i < (int) controllerMoved.size(); ++i)
        if (controllerMoved[(size_t) i].exchange(false, std::memory_order_acq_rel) && params[i] != nullptr)
            params[i]->sendValueChangedMessageToListeners(params[i]->getValue());
}

bool QZSorvelProcessor::anyVoiceUses(const sg::KeyMap* map) const
{
    for (const auto& voice : voiceMaps)
        if (voice[0].load(std::memory_order_acquire) == map || voice[1].load(std::memory_order_acquire) == map)
            return true;
    return false;
}

void QZSorvelProcessor::releaseRetiredMaps()
{
    if (retired.empty())
        return;
    // The counter first: a block that completed by then has published its voices' maps.
    const int64_t now = blockCounter.load(std::memory_order_acquire);
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [&](const Retired& r) {
                                     // A map retired at block count 10 is kept until the count
                                     // reaches 13, and longer while a voice still names it.
                                     return r.retiredAt + blocksBeforeRelease < now && !anyVoiceUses(r.map.get());
                                 }),
                  retired.end());
}

int QZSorvelProcessor::getNumPrograms()
{
    return (int) qzsg::factoryPresets().size();
}

const juce::String QZSorvelProcessor::getProgramName(int index)
{
    const auto& presets = qzsg::factoryPresets();
    // The cast turns a negative index into a huge number, so one comparison refuses both ends.
    if ((unsigned) index >= presets.size())
        return {};
    return presets[(size_t) index].name;
}

void QZSorvelProcessor::setCurrentProgram(int index)
{
    const auto& presets = qzsg::factoryPresets();
    if ((unsigned) index >= presets.size())
        return;
    currentProgram.exchange(index);
    presetName = {};
    // Defaults go in first, so a parameter the preset does not list ends at its default and not at
    // the previous program's value.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            qzsg::setNormalisedNotifying(*ranged, ranged->getDefaultValue());
    for (const auto& [id, value] : presets[(size_t) index].values)
        qzsg::setPlainNotifying(apvts, id, value);
    // Kept out of the live tree: a host may call this from any thread, and the tree's own timer
    // reads the tree on the message thread. The saved copy gets it.
    programSaved = true;
    // On the message thread no second announcement is needed, and without a message manager there
    // is no thread to deliver one.
    if (!juce::MessageManager::existsAndIsCurrentThread() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        programAnnouncer.triggerAsyncUpdate();
}

void QZSorvelProcessor::ProgramAnnouncer::handleAsyncUpdate()
{
    // Sends the current values without setting anything, so several program changes before this
    // runs end in one announcement of the latest state.
    for (auto* p : owner.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            ranged->sendValueChangedMessageToListeners(ranged->getValue());
}
