/*
 * Copies parameter values into the stages' settings structs. The constructor looks up each name
 * once and stores the result under its index; each read overload then pairs the indices of one
 * stage with the fields of its struct through set. Because set leaves a field alone when its
 * parameter was not found, callers must pass a struct that already holds usable values.
 * EffectChain calls readAll when preparing and the single overloads while a block runs.
 */
#include "sorvel/fx/EffectParams.h"

#include <cmath>

namespace qzsg
{
namespace
{
// These values index both names and values, so an entry added or moved here needs the same change
// in names, at the same position.
enum Id
{
    gliOn, gliDiv, gliProb, gliLen, gliRev, gliPitch, gliStut, gliMix, gliStop,
    distOn, distMode, distDrive, distTone, distMix,
    tremOn, tremDiv, tremDepth, tremShape, tremStereo,
    chorOn, chorSpeed, chorDepth, chorMix,
    echoOn, echoSync, echoDiv, echoTime, echoFb, echoMix, echoSat, echoTone, echoWow,
    dlyOn, dlyDiv, dlyFb, dlyTone, dlyPing, dlyMix, dlyWow,
    revOn, revSize, revSus, revMix,
    abOn, abSize, abDecay, abDamp, abShim, abMix, abMod, abFreeze,
    eqBass, eqTreble,
    lofiOn, warm, tape, wow, flutter, hiss, degrade, width,
    tapeStop, tapeStopT,
    nrOn, nrThr,
    master, outLimit, outWidth,
    // Not a parameter: it stays last, so that its value equals the number of entries above.
    numIds
};

const std::array<const char*, 68> names { {
    "gliOn", "gliDiv", "gliProb", "gliLen", "gliRev", "gliPitch", "gliStut", "gliMix", "gliStop",
    "distOn", "distMode", "distDrive", "distTone", "distMix",
    "tremOn", "tremDiv", "tremDepth", "tremShape", "tremStereo",
    "chorOn", "chorSpeed", "chorDepth", "chorMix",
    "echoOn", "echoSync", "echoDiv", "echoTime", "echoFb", "echoMix", "echoSat", "echoTone", "echoWow",
    "dlyOn", "dlyDiv", "dlyFb", "dlyTone", "dlyPing", "dlyMix", "dlyWow",
    "revOn", "revSize", "revSus", "revMix",
    "abOn", "abSize", "abDecay", "abDamp", "abShim", "abMix", "abMod", "abFreeze",
    "eqBass", "eqTreble",
    "lofiOn", "warm", "tape", "wow", "flutter", "hiss", "degrade", "width",
    "tapeStop", "tapeStopT",
    "nrOn", "nrThr",
    "master", "outLimit", "outWidth",
} };
// This compares the number of enumerators with the array size, not the order of the names, which
// has to be kept in step by hand. The same 68 appears in the header.
static_assert(numIds == 68, "one name per identifier");
} // namespace

EffectParams::EffectParams(juce::AudioProcessorValueTreeState& state)
{
    for (size_t i = 0; i < names.size(); ++i)
        values[i] = ParamValue::resolve(state, names[i]);
}

const std::array<const char*, 68>& EffectParams::identifiers() noexcept { return names; }

// The type of the settings field picks the overload: a float is taken as it is, a bool through
// on(), and an int loses its fraction. Changing a field's type therefore changes how its parameter
// is read.
void EffectParams::set(int id, float& target) const noexcept
{
    if (const auto& v = values[(size_t) id]; v.isResolved())
        target = v.get();
}

void EffectParams::set(int id, bool& target) const noexcept
{
    if (const auto& v = values[(size_t) id]; v.isResolved())
        target = v.on();
}

// Choices and integers are used as their index, truncated toward zero.
void EffectParams::set(int id, int& target) const noexcept
{
    if (const auto& v = values[(size_t) id]; v.isResolved())
        target = (int) std::trunc(v.get());
}

// Each set loads its own parameter, so a change arriving midway can leave old and new values side
// by side in one struct. The same holds for the other overloads.
void EffectParams::read(sg::Glitch::Settings& s) const noexcept
{
    set(gliOn, s.on);
    set(gliDiv, s.gridDivision);
    set(gliProb, s.probability);
    set(gliLen, s.sliceDivision);
    set(gliRev, s.reverse);
    set(gliPitch, s.pitch);
    set(gliStut, s.stutter);
    set(gliMix, s.mix);
    set(gliStop, s.stop);
}

void EffectParams::read(sg::Distortion::Settings& s) const noexcept
{
    set(distOn, s.on);
    set(distMode, s.mode);
    set(distDrive, s.drive);
    set(distTone, s.tone);
    set(distMix, s.mix);
}

void EffectParams::read(sg::Tremolo::Settings& s) const noexcept
{
    set(tremOn, s.on);
    set(tremDiv, s.division);
    set(tremDepth, s.depth);
    set(tremShape, s.shape);
    set(tremStereo, s.stereo);
}

void EffectParams::read(aw::StereoChorus::Settings& s) const noexcept
{
    set(chorOn, s.on);
    set(chorSpeed, s.speed);
    set(chorDepth, s.depth);
    set(chorMix, s.mix);
}

void EffectParams::read(sg::Echo::Settings& s) const noexcept
{
    set(echoOn, s.on);
    set(echoSync, s.sync);
    // sync has to be read before this test. Only the time source in use is refreshed; the other
    // field keeps its incoming value, which Echo::process does not use in that mode.
    if (s.sync)
        set(echoDiv, s.division);
    else
        set(echoTime, s.timeMs);
    set(echoFb, s.feedback);
    set(echoMix, s.mix);
    set(echoSat, s.saturation);
    set(echoTone, s.tone);
    set(echoWow, s.wow);
}

void EffectParams::read(sg::Delay::Settings& s) const noexcept
{
    set(dlyOn, s.on);
    set(dlyDiv, s.division);
    set(dlyFb, s.feedback);
    set(dlyTone, s.tone);
    set(dlyPing, s.ping);
    set(dlyMix, s.mix);
    set(dlyWow, s.wow);
}

void EffectParams::read(aw::Verbity2::Settings& s) const noexcept
{
    set(revOn, s.on);
    set(revSize, s.size);
    set(revSus, s.sustain);
    set(revMix, s.mix);
}

void EffectParams::read(sg::Abyss::Settings& s) const noexcept
{
    set(abOn, s.on);
    set(abSize, s.size);
    set(abDecay, s.decay);
    set(abDamp, s.damping);
    set(abShim, s.shimmer);
    set(abMix, s.mix);
    set(abMod, s.modulation);
    set(abFreeze, s.freeze);
}

// No switch is read for this stage, only its two gains.
void EffectParams::read(sg::Tone::Settings& s) const noexcept
{
    set(eqBass, s.bassDb);
    set(eqTreble, s.trebleDb);
}

// The plain names wow and width belong to this stage; the echo, the delay and the output have
// prefixed ones of their own.
void EffectParams::read(sg::LoFi::Settings& s) const noexcept
{
    set(lofiOn, s.on);
    set(warm, s.warm);
    set(tape, s.tape);
    set(wow, s.wow);
    set(flutter, s.flutter);
    set(hiss, s.hiss);
    set(degrade, s.degrade);
    set(width, s.width);
}

// This stop is separate from gliStop, which goes to the glitch stage.
void EffectParams::read(sg::TapeStop::Settings& s) const noexcept
{
    set(tapeStop, s.stop);
    set(tapeStopT, s.seconds);
}

void EffectParams::read(sg::AntiHiss::Settings& s) const noexcept
{
    set(nrOn, s.on);
    set(nrThr, s.thresholdDb);
}

void EffectParams::read(OutputStage::Settings& s) const noexcept
{
    set(master, s.masterDb);
    set(outLimit, s.limitDb);
    set(outWidth, s.width);
}

// The order of these calls has no effect, as each fills a struct of its own. A new stage needs a
// line here, or prepare would see only its defaults.
void EffectParams::readAll(EffectSettings& s) const noexcept
{
    read(s.glitch);
    read(s.distortion);
    read(s.tremolo);
    read(s.chorus);
    read(s.echo);
    read(s.delay);
    read(s.reverb);
    read(s.abyss);
    read(s.tone);
    read(s.lofi);
    read(s.tapeStop);
    read(s.antiHiss);
    read(s.output);
}
} // namespace qzsg
