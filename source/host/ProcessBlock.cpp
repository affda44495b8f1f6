// The host's block processing: the order of work in a block, from the incoming MIDI to the output.
#include "host/AudioPath.h"
#include "host/QZDornaProcessor.h"

#include <cmath>

namespace qzd
{
AudioPathState::AudioPathState()
{
    for (auto& c : carry)
        c.ensureSize((size_t) renderBytes);
    renderMidi.ensureSize((size_t) renderBytes);
    chunkMidi.ensureSize((size_t) chunkBytes);
}

namespace audio
{
namespace
{
// One block of at most the prepared size, written to `out` from `offset`.
void processSpan(QZDornaProcessor& p, juce::AudioBuffer<float>& out, int offset, int n, juce::MidiBuffer& midi) noexcept
{
    const LaneFlags f = readLaneFlags(p);
    routeMidi(p, midi, n, f);
    for (int lane = 0; lane < 2; ++lane)
        p.buffers[(size_t) lane].clear(0, n);

    const bool locked[2] = { p.slots[0].lock.tryEnter(), p.slots[1].lock.tryEnter() };
    p.applyMacros(locked[0], locked[1]);
    bool rendered[2];
    for (int lane = 0; lane < 2; ++lane)
        rendered[lane] = runLane(p, lane, locked[lane], n, f);
    if (locked[1])
        p.slots[1].lock.exit();
    if (locked[0])
        p.slots[0].lock.exit();

    for (int lane = 0; lane < 2; ++lane)
        delayLane(p, lane, n, rendered[lane]);
    for (int lane = 0; lane < 2; ++lane)
        levelLane(p, lane, n, rendered[lane], f);
    mixLive(p, n, rendered);

    const bool anyRendered = rendered[0] || rendered[1];
    if (anyRendered)
    {
        const auto in = LiveGrains::Inputs::fromValues(&p.sorvelRaw[QZDornaProcessor::rawGrain]);
        p.liveGrains.process(p.buffers[0].getWritePointer(0), p.buffers[0].getWritePointer(1), n, in);
    }
    renderSorvel(p, n, anyRendered, f);
    finishMaster(p, out, offset, n);
}
} // namespace

LaneFlags readLaneFlags(const QZDornaProcessor& p) noexcept
{
    LaneFlags f;
    bool solo[2];
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto& lp = p.laneParams[(size_t) lane];
        f.on[lane] = lp.on->get();
        f.live[lane] = lp.live->get();
        f.phase[lane] = lp.phase->get();
        solo[lane] = lp.solo->get();
        const int lo = lp.lo->get(), hi = lp.hi->get();
        f.low[lane] = std::min(lo, hi);
        f.high[lane] = std::max(lo, hi);
        f.transpose[lane] = 12 * lp.oct->get() + lp.semi->get();
        // A value that is not a number must not reach the mix: silence, or the centre.
        f.gainDb[lane] = finiteOr(lp.gain->get(), -60.0f);
        f.pan[lane] = finiteOr(lp.pan->get(), 0.0f);
        f.feeds[lane] = !f.live[lane] && f.on[lane] && p.captured[lane].load();
    }
    const bool anySolo = solo[0] || solo[1];
    for (int lane = 0; lane < 2; ++lane)
        f.audible[lane] = f.on[lane] && !p.laneParams[(size_t) lane].mute->get() && (!anySolo || solo[lane]);
    return f;
}
} // namespace audio
} // namespace qzd

void QZDornaProcessor::processBlock(juce::AudioBuffer<float>& out, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    out.clear();
    const int n = out.getNumSamples();
    const int room = buffers[0].getNumSamples();
    if (n <= 0 || room <= 0 || sorvel == nullptr)
    {
        midi.clear();
        return;
    }
    if (n <= room)
    {
        qzd::audio::processSpan(*this, out, 0, n, midi);
        return;
    }

    // Longer than prepared: pieces of the prepared size, so nothing grows on the audio thread.
    auto& piece = pathState.chunkMidi;
    for (int start = 0; start < n; start += room)
    {
        const int len = std::min(room, n - start);
        piece.clear();
        piece.addEvents(midi, start, len, -start);
        qzd::audio::processSpan(*this, out, start, len, piece);
    }
    midi.clear();
}
