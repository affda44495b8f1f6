// Construction, preparation, release and destruction of the host, its bus rule, tail and
// programs, and the two ties between the Sorvel instrument and the lanes.
#include "host/QZDornaProcessor.h"

#include "host/HostThreadLock.h"
#include "hosting/PluginWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A choice of the instrument set to index, flagged so the change is not mirrored back.
void setChoiceQuietly(juce::AudioParameterChoice& choice, int index)
{
    const qzd::ForwardGuard guard;
    const float normalised = choice.convertTo0to1((float) index);
    auto& param = static_cast<juce::AudioProcessorParameter&>(choice);
    param.setValue(normalised);
    param.sendValueChangedMessageToListeners(normalised);
}
} // namespace

QZDornaProcessor::QZDornaProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "QZDorna", qzd::createLayout())
{
    std::memset(noteMap, -1, sizeof(noteMap));
    ownParamCount = getParameters().size();
    cacheHostParameters();
    for (int m = 0; m < numMacros; ++m)
    {
        macroParams[(size_t) m] = dynamic_cast<juce::AudioParameterFloat*>(apvts.getParameter("macro" + juce::String(m + 1)));
        macros[(size_t) m].name = "MACRO " + juce::String(m + 1);
    }
    for (int i = 0; i < ownParamCount; ++i)
        getParameters()[i]->addListener(this);

    sorvel = std::make_unique<QZSorvelProcessor>();
    sorvel->setPlayConfigDetails(0, 2, sampleRate, blockSize);
    createForwards();
    sorvel->addListener(this);
    sorvelUsesSlots();
    cacheSorvelValues();

    for (int lane = 0; lane < numLanes; ++lane)
    {
        slots[(size_t) lane].letter = lane == 0 ? "A" : "B";
        slots[(size_t) lane].onSwap = [this, lane] { slotChanged(lane); };
    }
    startTimer(timerMs);
}

QZDornaProcessor::~QZDornaProcessor()
{
    stopTimer();
    *alive = false;
    for (auto& c : capturers)
        c.signalThreadShouldExit();
    for (auto& slot : slots)
    {
        slot.onSwap = nullptr;
        slot.window.reset();
    }
    sorvel->removeListener(this);
    for (int i = 0; i < ownParamCount; ++i)
        getParameters()[i]->removeListener(this);
    // Members go in reverse order from here: the capturers (lane B first) are joined before
    // the slots they render, and the instrument before the mirrors that point into it.
}

void QZDornaProcessor::prepareToPlay(double sr, int bs)
{
    // A host may prepare from a thread of its own while the message thread's timer aligns the
    // latency and lanes' instances are swapped; a hosted VST3 instance takes the message
    // manager's lock inside its own preparation, which here runs under its slot's lock.
    const qzd::HostThreadLock messageThreadHeld;
    if (!messageThreadHeld.gained())
        return; // the host is stopping the thread that asked: what was prepared stays
    const double rate = sr > 0.0 ? sr : 48000.0;
    sampleRate = rate;
    blockSize = bs >= 2 ? bs : 1;

    sorvel->setPlayConfigDetails(0, 2, rate, blockSize);
    sorvel->prepareToPlay(rate, blockSize);
    for (auto& slot : slots)
        slot.prepare(rate, blockSize);

    for (auto& b : buffers)
        if (b.getNumChannels() != 2 || b.getNumSamples() != blockSize)
            b.setSize(2, blockSize);
    // Reserved for the worst case, so no burst makes them grow on the audio thread. The Sorvel
    // instrument's MIDI is the incoming block's or what the delay releases, plus the notes of
    // the editor's keyboard.
    for (auto& m : laneMidi)
        m.ensureSize((size_t) qzd::AudioPathState::laneBytes);
    constexpr int keyboardBytes = qzsg::KeyboardState::maxEventsPerBlock * (qzd::AudioPathState::eventOverhead + 3);
    sorvelMidi.ensureSize((size_t) (std::max(qzd::AudioPathState::inputBytes, qzd::MidiDelay::maxReleaseBytes) + keyboardBytes));
    for (auto& e : eqEngines)
        e.prepare(rate);

    const int levelSteps = (int) std::floor(0.02 * rate);
    const int fadeSteps = (int) std::floor(0.05 * rate);
    for (int lane = 0; lane < numLanes; ++lane)
    {
        for (auto* s : { &laneGainL[lane], &laneGainR[lane] })
        {
            s->reset(levelSteps);
            s->setCurrentAndTargetValue(0.0f);
        }
        crossfade[lane].reset(fadeSteps);
        crossfade[lane].setCurrentAndTargetValue(1.0f);
    }
    masterGain.reset(levelSteps);
    masterGain.setCurrentAndTargetValue(masterGainParam != nullptr ? qzd::audio::gainOf(masterGainParam->get()) : 1.0f);

    for (auto& line : laneDelay)
    {
        line.ring.setSize(2, (int) rate + blockSize + 1);
        line.ring.clear();
        line.write = 0;
        line.gap = true;
    }
    liveGrains.prepare(rate);
    midiDelay.prepare();
    std::memset(noteMap, -1, sizeof(noteMap));
    alignLatency();
}

void QZDornaProcessor::releaseResources()
{
    sorvel->releaseResources();
    for (auto& slot : slots)
        slot.release();
}

void QZDornaProcessor::alignLatency()
{
    int latency[numLanes] {};
    for (int lane = 0; lane < numLanes; ++lane)
    {
        // Only a lane that plays live counts: one that is off must not delay the other.
        const auto& slot = slots[(size_t) lane];
        const auto& lp = laneParams[(size_t) lane];
        if (lp.live != nullptr && lp.live->get() && lp.on != nullptr && lp.on->get() && slot.instance != nullptr)
            latency[lane] = slot.instance->getLatencySamples();
    }
    const int L = juce::jmax(0, juce::jmin(juce::jmax(latency[0], latency[1]), (int) sampleRate.load() - 1));
    for (int lane = 0; lane < numLanes; ++lane)
        laneDelaySamples[lane].store(juce::jmax(0, L - latency[lane]));
    midiDelaySamples.store(L);
    if (L != getLatencySamples())
        setLatencySamples(L);
}

void QZDornaProcessor::sorvelUsesSlots()
{
    auto& tree = sorvel->apvts;
    if (auto* a = dynamic_cast<juce::AudioParameterChoice*>(tree.getParameter("srcA")))
        if (a->getIndex() != 1)
            setChoiceQuietly(*a, 1);
    if (auto* b = dynamic_cast<juce::AudioParameterChoice*>(tree.getParameter("srcB")))
    {
        const int last = b->choices.size() - 1;
        if (b->getIndex() != last)
            setChoiceQuietly(*b, last);
    }
}

void QZDornaProcessor::slotChanged(int lane)
{
    const juce::SpinLock::ScopedLockType sl(macroLock);
    resolveTargets(lane > 0 ? kindLaneB : kindLaneA);
    ++statusCounter;
    ++targetsCounter;
}

double QZDornaProcessor::getTailLengthSeconds() const
{
    double tail = sorvel->getTailLengthSeconds();
    for (const auto& slot : slots)
        if (slot.instance != nullptr)
            tail = juce::jmax(tail, slot.instance->getTailLengthSeconds());
    return tail;
}

bool QZDornaProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;
    if (!layouts.getMainInputChannelSet().isDisabled())
        return false;
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

const juce::String QZDornaProcessor::getName() const { return "QZ-Dorna"; }
bool QZDornaProcessor::acceptsMidi() const { return true; }
bool QZDornaProcessor::producesMidi() const { return false; }
bool QZDornaProcessor::isMidiEffect() const { return false; }
bool QZDornaProcessor::hasEditor() const { return true; }
int QZDornaProcessor::getNumPrograms() { return 1; }
int QZDornaProcessor::getCurrentProgram() { return 0; }
void QZDornaProcessor::setCurrentProgram(int) {}
const juce::String QZDornaProcessor::getProgramName(int) { return "QZ-Dorna"; }
void QZDornaProcessor::changeProgramName(int, const juce::String&) {}
