// The lanes' hosted instruments in a block: live play, the silent run-out after leaving live,
// MIDI carried over a block the instrument could not be reached in, and latency alignment.
#include "host/AudioPath.h"
#include "host/MidiDelay.h"
#include "host/QZDornaProcessor.h"
#include "hosting/InstrumentOutput.h"

#include <cmath>

namespace qzd::audio
{
namespace
{
// Keeps only the messages that end notes: the carry is full and they can wait no longer.
void keepReleasesOnly(AudioPathState& st, int lane) noexcept
{
    auto& carry = st.carry[lane];
    auto& spare = st.renderMidi;
    spare.clear();
    int kept = 0;
    for (const auto m : carry)
        if (MidiDelay::isRelease(m.data, m.numBytes))
        {
            spare.addEvent(m.data, m.numBytes, 0);
            ++kept;
        }
    carry.swapWith(spare);
    spare.clear();
    st.carryCount[lane] = kept;
}

// The block's routed MIDI that did not reach the instrument joins the carry. When room runs out
// the note-ons go first: a lost note-on is a missed note, a lost note-off one that never ends.
void carryOver(QZDornaProcessor& p, int lane) noexcept
{
    auto& st = p.pathState;
    for (const auto m : p.laneMidi[lane])
    {
        if (m.numBytes <= 0 || m.numBytes > AudioPathState::carryBytes)
            continue;
        const bool release = MidiDelay::isRelease(m.data, m.numBytes);
        if (st.carryCount[lane] >= AudioPathState::carryEvents && release)
            keepReleasesOnly(st, lane);
        if (st.carryCount[lane] >= AudioPathState::carryEvents)
            continue;
        st.carry[lane].addEvent(m.data, m.numBytes, 0);
        ++st.carryCount[lane];
    }
}

void dropCarry(AudioPathState& st, int lane) noexcept
{
    st.carry[lane].clear();
    st.carryCount[lane] = 0;
}

// The MIDI an instrument gets: what was carried, at the block's start, then the block's own.
juce::MidiBuffer& midiForInstrument(QZDornaProcessor& p, int lane) noexcept
{
    auto& st = p.pathState;
    if (st.carryCount[lane] == 0)
        return p.laneMidi[lane];
    st.renderMidi.clear();
    st.renderMidi.addEvents(st.carry[lane], 0, -1, 0);
    st.renderMidi.addEvents(p.laneMidi[lane], 0, -1, 0);
    return st.renderMidi;
}

// A block with an invalid sample is silenced whole, and the lane comes back in over a short
// ramp once its instrument's output is sane again.
void guardOutput(QZDornaProcessor& p, int lane, int n) noexcept
{
    auto& st = p.pathState;
    auto& dest = p.buffers[(size_t) lane];
    float* l = dest.getWritePointer(0);
    float* r = dest.getWritePointer(1);
    if (!(allSane(l, n) && allSane(r, n)))
    {
        dest.clear(0, n);
        st.invalidBlocks[lane].fetch_add(1, std::memory_order_relaxed);
        st.saneRamp[lane] = 0.0f;
        return;
    }
    float g = st.saneRamp[lane];
    if (g >= 1.0f)
        return;
    const float step = 1.0f / (float) std::max(1.0, 0.01 * p.sampleRate);
    for (int j = 0; j < n; ++j)
    {
        g = std::min(1.0f, g + step);
        l[j] *= g;
        r[j] *= g;
    }
    st.saneRamp[lane] = g;
}

enum class Rendered
{
    no,  // no instance, no outputs, or no room: the instrument did not run
    yes, // the instrument ran; its output is in buffers[lane]
};

// Runs the lane's instance for n samples into buffers[lane]. The caller holds the slot's lock.
Rendered renderInstrument(QZDornaProcessor& p, int lane, int n, juce::MidiBuffer& midi) noexcept
{
    auto& slot = p.slots[(size_t) lane];
    auto* inst = slot.instance.get();
    if (inst == nullptr)
        return Rendered::no;
    auto* head = p.getPlayHead();
    p.pathState.lanePlayHead.follow(head);
    inst->setPlayHead(head != nullptr ? &p.pathState.lanePlayHead : nullptr);
    const int outs = inst->getTotalNumOutputChannels();
    if (outs <= 0)
        return Rendered::no;
    const int c = std::max({ 2, inst->getTotalNumInputChannels(), outs });
    // The scratch is sized at preparation; a view of up to 31 channels needs no allocation.
    if (slot.scratch.getNumChannels() < c || slot.scratch.getNumSamples() < n || c > 31)
        return Rendered::no;

    juce::AudioBuffer<float> view(slot.scratch.getArrayOfWritePointers(), c, n);
    view.clear();
    inst->processBlock(view, midi);

    auto& dest = p.buffers[(size_t) lane];
    dest.copyFrom(0, 0, view, 0, 0, n);
    dest.copyFrom(1, 0, view, outs == 1 ? 0 : 1, 0, n);
    guardOutput(p, lane, n);
    return Rendered::yes;
}

// The length of the crossfade between an old and a new delay, a few milliseconds.
int delayFadeFrames(const QZDornaProcessor& p) noexcept
{
    return std::max(1, (int) (0.005 * p.sampleRate));
}

int ringBehind(int w, int distance, int length) noexcept
{
    const int r = w - distance;
    return r < 0 ? r + length : r;
}

// After leaving live: the instrument runs unheard until it falls silent or time runs out.
void followTail(QZDornaProcessor& p, int lane, int n) noexcept
{
    auto& dest = p.buffers[(size_t) lane];
    const float peak = std::max(dest.getMagnitude(0, 0, n), dest.getMagnitude(1, 0, n));
    if (peak < 0.00001f)
        p.tailSilence[lane] += n;
    else
        p.tailSilence[lane] = 0;
    if (p.tailSilence[lane] > (int) (p.sampleRate * 0.25))
        p.tailLeft[lane] = 0;
    dest.clear(0, n);
}
} // namespace

bool runLane(QZDornaProcessor& p, int lane, bool locked, int n, const LaneFlags& f) noexcept
{
    auto& slot = p.slots[(size_t) lane];
    const bool busy = slot.busy.load();
    const bool wantsLive = f.live[lane] && f.on[lane];
    const bool playsLive = wantsLive && !busy;
    bool rendered = false, ran = false, wanted = false;

    if (playsLive)
    {
        p.liveActive[lane] = true;
        wanted = true;
        if (locked)
        {
            ran = renderInstrument(p, lane, n, midiForInstrument(p, lane)) == Rendered::yes;
            rendered = ran;
        }
    }
    else
    {
        if (p.liveActive[lane])
        {
            releaseLane(p, lane);
            p.tailLeft[lane] = (int) (p.sampleRate * 15.0);
            p.tailSilence[lane] = 0;
        }
        else if (!wantsLive)
            p.laneMidi[lane].clear();
        p.liveActive[lane] = false;
        // A lane switched to live play while its capture still runs (the timer stops it) keeps
        // the notes played meanwhile for its instrument, instead of losing them.
        wanted = p.tailLeft[lane] > 0 || wantsLive;
        if (locked && !busy && wanted)
        {
            ran = renderInstrument(p, lane, n, midiForInstrument(p, lane)) == Rendered::yes;
            if (ran)
                followTail(p, lane, n);
        }
    }

    // What the instrument could not be given this block reaches it in the next one it runs in.
    if (ran || (locked && !busy && slot.instance == nullptr))
        dropCarry(p.pathState, lane);
    else if (wanted && (!locked || busy))
        carryOver(p, lane);

    p.tailLeft[lane] = std::max(0, p.tailLeft[lane] - n);
    return rendered;
}

void delayLane(QZDornaProcessor& p, int lane, int n, bool rendered) noexcept
{
    auto& line = p.laneDelay[(size_t) lane];
    const int R = line.ring.getNumSamples();
    if (!rendered || R <= n + 1 || line.ring.getNumChannels() < 2)
    {
        line.gap = true;
        return;
    }
    const int wanted = juce::jlimit(0, R - n - 1, p.laneDelaySamples[lane].load());
    if (line.gap)
    {
        // What the ring holds is from before the gap: a lane back in play starts from silence.
        line.ring.clear();
        line.delay = line.from = wanted;
        line.fadeLeft = 0;
        line.gap = false;
    }
    else if (wanted != line.delay && line.fadeLeft == 0)
    {
        line.from = line.delay;
        line.delay = wanted;
        line.fadeLeft = delayFadeFrames(p);
    }
    const int fadeLen = delayFadeFrames(p);
    auto& x = p.buffers[(size_t) lane];
    int fadeLeft = line.fadeLeft;
    for (int c = 0; c < 2; ++c)
    {
        auto* ring = line.ring.getWritePointer(c);
        auto* s = x.getWritePointer(c);
        int w = line.write;
        fadeLeft = line.fadeLeft;
        for (int j = 0; j < n; ++j)
        {
            ring[w] = s[j];
            const float now = ring[ringBehind(w, line.delay, R)];
            if (fadeLeft > 0)
            {
                // A moved read point crossfades from the old one instead of jumping.
                const float old = ring[ringBehind(w, line.from, R)];
                const float t = (float) fadeLeft / (float) fadeLen;
                s[j] = now + (old - now) * t;
                --fadeLeft;
            }
            else
                s[j] = now;
            if (++w == R)
                w = 0;
        }
    }
    line.fadeLeft = fadeLeft;
    line.write = (line.write + n) % R;
}
} // namespace qzd::audio
