#include "hosting/Capturer.h"

#include "hosting/InstrumentOutput.h"
#include "hosting/InstrumentSlot.h"

#include <algorithm>
#include <cmath>

namespace qzd
{
namespace
{
constexpr float silentPeak = 0.00001f;
constexpr float quietRecordingPeak = 0.00003f;

juce::String noInstrumentText() { return "Nessuno strumento da catturare"; }
juce::String changedText() { return "Strumento cambiato durante la cattura"; }
juce::String cancelledText() { return "Cattura annullata"; }
juce::String invalidOutputText()
{
    return "Lo strumento ha dato un'uscita non valida (valori non numerici o oltre +36 dBFS): nessun suono catturato";
}
juce::String nothingHeardText()
{
    return "Lo strumento non ha suonato: controlla che sia acceso e che risponda al canale MIDI 1";
}

CaptureResult failure(const juce::String& message)
{
    CaptureResult r;
    r.message = message;
    return r;
}

// Largest magnitude of a block; NaN samples are left out.
float peakOf(const juce::AudioBuffer<float>& buffer, int frames)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* p = buffer.getReadPointer(c);
        for (int i = 0; i < frames; ++i)
            if (std::abs(p[i]) > peak)
                peak = std::abs(p[i]);
    }
    return peak;
}

float loudestOf(const std::vector<Capturer::Take>& takes)
{
    float loudest = 0.0f;
    for (const auto& t : takes)
        for (size_t i = 0; i < t.left.size(); ++i)
            loudest = std::max({ loudest, std::abs(t.left[i]), std::abs(t.right[i]) });
    return loudest;
}

void addControllerReset(juce::MidiBuffer& midi)
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, 64, 0), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, 123, 0), 0);
    }
}
} // namespace

// The instance being captured and what the run renders it with. Every use of the instance
// happens under the slot's lock, after checking that the slot still holds it: the message
// thread may swap or remove it at any moment, and a removed instance is deleted.
struct Capturer::Session
{
    InstrumentSlot& slot;
    juce::AudioPluginInstance* const captured;
    int channels = 2;
    int rightChannel = 1;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    juce::MidiBuffer pieceMidi;

    Session(InstrumentSlot& s, juce::AudioPluginInstance* instance) : slot(s), captured(instance) {}

    bool stillCaptured() const { return slot.instance.get() == captured; }

    // Reads the channel layout and switches the instance to offline rendering.
    bool begin(int blockFrames)
    {
        {
            const juce::ScopedLock sl(slot.lock);
            if (!stillCaptured())
                return false;
            channels = std::max({ 2, captured->getTotalNumInputChannels(), captured->getTotalNumOutputChannels() });
            rightChannel = captured->getTotalNumOutputChannels() >= 2 ? 1 : 0;
            captured->setNonRealtime(true);
            captured->setPlayHead(nullptr);
        }
        scratch.setSize(channels, blockFrames);
        scratch.clear();
        midi.ensureSize(2048);
        pieceMidi.ensureSize(2048);
        return true;
    }

    bool reset()
    {
        const juce::ScopedLock sl(slot.lock);
        if (!stillCaptured())
            return false;
        captured->reset();
        return true;
    }

    // The instance may have been prepared for shorter blocks than the capture's: it is
    // never handed more frames than it was prepared for, so a block is rendered in pieces.
    int preparedFrames() const
    {
        const int prepared = captured->getBlockSize();
        return prepared > 0 ? prepared : std::max(1, slot.blockSize);
    }

    bool render(int frames)
    {
        scratch.clear();
        const juce::ScopedLock sl(slot.lock);
        if (!stillCaptured())
            return false;
        const int piece = preparedFrames();
        float* const* channelData = scratch.getArrayOfWritePointers();
        for (int offset = 0; offset < frames; offset += piece)
        {
            const int n = std::min(piece, frames - offset);
            juce::AudioBuffer<float> view(channelData, channels, offset, n);
            pieceMidi.clear();
            pieceMidi.addEvents(midi, offset, n, -offset);
            captured->processBlock(view, pieceMidi);
        }
        return true;
    }
};

Capturer::Capturer() : juce::Thread("QZ-Dorna cattura") {}

Capturer::~Capturer()
{
    // Never killed: a thread killed inside the instrument would leave the slot's lock held.
    // The run notices the request before every take and recorded block, so the wait is short.
    signalThreadShouldExit();
    waitForThreadToExit(-1);
}

void Capturer::run()
{
    finish(capture());
}

CaptureResult Capturer::capture()
{
    if (slot == nullptr)
        return failure(noInstrumentText());
    juce::AudioPluginInstance* captured = nullptr;
    {
        const juce::ScopedLock sl(slot->lock);
        captured = slot->instance.get();
    }
    if (captured == nullptr)
        return failure(noInstrumentText());

    const auto notes = capture::notePlan(lowNote, highNote, stepSemis);
    const auto velocities = capture::velocityPlan(dynamics);
    const double sr = sampleRate;
    const int layers = (int) velocities.size();
    const int takesPlanned = (int) notes.size() * layers;

    // Sized in double first: only a capture that passes the size check has lengths that
    // certainly fit the frame counters.
    const double holdWanted = std::max(64.0, std::trunc(holdSeconds * sr));
    const double tailWanted = std::max(64.0, std::trunc(tailSeconds * sr));
    const double megabytes = (holdWanted + tailWanted) * takesPlanned * 4.0 / 1048576.0;
    if (megabytes > capture::largestCaptureMegabytes)
        return failure(capture::tooLargeMessage(megabytes));
    const int holdFrames = (int) holdWanted;
    const int total = (int) (holdWanted + tailWanted);
    const int block = std::max(1, blockSize);

    Session s(*slot, captured);
    if (!s.begin(block))
        return failure(changedText());

    std::vector<Take> takes;
    takes.reserve((size_t) takesPlanned);
    int done = 0;
    const auto takesDivisor = (float) std::max(1, takesPlanned);

    for (const int note : notes)
        for (int v = 0; v < layers; ++v)
        {
            if (threadShouldExit())
                return failure(cancelledText());
            if (!s.reset())
                return failure(changedText());

            s.midi.clear();
            addControllerReset(s.midi);
            if (!s.render(block))
                return failure(changedText());

            // An instrument that rings on after the reset gets up to a second to fall silent.
            s.midi.clear();
            for (int rendered = 0, quiet = 0; rendered < (int) sr && quiet < (int) (0.05 * sr); rendered += block)
            {
                if (!s.render(block))
                    break;
                quiet = peakOf(s.scratch, block) < silentPeak ? quiet + block : 0;
            }

            Take take;
            take.note = note;
            take.velocity = velocities[(size_t) v];
            const auto range = capture::velocityRange(velocities, v);
            take.velLo = range.lo;
            take.velHi = range.hi;
            take.rank = v;
            take.layers = layers;
            take.left.assign((size_t) total, 0.0f);
            take.right.assign((size_t) total, 0.0f);

            int pos = 0;
            int quietRun = 0;
            const int listenAfter = holdFrames + (int) (0.1 * sr);
            while (pos < total)
            {
                if (threadShouldExit())
                    return failure(cancelledText());
                const int len = std::min(total - pos, block);
                s.midi.clear();
                if (pos == 0)
                    s.midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) std::min(take.velocity, 127)), 0);
                if (pos <= holdFrames && holdFrames < pos + len)
                    s.midi.addEvent(juce::MidiMessage::noteOff(1, note, (juce::uint8) 0), holdFrames - pos);
                if (!s.render(len))
                    return failure(changedText());

                const float* l = s.scratch.getReadPointer(0);
                const float* r = s.scratch.getReadPointer(s.rightChannel);
                // A take with invalid output would turn it into a sound the lane plays forever.
                if (!(allSane(l, len) && allSane(r, len)))
                    return failure(invalidOutputText());
                float blockPeak = 0.0f;
                for (int i = 0; i < len; ++i)
                {
                    take.left[(size_t) (pos + i)] = l[i];
                    take.right[(size_t) (pos + i)] = r[i];
                    blockPeak = std::max({ blockPeak, std::abs(l[i]), std::abs(r[i]) });
                }

                const int end = pos + len;
                pos = end;
                if (end > listenAfter)
                {
                    quietRun = blockPeak < quietRecordingPeak ? quietRun + len : 0;
                    if (quietRun > (int) (0.3 * sr))
                        break;
                }
                progress.store(((float) end / (float) total + (float) done) / takesDivisor);
            }

            take.left.resize((size_t) pos);
            take.right.resize((size_t) pos);
            take.left.shrink_to_fit();
            take.right.shrink_to_fit();
            take.noteOff = std::min(pos, holdFrames);
            takes.push_back(std::move(take));
            ++done;
            progress.store((float) done / takesDivisor);
        }

    if (takes.empty() || loudestOf(takes) < silentPeak)
        return failure(nothingHeardText());

    capture::AnalysisInput input;
    input.sampleRate = sr;
    input.instrumentName = instrumentName;
    input.plannedNotes = (int) notes.size();
    input.dynamicsAsked = dynamics;
    input.velocitiesUsed = layers;
    return capture::analyseTakes(std::move(takes), input);
}

void Capturer::finish(CaptureResult result)
{
    if (slot != nullptr)
    {
        {
            // Whatever instance the slot holds now goes back to real-time use, the captured
            // one or the one swapped in meanwhile.
            const juce::ScopedLock sl(slot->lock);
            if (auto* now = slot->instance.get())
            {
                now->setNonRealtime(false);
                now->reset();
            }
        }
        slot->busy.store(false);
    }
    progress.store(1.0f);
    juce::MessageManager::callAsync([done = onDone, r = std::move(result)] {
        if (done)
            done(r);
    });
}
} // namespace qzd
