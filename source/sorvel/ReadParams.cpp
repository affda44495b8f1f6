/*
 * Fills the engine's settings block from the parameter tree. Each table pairs a parameter
 * identifier with a pointer to the member it sets; the ParamReader constructor resolves the
 * identifiers to value cells once, and read() then copies cell after cell into a fresh block
 * without looking up a name. The two slots share one set of tables, told apart by the prefix
 * slotParamId puts in front. Three parameters, srcB, bSlope and cellOct, stay out of the tables
 * because their values are converted on the way.
 */
#include "sorvel/ReadParams.h"

#include "loading/E7Patches.h"
#include "sorvel/ParameterTable.h"

namespace qzsg
{
namespace
{
using P = sg::Params;
using S = sg::SlotP;

// T is the type of the member and decides which table a row belongs in, and so how read() takes
// the value: get() for float, rounded() for int32_t, on() for bool. A row whose member has another
// type does not compile.
template <typename T>
struct Binding
{
    const char* id;
    T P::*field;
};

// The same pairing for a member of a slot's settings; the name is only the part of the identifier
// after the slot prefix.
template <typename T>
struct SlotBinding
{
    const char* name;
    T S::*field;
};

// A new float setting needs just a row here to be resolved and read. The order of rows has no
// meaning, since each carries its own identifier.
constexpr Binding<float> floatFields[] {
    { "pianoLvl", &P::pianoLvl },   { "felt", &P::felt },           { "wave", &P::wave },
    { "waveRnd", &P::waveRnd },     { "morph", &P::morph },         { "morphRnd", &P::morphRnd },
    { "morphGlide", &P::morphGlide }, { "bLevel", &P::bLevel },     { "bCut", &P::bCut },
    { "bReso", &P::bReso },         { "bKey", &P::bKey },           { "bEnv", &P::bEnv },
    { "bVel", &P::bVel },           { "grain", &P::grain },         { "gSize", &P::gSize },
    { "gDens", &P::gDens },         { "gSpray", &P::gSpray },       { "gSpeed", &P::gSpeed },
    { "gPitch", &P::gPitch },       { "gRev", &P::gRev },           { "gSpread", &P::gSpread },
    { "stSpeed", &P::stSpeed },     { "stSize", &P::stSize },       { "slRev", &P::slRev },
    { "rtGate", &P::rtGate },       { "rtProb", &P::rtProb },       { "genProb", &P::genProb },
    { "genDecay", &P::genDecay },   { "genVelRnd", &P::genVelRnd }, { "genRev", &P::genRev },
    { "genGrain", &P::genGrain },   { "genPan", &P::genPan },       { "genSwing", &P::genSwing },
    { "genGate", &P::genGate },     { "genFx", &P::genFx },         { "genHuman", &P::genHuman },
    { "seqMut", &P::seqMut },       { "noteRnd", &P::noteRnd },     { "octRnd", &P::octRnd },
    { "restRnd", &P::restRnd },     { "ratchet", &P::ratchet },     { "gateRnd", &P::gateRnd },
    { "accent", &P::accent },       { "revLvl", &P::revLvl },       { "revTone", &P::revTone },
    { "revCurve", &P::revCurve },   { "revDry", &P::revDry },       { "genJump", &P::genJump },
    { "aA", &P::aA },               { "aD", &P::aD },               { "aS", &P::aS },
    { "aR", &P::aR },               { "velAmp", &P::velAmp },       { "cutoff", &P::cutoff },
    { "reso", &P::reso },           { "fEnv", &P::fEnv },           { "fKey", &P::fKey },
    { "fVel", &P::fVel },           { "hpCut", &P::hpCut },         { "hpReso", &P::hpReso },
    { "fA", &P::fA },               { "fD", &P::fD },               { "fS", &P::fS },
    { "fR", &P::fR },               { "pgTime", &P::pgTime },       { "l1Cut", &P::l1Cut },
    { "l1Morph", &P::l1Morph },     { "l1Pitch", &P::l1Pitch },     { "l2Grain", &P::l2Grain },
    { "l2Pan", &P::l2Pan },         { "arpGate", &P::arpGate },     { "arpSwing", &P::arpSwing },
    { "cellGate", &P::cellGate },   { "cellVel", &P::cellVel },
};

// These go over as the rounded number with no offset. A choice whose engine value differs from its
// entry index must not be listed here but converted in read(), as srcB and cellOct are.
constexpr Binding<int32_t> roundedFields[] {
    { "srcA", &P::srcA },           { "morphDiv", &P::morphDiv },   { "variation", &P::variation },
    { "octB", &P::octB },           { "gDiv", &P::gDiv },           { "slN", &P::slN },
    { "slDiv", &P::slDiv },         { "slOrder", &P::slOrder },     { "rtDiv", &P::rtDiv },
    { "rtPat", &P::rtPat },         { "genDiv", &P::genDiv },       { "genReps", &P::genReps },
    { "genRange", &P::genRange },   { "genRevDiv", &P::genRevDiv }, { "genMode", &P::genMode },
    { "seqPat", &P::seqPat },       { "scale", &P::scale },         { "key", &P::key },
    { "revOct", &P::revOct },       { "revLand", &P::revLand },     { "fType", &P::fType },
    { "fSlope", &P::fSlope },       { "fModel", &P::fModel },       { "l1Div", &P::l1Div },
    { "l1Shape", &P::l1Shape },     { "l2Div", &P::l2Div },         { "l2Shape", &P::l2Shape },
    { "arpMode", &P::arpMode },     { "arpDiv", &P::arpDiv },       { "arpOct", &P::arpOct },
    { "cellDiv", &P::cellDiv },     { "cellRule", &P::cellRule },   { "cellEvery", &P::cellEvery },
    { "cellLen", &P::cellLen },     { "poly", &P::poly },
};

constexpr Binding<bool> switchFields[] {
    { "tuned", &P::tuned },         { "gSync", &P::gSync },         { "gQuant", &P::gQuant },
    { "slAuto", &P::slAuto },       { "genOn", &P::genOn },         { "genHeld", &P::genHeld },
    { "iUni", &P::iUni },           { "i3m", &P::i3m },             { "i3M", &P::i3M },
    { "i4", &P::i4 },               { "i5", &P::i5 },               { "i8", &P::i8 },
    { "i5d", &P::i5d },             { "i8d", &P::i8d },             { "i15", &P::i15 },
    { "genWalk", &P::genWalk },     { "seqEvolve", &P::seqEvolve }, { "seqChord", &P::seqChord },
    { "dry", &P::dry },             { "fOn", &P::fOn },             { "pgOn", &P::pgOn },
    { "pgHold", &P::pgHold },       { "arpOn", &P::arpOn },         { "arpLatch", &P::arpLatch },
    { "arpSeed", &P::arpSeed },     { "cellOn", &P::cellOn },       { "cellFree", &P::cellFree },
};

// One row serves both slots: "Start" becomes "aStart" for slot 0 and "bStart" for slot 1.
constexpr SlotBinding<float> slotFloatFields[] {
    { "Start", &S::Start }, { "End", &S::End }, { "Fin", &S::Fin },  { "Fout", &S::Fout },
    { "Vari", &S::Vari },   { "Wow", &S::Wow },
};

constexpr SlotBinding<int32_t> slotRoundedFields[] {
    { "Mode", &S::Mode }, { "Loop", &S::Loop }, { "Dir", &S::Dir }, { "Spread", &S::Spread },
};

// "Key" is the one name here that does not simply take the prefix in slot B; see slotParamId.
constexpr SlotBinding<bool> slotSwitchFields[] {
    { "On", &S::On }, { "Key", &S::Key }, { "Norm", &S::Norm }, { "Single", &S::Single },
};

// Appends one resolved cell per row. N is deduced from the array, so a longer table needs no
// change here.
template <typename T, size_t N>
void resolveAll(juce::AudioProcessorValueTreeState& tree, const Binding<T> (&bindings)[N],
                std::vector<ParamReader::Field<T>>& into)
{
    for (const auto& b : bindings)
        into.push_back({ ParamValue::resolve(tree, b.id), b.field });
}

template <typename T, size_t N>
void resolveSlot(juce::AudioProcessorValueTreeState& tree, int slot, const SlotBinding<T> (&bindings)[N],
                 std::vector<ParamReader::SlotField<T>>& into)
{
    for (const auto& b : bindings)
        into.push_back({ ParamValue::resolve(tree, slotParamId(slot, b.name)), b.field });
}
} // namespace

juce::String slotParamId(int slot, const char* field)
{
    // Plain prefixing would give "bKey", which floatFields already binds to a float, so slot B's
    // switch would follow that parameter instead of its own.
    if (slot == 1 && juce::String(field) == "Key")
        return slotBKeytrackId;
    // Every slot number other than 0 gets "b".
    return (slot == 0 ? "a" : "b") + juce::String(field);
}

ParamReader::ParamReader(juce::AudioProcessorValueTreeState& tree)
{
    resolveAll(tree, floatFields, floats);
    resolveAll(tree, roundedFields, rounded);
    resolveAll(tree, switchFields, switches);
    // Index 0 holds slot A's cells and index 1 slot B's; read() relies on this order when it fills
    // slotA and slotB.
    for (int s = 0; s < 2; ++s)
    {
        resolveSlot(tree, s, slotFloatFields, slots[(size_t) s].floats);
        resolveSlot(tree, s, slotRoundedFields, slots[(size_t) s].rounded);
        resolveSlot(tree, s, slotSwitchFields, slots[(size_t) s].switches);
    }
    srcB = ParamValue::resolve(tree, "srcB");
    bSlope = ParamValue::resolve(tree, "bSlope");
    cellOct = ParamValue::resolve(tree, "cellOct");
    // The last choice of "srcB", after "none", the two Moog maps and the E7 patches.
    ownMapChoice = (int32_t) e7Patches().size() + 3;
}

// Turns the entry index of "srcB" into the engine's source number. With five E7 patches
// ownMapChoice is 8: entry 0, "none", gives -1, entry 3, the first patch, gives 2, and entry 8
// gives srcOwnMap rather than 7.
int32_t ParamReader::sourceB() const noexcept
{
    const int32_t choice = srcB.rounded();
    return choice == ownMapChoice ? sg::srcOwnMap : choice - 1;
}

// The stored member pointers are applied to whichever slot block is passed in, so both slots go
// through the same code.
void ParamReader::readSlot(const Slot& from, sg::SlotP& into) const noexcept
{
    for (const auto& f : from.floats)
        into.*(f.field) = f.value.get();
    for (const auto& f : from.rounded)
        into.*(f.field) = f.value.rounded();
    for (const auto& f : from.switches)
        into.*(f.field) = f.value.on();
}

// Begins with a default-constructed block and overwrites the members that have a cell. Each value
// is loaded separately, so a change arriving during the call may show in some members and not yet
// in others.
sg::Params ParamReader::read() const noexcept
{
    sg::Params p;
    for (const auto& f : floats)
        p.*(f.field) = f.value.get();
    for (const auto& f : rounded)
        p.*(f.field) = f.value.rounded();
    for (const auto& f : switches)
        p.*(f.field) = f.value.on();
    readSlot(slots[0], p.slotA);
    readSlot(slots[1], p.slotB);
    p.srcB = sourceB();
    // Entry 1 gives true, any other entry false.
    p.bSlope = bSlope.rounded() == 1;
    // The entry index counts from 0 and the setting from 1, so the first entry gives 1.
    p.cellOct = cellOct.rounded() + 1;
    return p;
}

sg::Params readParams(const ParamReader& reader) noexcept
{
    return reader.read();
}
} // namespace qzsg
