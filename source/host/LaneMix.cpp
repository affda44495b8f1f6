// Level, pan and phase of each lane, the lanes' equalisers, the rings and meters the editor reads,
// the live mix, the hand-off to the Sorvel instrument, and the master.
#include "host/AudioPath.h"
#include "host/QZDornaProcessor.h"

#include <cmath>

namespace qzd::audio
{
namespace
{
void setTarget(juce::SmoothedValue<float>& s, float target) noexcept
{
    if (!juce::approximatelyEqual(s.getTargetValue(), target))
        s.setTargetValue(target);
}

// Out of range falls back to the previous choice, not to the nearest bound: type 7 after type 2
// stays 2.
int keepInRange(int value, int lo, int hi, int last) noexcept
{
    return value >= lo && value <= hi ? value : last;
}
} // namespace

// At -59.9 dB and below the gain is exactly zero; -6 dB gives about 0.501. A NaN fails the
// comparison and gives zero too.
float gainOf(float db) noexcept
{
    return db > -59.9f ? std::pow(10.0f, db / 20.0f) : 0.0f;
}

// Merges the current parameters into this equaliser's stored copy and returns a reference to it,
// so the next call for the same index overwrites what the caller holds. A rejected number keeps
// its previous value while the other fields still update.
const qeq::Settings& finiteEqSettings(QZDornaProcessor& p, int eq) noexcept
{
    auto& last = p.pathState.lastFiniteEq[eq];
    const qeq::Settings s = p.eqSettings(eq);
    last.out = finiteOr(s.out, last.out);
    last.gainScale = finiteOr(s.gainScale, last.gainScale);
    last.drive = finiteOr(s.drive, last.drive);
    for (int b = 0; b < qeq::Engine::numBands; ++b)
    {
        const auto& in = s.bands[b];
        auto& k = last.bands[b];
        k.on = in.on;
        k.dyn = in.dyn;
        k.harmonics = in.harmonics;
        k.scaled = in.scaled;
        k.type = keepInRange(in.type, 0, 4, k.type);
        k.slope = keepInRange(in.slope, 0, 2, k.slope);
        k.shape = keepInRange(in.shape, 0, 1, k.shape);
        k.colour = in.colour;
        k.freq = finiteOr(in.freq, k.freq);
        k.gain = finiteOr(in.gain, k.gain);
        k.q = finiteOr(in.q, k.q);
        k.thr = finiteOr(in.thr, k.thr);
        k.range = finiteOr(in.range, k.range);
        k.att = finiteOr(in.att, k.att);
        k.rel = finiteOr(in.rel, k.rel);
        k.amount = finiteOr(in.amount, k.amount);
    }
    return last;
}

// The analysis ring gets the lane before its equaliser, the display ring and meter after
// equaliser, gain and pan. The buffer is changed in place, so the order of these steps decides
// what each one sees.
void levelLane(QZDornaProcessor& p, int lane, int n, bool rendered, const LaneFlags& f) noexcept
{
    float g = f.audible[lane] ? gainOf(f.gainDb[lane]) : 0.0f;
    // Inverting the target instead of the samples lets a phase switch glide through zero gain
    // without a jump.
    if (f.phase[lane])
        g = -g;
    const float pan = f.pan[lane] / 100.0f;
    const float halfPi = juce::MathConstants<float>::halfPi;
    auto& smoothL = p.laneGainL[lane];
    auto& smoothR = p.laneGainR[lane];
    // Pan only turns down the far side: at 50 the left target is cos(pi/4), about 0.707 of the
    // gain, and the right keeps all of it.
    setTarget(smoothL, g * (pan > 0.0f ? std::cos(pan * halfPi) : 1.0f));
    setTarget(smoothR, g * (pan < 0.0f ? std::cos(-pan * halfPi) : 1.0f));

    if (!rendered)
    {
        // The smoothers still move on by n samples, so a returning lane starts at the gain it
        // would have reached by then.
        smoothL.skip(n);
        smoothR.skip(n);
        p.displayRing[(size_t) lane].writeSilence(n);
        // Listening to a lane that is not rendered hears silence, not a frozen snapshot.
        p.analysisRing[(size_t) lane].writeSilence(n);
        return;
    }

    auto& x = p.buffers[(size_t) lane];
    float* l = x.getWritePointer(0);
    float* r = x.getWritePointer(1);
    p.analysisRing[(size_t) lane].writeMono(l, r, n);
    if (p.eqParams[(size_t) lane].on->get())
        p.eqEngines[(size_t) lane].process(l, r, n, finiteEqSettings(p, lane));

    float peak = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        l[j] *= smoothL.getNextValue();
        r[j] *= smoothR.getNextValue();
        peak = std::max(peak, std::max(std::abs(l[j]), std::abs(r[j])));
    }
    p.displayRing[(size_t) lane].writeMono(l, r, n);
    p.meters[lane].raise(peak);
}

void mixLive(QZDornaProcessor& p, int n, const bool rendered[2]) noexcept
{
    const auto& morph = p.sorvelRaw[QZDornaProcessor::rawMorph];
    const float m = morph.isResolved() ? juce::jlimit(0.0f, 1.0f, morph.get()) : 0.5f;
    const bool both = rendered[0] && rendered[1];
    // Both lanes are full at 0.5 and only the one moved away from fades: 0.25 gives 1.0 and 0.5. A
    // lane rendered alone heads for full level whatever the morph.
    setTarget(p.crossfade[0], both ? std::min(1.0f, 2.0f * (1.0f - m)) : 1.0f);
    setTarget(p.crossfade[1], both ? std::min(1.0f, 2.0f * m) : 1.0f);

    float* al = p.buffers[0].getWritePointer(0);
    float* ar = p.buffers[0].getWritePointer(1);
    const float* bl = p.buffers[1].getReadPointer(0);
    const float* br = p.buffers[1].getReadPointer(1);
    for (int j = 0; j < n; ++j)
    {
        // Both smoothers advance every sample, whichever lanes sound.
        const float ga = p.crossfade[0].getNextValue(), gb = p.crossfade[1].getNextValue();
        // The sum replaces lane 0's own samples. A lane that did not render adds a literal zero,
        // as its buffer may still hold an earlier block.
        al[j] = (rendered[0] ? al[j] * ga : 0.0f) + (rendered[1] ? bl[j] * gb : 0.0f);
        ar[j] = (rendered[0] ? ar[j] * ga : 0.0f) + (rendered[1] ? br[j] * gb : 0.0f);
    }
}

void renderSorvel(QZDornaProcessor& p, int n, bool anyRendered, const LaneFlags& f) noexcept
{
    auto& sorvel = *p.sorvel;
    for (int lane = 0; lane < 2; ++lane)
    {
        // A live lane does not count as an audible source here, because its sound arrives through
        // liveInput.
        sorvel.sourceAudible[lane].store(f.audible[lane] && !f.live[lane]);
        sorvel.laneGain[lane].store(gainOf(f.gainDb[lane]));
    }

    p.midiDelay.process(p.sorvelMidi, n, p.midiDelaySamples.load());

    auto& dest = p.buffers[2];
    dest.clear(0, n);
    juce::AudioBuffer<float> view(dest.getArrayOfWritePointers(), 2, n);
    // Set for this one call and cleared right after it; buffers[0] is where mixLive leaves its
    // sum.
    sorvel.liveInput = anyRendered ? &p.buffers[0] : nullptr;
    sorvel.setPlayHead(p.getPlayHead());
    sorvel.processBlock(view, p.sorvelMidi);
    sorvel.liveInput = nullptr;

    // A lane heard through its capture shows the whole instrument's level.
    for (int lane = 0; lane < 2; ++lane)
        if (!f.live[lane] && f.audible[lane] && p.captured[lane].load())
            p.meters[lane].raise(std::max(sorvel.outputPeak[0].load(), sorvel.outputPeak[1].load()));
}

void finishMaster(QZDornaProcessor& p, juce::AudioBuffer<float>& out, int offset, int n) noexcept
{
    auto& x = p.buffers[2];
    float* l = x.getWritePointer(0);
    float* r = x.getWritePointer(1);
    p.analysisRing[2].writeMono(l, r, n);
    if (p.eqParams[2].on->get())
        p.eqEngines[2].process(l, r, n, finiteEqSettings(p, 2));

    setTarget(p.masterGain, gainOf(p.masterGainParam->get()));
    float peak = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        const float g = p.masterGain.getNextValue();
        l[j] *= g;
        r[j] *= g;
        // One invalid channel silences both for that sample, before the peak is taken, so no NaN
        // or infinity reaches the meter.
        if (!std::isfinite(l[j]) || !std::isfinite(r[j]))
            l[j] = r[j] = 0.0f;
        peak = std::max(peak, std::max(std::abs(l[j]), std::abs(r[j])));
    }
    p.meters[2].raise(peak);

    const int channels = out.getNumChannels();
    if (channels >= 2)
    {
        out.copyFrom(0, offset, x, 0, 0, n);
        out.copyFrom(1, offset, x, 1, 0, n);
    }
    else if (channels == 1)
    {
        // Averaging keeps the mono output no louder than the louder side.
        float* o = out.getWritePointer(0, offset);
        for (int j = 0; j < n; ++j)
            o[j] = (l[j] + r[j]) * 0.5f;
    }
}
} // namespace qzd::audio
