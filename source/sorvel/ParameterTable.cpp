/*
 * Describes the instrument's parameters as rows of plain data and turns them into the layout a
 * juce::AudioProcessorValueTreeState is built from. Small builders fill one row per kind, group
 * functions list the rows in order, and buildTable joins them into one table that is built on
 * first use and then shared. createLayout walks that table and makes one parameter object per row.
 * Rows and choice lists both depend on position: row order is parameter order, and a choice's
 * value is an index into its list.
 */
#include "sorvel/ParameterTable.h"

#include "engine/Tables.h"
#include "loading/E7Patches.h"
#include "sorvel/FiniteParameters.h"

#include <array>

namespace qzsg
{
namespace
{
using R = TextRule;

// Default and ends are plain values, not normalised ones. A skew below 1 gives the low end more of
// the travel, as the plain value is start + (end - start) * position^(1 / skew). For "bCut", 40 to
// 20000 with skew 0.265036, the middle position gives 40 + 19960 * 0.0731, about 1500.
ParamRow flt(const char* id, const juce::String& name, float start, float end, float def, TextRule text, float skew = 1.0f)
{
    ParamRow r;
    r.id = id;
    r.name = name;
    r.kind = ParamKind::floating;
    r.start = start;
    r.end = end;
    r.skew = skew;
    r.defaultValue = def;
    r.text = text;
    return r;
}

ParamRow num(const char* id, const juce::String& name, int minimum, int maximum, int def)
{
    ParamRow r;
    r.id = id;
    r.name = name;
    r.kind = ParamKind::integer;
    r.start = (float) minimum;
    r.end = (float) maximum;
    r.defaultValue = (float) def;
    return r;
}

// Start and end stay at the row's own defaults, because makeParameter does not read them for a
// toggle.
ParamRow toggle(const char* id, const juce::String& name, bool def)
{
    ParamRow r;
    r.id = id;
    r.name = name;
    r.kind = ParamKind::toggle;
    r.defaultValue = def ? 1.0f : 0.0f;
    return r;
}

// The default is a zero-based index, so it must lie below the size of the list. With { "12 dB",
// "24 dB" } the end is 1, and a default of 1 selects "24 dB".
ParamRow choice(const char* id, const juce::String& name, const juce::StringArray& list, int def)
{
    ParamRow r;
    r.id = id;
    r.name = name;
    r.kind = ParamKind::choice;
    r.end = (float) (list.size() - 1);
    r.defaultValue = (float) def;
    r.choices = list;
    return r;
}

constexpr bool on = true;
constexpr bool off = false;

// The pointers refer to string literals, which live as long as the program, so intervalIds and
// intervalLabel can hand them out.
struct Interval
{
    const char* id;
    const char* label;
    bool def;
};

// The place in this array is the index that intervalIds and intervalLabel take, and also the order
// of the interval rows in the table. More entries than numIntervals fail to compile, but fewer
// leave null pointers at the end, so change both together.
constexpr std::array<Interval, numIntervals> intervals { {
    { "iUni", "UNISONO", on },
    { "i3m", "3a min", off },
    { "i3M", "3a MAG", off },
    { "i4", "4a", off },
    { "i5", "5a", on },
    { "i8", "8va", on },
    { "i5d", "5a giu", off },
    { "i8d", "8va giu", off },
    { "i15", "2 ott", off },
} };

// The rate and length choices share this list, so one index means the same division in each. Their
// defaults are bare indices, up to 12 for "l2Div": the list needs at least 13 entries, and an
// insertion shifts what the later defaults mean.
juce::StringArray divisions() { return divNames(); }

juce::StringArray sequencePatterns()
{
    // The names keep the order of sg::patterns(), so the value of "seqPat" is the pattern's index
    // there; its default 2 is the third pattern.
    juce::StringArray names;
    for (const auto& p : sg::patterns())
        names.add(p.name);
    return names;
}

juce::StringArray sourceBList()
{
    // Three fixed entries come first, so patch k of e7Patches() has index 3 + k. The user's own
    // samples come last, at 3 plus the number of patches, an index that moves when a patch is
    // added or removed.
    juce::StringArray list { "Nessuna (solo pianoforte)", "Moog Sub 37 Osc", "Moog Sub 37 Sub" };
    for (const auto& patch : e7Patches())
        list.add(patch.second);
    list.add("Campioni miei (slot B)");
    return list;
}

juce::StringArray scales()
{
    return { "Cromatica (libera)", "Maggiore", "Minore naturale", "Dorica", "Frigia", "Lidia",
             "Misolidia", "Minore armonica", "Pentatonica maggiore", "Pentatonica minore" };
}

juce::StringArray keys()
{
    // Entry 0 names no fixed key. Entries 1 to 12 rise by semitones from DO, so the index less one
    // is the pitch class: "RE" is entry 3 and gives 2.
    return { "Dalla nota", "DO", "DO#", "RE", "MIb", "MI", "FA", "FA#", "SOL", "LAb", "LA", "SIb", "SI" };
}

juce::StringArray lfoShapes()
{
    // "l2Shape" defaults to 4, the last entry, so shortening this list also needs a new default
    // there.
    return { "Sinusoide", "Triangolo", "Dente di sega", "Casuale a scalini", "Casuale morbido" };
}

juce::StringArray slotEngines() { return { "Classico", "Stretch", "Grani", "Slice", "Ritmo" }; }
juce::StringArray loopModes() { return { "Classico", "One shot", "Loop", "Auto loop" }; }

juce::StringArray rhythmPatterns()
{
    return { "Dritto", "Uno si e uno no", "Terzine", "Clave", "Tresillo", "Galoppo", "In levare", "Spezzato" };
}

// Order carries meaning in these lists: swapping "Su" and "Giu" would make a stored 0 stand for
// the other direction.
juce::StringArray arpModes() { return { "Su", "Giu", "Su e giu", "A caso", "Come suonate", "Accordo" }; }
juce::StringArray cellRules() { return { "Vita", "Sciame", "Semi", "Ferma" }; }
juce::StringArray distortionModes() { return { "Nastro", "Valvola", "Fuzz", "Ripiegata", "Bit" }; }

// Positions 1 to 37.
std::vector<ParamRow> soundAndGeneratorRows()
{
    // Identifiers must be unique over the whole table, since the tree finds a parameter by them.
    // "bKey" here is the synth filter's key tracking, which forSlot has to steer around.
    return {
        flt("pianoLvl", "Piano Level", 0, 1, 1, R::percent),
        num("variation", "Piano Variation", 0, 3, 1),
        toggle("tuned", "Piano Tuning Fix", on),
        choice("srcB", "Source B", sourceBList(), 1),
        flt("felt", "Piano Felt", 0, 1, 0, R::percent),
        flt("bLevel", "Source B Level", -24, 12, 0, R::decibels),
        num("octB", "Source B Octave", -2, 2, 0),
        flt("bCut", "Synth Filter Cutoff", 40, 20000, 3500, R::frequency, 0.265036f),
        flt("bReso", "Synth Filter Resonance", 0, 1, 0.1f, R::percent),
        flt("bKey", "Synth Filter Key Track", 0, 1, 0.5f, R::percent),
        flt("bEnv", "Synth Filter Env", -1, 1, 0, R::signedPercent),
        flt("bVel", "Synth Filter Velocity", 0, 1, 0.3f, R::percent),
        choice("bSlope", "Synth Filter Slope", { "12 dB", "24 dB" }, 1),
        flt("wave", "Moog Wave", 0, 1, 0.4f, R::waveShape),
        flt("waveRnd", "Moog Wave Random", 0, 1, 0.3f, R::percent),
        flt("morph", "Morph", 0, 1, 0.25f, R::morphBalance),
        flt("morphRnd", "Morph Random", 0, 1, 0.4f, R::percent),
        choice("morphDiv", "Morph Rate", divisions(), 10),
        flt("morphGlide", "Morph Glide", 0, 1, 0.7f, R::percent),
        flt("grain", "Grain Mix", 0, 1, 0, R::percent),
        flt("gSize", "Grain Size", 10, 500, 90, R::milliseconds, 0.425408f),
        flt("gDens", "Grain Density", 1, 120, 24, R::perSecond, 0.339329f),
        toggle("gSync", "Grain Sync", off),
        choice("gDiv", "Grain Rate", divisions(), 4),
        flt("gSpray", "Grain Spray", 0, 1.5f, 0.08f, R::time, 0.34401f),
        flt("gSpeed", "Grain Speed", 0, 2, 1, R::percent),
        flt("gPitch", "Grain Pitch Random", 0, 24, 0, R::semitones),
        toggle("gQuant", "Grain Pitch Quantize", on),
        flt("gRev", "Grain Reverse", 0, 1, 0.2f, R::percent),
        flt("gSpread", "Grain Spread", 0, 1, 0.6f, R::percent),
        toggle("genOn", "Generator On", on),
        choice("genDiv", "Generator Rate", divisions(), 7),
        flt("genProb", "Generator Probability", 0, 1, 0.6f, R::percent),
        num("genReps", "Generator Repeats", 1, 64, 8),
        toggle("genHeld", "Generator While Held", off),
        flt("genDecay", "Generator Decay", 0, 12, 2.5f, R::decibels),
        flt("genVelRnd", "Generator Velocity Random", 0, 1, 0.3f, R::percent),
    };
}

// Positions 38 to 46.
std::vector<ParamRow> intervalRows()
{
    std::vector<ParamRow> rows;
    // The entry { "i5", "5a", on } becomes the toggle "i5", named "Interval 5a" and on by default.
    for (const auto& i : intervals)
        rows.push_back(toggle(i.id, juce::String("Interval ") + i.label, i.def));
    return rows;
}

// Positions 47 to 126.
std::vector<ParamRow> sequenceEnvelopeAndEffectRows()
{
    // Two families share the prefix "rev": "revLvl", "revOct", "revTone", "revCurve", "revDry" and
    // "revLand" belong to the reverse, whereas "revOn", "revSize", "revSus" and "revMix" belong to
    // the reverb. The amp and filter envelopes use equal ranges and skews stage by stage, with
    // times that start above zero; half travel on either attack is 0.001 + 4.999 * 0.021, about
    // 0.106 s.
    return {
        toggle("genWalk", "Generator Walk", off),
        num("genRange", "Generator Range Oct", 1, 4, 2),
        flt("genRev", "Generator Reverse", 0, 1, 0.25f, R::percent),
        choice("genRevDiv", "Reverse Length", divisions(), 10),
        flt("genGrain", "Generator Granular", 0, 1, 0.25f, R::percent),
        flt("genPan", "Generator Pan", 0, 1, 0.7f, R::percent),
        flt("genSwing", "Generator Swing", 0, 0.75f, 0, R::percent),
        flt("genGate", "Echo Length", 0.1f, 16, 2, R::steps, 0.317958f),
        flt("genFx", "Generator FX Hits", 0, 1, 0, R::percent),
        flt("genHuman", "Generator Humanize", 0, 30, 0, R::milliseconds),
        toggle("dry", "Play Dry Note", on),
        choice("genMode", "Generator Mode", { "Salti casuali", "Sequenza" }, 0),
        choice("seqPat", "Sequence", sequencePatterns(), 2),
        choice("scale", "Scale", scales(), 1),
        choice("key", "Key", keys(), 0),
        flt("seqMut", "Sequence Mutation", 0, 1, 0.15f, R::percent),
        toggle("seqEvolve", "Sequence Evolves", on),
        toggle("seqChord", "One Sequence Per Chord", on),
        flt("noteRnd", "Random Notes", 0, 1, 0, R::percent),
        flt("octRnd", "Random Octave", 0, 1, 0, R::percent),
        flt("restRnd", "Random Rests", 0, 1, 0, R::percent),
        flt("ratchet", "Ratchet", 0, 1, 0, R::percent),
        flt("gateRnd", "Random Length", 0, 1, 0, R::percent),
        flt("accent", "Accent", 0, 1, 0.3f, R::percent),
        flt("revLvl", "Reverse Level", -18, 6, 0, R::decibels),
        choice("revOct", "Reverse Octave", { "8va sotto", "Stessa", "8va sopra", "A caso" }, 1),
        flt("revTone", "Reverse Tone", 0, 1, 0, R::percent),
        flt("revCurve", "Reverse Curve", 0, 1, 0.4f, R::percent),
        flt("revDry", "Reverse Of Played Note", 0, 1, 0, R::percent),
        choice("revLand", "Reverse Lands On", divisions(), 10),
        flt("genJump", "Echo Morph Jump", 0, 1, 0.5f, R::percent),
        flt("aA", "Amp Attack", 0.001f, 5, 0.002f, R::time, 0.17946f),
        flt("aD", "Amp Decay", 0.01f, 20, 4, R::time, 0.203298f),
        flt("aS", "Amp Sustain", 0, 1, 1, R::percent),
        flt("aR", "Amp Release", 0.01f, 12, 0.8f, R::time, 0.219477f),
        flt("velAmp", "Velocity > Amp", 0, 1, 0.8f, R::percent),
        choice("fType", "Filter Type", { "Passa-basso", "Passa-banda", "Passa-alto" }, 0),
        flt("cutoff", "Cutoff", 30, 20000, 20000, R::frequency, 0.244304f),
        flt("reso", "Resonance", 0, 1, 0.1f, R::percent),
        flt("fEnv", "Filter Env", -1, 1, 0, R::signedPercent),
        flt("fKey", "Filter Key Track", 0, 1, 0.3f, R::percent),
        flt("fVel", "Filter Velocity", 0, 1, 0.3f, R::percent),
        flt("fA", "Filter Attack", 0.001f, 5, 0.005f, R::time, 0.17946f),
        flt("fD", "Filter Decay", 0.01f, 20, 0.8f, R::time, 0.203298f),
        flt("fS", "Filter Sustain", 0, 1, 0.5f, R::percent),
        flt("fR", "Filter Release", 0.01f, 12, 0.6f, R::time, 0.219477f),
        choice("l1Div", "LFO 1 Rate", divisions(), 10),
        choice("l1Shape", "LFO 1 Shape", lfoShapes(), 0),
        flt("l1Cut", "LFO 1 > Cutoff", -1, 1, 0, R::signedPercent),
        flt("l1Morph", "LFO 1 > Morph", -1, 1, 0, R::signedPercent),
        flt("l1Pitch", "LFO 1 > Pitch", -2, 2, 0, R::semitones),
        choice("l2Div", "LFO 2 Rate", divisions(), 12),
        choice("l2Shape", "LFO 2 Shape", lfoShapes(), 4),
        flt("l2Grain", "LFO 2 > Grain Pos", -1, 1, 0, R::signedPercent),
        flt("l2Pan", "LFO 2 > Pan", -1, 1, 0, R::signedPercent),
        toggle("chorOn", "Chorus On", off),
        flt("chorSpeed", "Chorus Speed", 0, 1, 0.3f, R::percent),
        flt("chorDepth", "Chorus Depth", 0, 1, 0.4f, R::percent),
        flt("chorMix", "Chorus Mix", 0, 1, 0.5f, R::percent),
        toggle("dlyOn", "Delay On", on),
        choice("dlyDiv", "Delay Time", divisions(), 8),
        flt("dlyFb", "Delay Feedback", 0, 0.95f, 0.4f, R::percent),
        flt("dlyMix", "Delay Mix", 0, 1, 0.25f, R::percent),
        flt("dlyTone", "Delay Tone", 0, 1, 0.5f, R::percent),
        flt("dlyPing", "Delay Ping-Pong", 0, 1, 1, R::percent),
        flt("dlyWow", "Delay Tape Wow", 0, 1, 0.2f, R::percent),
        toggle("revOn", "Reverb On", on),
        flt("revSize", "Reverb Size", 0, 1, 0.6f, R::percent),
        flt("revSus", "Reverb Sustain", 0, 1, 0.5f, R::percent),
        flt("revMix", "Reverb Mix", 0, 1, 0.25f, R::percent),
        flt("eqBass", "EQ Bass", -12, 12, 0, R::decibels),
        flt("eqTreble", "EQ Treble", -12, 12, 0, R::decibels),
        toggle("lofiOn", "Lo-Fi On", off),
        flt("warm", "Warmth", 0, 1, 0.5f, R::percent),
        flt("tape", "Tape Drive", 0, 1, 0.3f, R::percent),
        flt("wow", "Wow", 0, 1, 0.25f, R::percent),
        flt("flutter", "Flutter", 0, 1, 0.15f, R::percent),
        flt("hiss", "Tape Hiss", 0, 1, 0, R::percent),
        flt("degrade", "Degrade", 0, 1, 0, R::percent),
        flt("width", "Stereo Width", 0, 1.5f, 1, R::percent),
    };
}

// The fourteen settings every sample slot has: identifier suffix and name part.
std::vector<ParamRow> slotRows()
{
    // The identifiers and names here are fragments, the same for both slots; forSlot completes a
    // copy for each slot before it enters the table. The fades' skew of 0.35 puts half travel of
    // "Fin" at about 0.28 s of its 2 s.
    return {
        toggle("On", "On", on),
        choice("Mode", "Engine", slotEngines(), 0),
        flt("Start", "Start", 0, 1, 0, R::percent),
        flt("End", "End", 0, 1, 1, R::percent),
        flt("Fin", "Fade In", 0, 2, 0, R::time, 0.35f),
        flt("Fout", "Fade Out", 0, 4, 0, R::time, 0.35f),
        choice("Loop", "Loop Mode", loopModes(), 0),
        flt("Vari", "Varispeed", -24, 24, 0, R::varispeed),
        choice("Dir", "Direction", { "Avanti", "Indietro", "Avanti e indietro" }, 0),
        flt("Wow", "Wow Flutter", 0, 1, 0, R::percent),
        toggle("Key", "Keytrack", on),
        choice("Spread", "Spread", { "Solo sotto", "Centrato", "Solo sopra" }, 1),
        toggle("Norm", "Normalize", off),
        toggle("Single", "Single Sample", off),
    };
}

// Takes the row by value and completes that copy: prefix "a" and label "Slot A " turn "Start" into
// "aStart", named "Slot A Start". The label must bring its own trailing space.
ParamRow forSlot(ParamRow row, const char* prefix, const char* label)
{
    // Plain joining would make "bKey", which the synth filter's key tracking already uses, so this
    // one row gets slotBKeytrackId instead; slot A's "aKey" has no such clash. Wrapping the prefix
    // in a juce::String compares its text, not its pointer.
    const bool isSlotBKeytrack = juce::String(prefix) == "b" && row.id == "Key";
    row.id = isSlotBKeytrack ? juce::String(slotBKeytrackId) : prefix + row.id;
    row.name = label + row.name;
    return row;
}

// Positions 127 to 155.
std::vector<ParamRow> sourceAndSlotRows()
{
    // One source row and twice fourteen slot rows fill the 29 positions: 127 for "srcA", 128 to
    // 141 for slot A, 142 to 155 for slot B. A row added to slotRows therefore shifts slot B by
    // one and the group after it by two.
    std::vector<ParamRow> rows { choice("srcA", "Source A", { "Pianoforte (libreria)", "Campioni miei (slot A)" }, 0) };
    for (const auto& row : slotRows())
        rows.push_back(forSlot(row, "a", "Slot A "));
    for (const auto& row : slotRows())
        rows.push_back(forSlot(row, "b", "Slot B "));
    return rows;
}

// Positions 156 to 235.
std::vector<ParamRow> playingAndOutputRows()
{
    // Similar settings differ in range: "echoFb" goes to 1.05, past unity, where "dlyFb" ends at
    // 0.95, and "outWidth" goes to 2 where "width" ends at 1.5. "hpCut" defaults to its lowest
    // value, 20, while "cutoff" defaults to its highest, 20000. Half travel on "echoTime" is 20 +
    // 1980 * 0.1414, about 300 ms.
    return {
        flt("stSpeed", "Stretch Speed", 0, 2, 1, R::percent),
        flt("stSize", "Stretch Grain", 20, 300, 70, R::milliseconds, 0.648729f),
        num("slN", "Slice Count", 2, 32, 8),
        choice("slDiv", "Slice Rate", divisions(), 7),
        toggle("slAuto", "Slice Tempo", on),
        choice("slOrder", "Slice Order", { "In ordine", "A caso", "Avanti e indietro" }, 0),
        flt("slRev", "Slice Reverse", 0, 1, 0, R::percent),
        choice("rtDiv", "Rhythm Rate", divisions(), 4),
        choice("rtPat", "Rhythm Pattern", rhythmPatterns(), 0),
        flt("rtGate", "Rhythm Gate", 0.05f, 1, 0.5f, R::percent),
        flt("rtProb", "Rhythm Probability", 0, 1, 1, R::percent),
        toggle("pgOn", "Glide On", off),
        flt("pgTime", "Glide Time", 0.005f, 2, 0.12f, R::time, 0.264392f),
        toggle("pgHold", "Glide Legato", off),
        toggle("tapeStop", "Tape Stop", off),
        flt("tapeStopT", "Tape Stop Time", 0.1f, 4, 1, R::time, 0.454509f),
        toggle("fOn", "Filter On", on),
        choice("fSlope", "Filter Slope", { "12 dB", "24 dB" }, 0),
        choice("fModel", "Filter Model", { "Pulito", "Scala" }, 0),
        flt("hpCut", "High-Pass Cutoff", 20, 20000, 20, R::frequency, 0.195834f),
        flt("hpReso", "High-Pass Resonance", 0, 1, 0, R::percent),
        toggle("arpOn", "Arp On", off),
        choice("arpMode", "Arp Mode", arpModes(), 0),
        choice("arpDiv", "Arp Rate", divisions(), 4),
        num("arpOct", "Arp Octaves", 1, 4, 1),
        flt("arpGate", "Arp Gate", 0.05f, 1, 0.6f, R::percent),
        flt("arpSwing", "Arp Swing", 0, 0.75f, 0, R::percent),
        toggle("arpLatch", "Arp Latch", off),
        toggle("arpSeed", "Arp Feeds Generator", off),
        toggle("cellOn", "Cells On", off),
        choice("cellDiv", "Cells Rate", divisions(), 4),
        choice("cellRule", "Cells Rule", cellRules(), 0),
        num("cellEvery", "Cells Evolve Every", 1, 8, 1),
        num("cellLen", "Cells Length", 4, 16, 16),
        flt("cellGate", "Cells Gate", 0.05f, 1, 0.8f, R::percent),
        flt("cellVel", "Cells Velocity", 0.05f, 1, 0.7f, R::percent),
        toggle("cellFree", "Cells Free Run", off),
        choice("cellOct", "Cells Range", { "1 ottava", "2 ottave" }, 0),
        toggle("distOn", "Distortion On", off),
        choice("distMode", "Distortion Mode", distortionModes(), 0),
        flt("distDrive", "Distortion Drive", 0, 1, 0.35f, R::percent),
        flt("distTone", "Distortion Tone", 0, 1, 0.5f, R::percent),
        flt("distMix", "Distortion Mix", 0, 1, 1, R::percent),
        toggle("tremOn", "Tremolo On", off),
        choice("tremDiv", "Tremolo Rate", divisions(), 7),
        flt("tremDepth", "Tremolo Depth", 0, 1, 0.5f, R::percent),
        choice("tremShape", "Tremolo Shape", { "Seno", "Quadra", "Rampa" }, 0),
        flt("tremStereo", "Tremolo Stereo", 0, 1, 0, R::percent),
        toggle("echoOn", "Echo On", off),
        flt("echoTime", "Echo Time", 20, 2000, 350, R::milliseconds, 0.354358f),
        toggle("echoSync", "Echo Sync", off),
        choice("echoDiv", "Echo Division", divisions(), 8),
        flt("echoFb", "Echo Feedback", 0, 1.05f, 0.45f, R::percent),
        flt("echoMix", "Echo Mix", 0, 1, 0.3f, R::percent),
        flt("echoSat", "Echo Saturation", 0, 1, 0.3f, R::percent),
        flt("echoTone", "Echo Tone", 0, 1, 0.45f, R::percent),
        flt("echoWow", "Echo Wow", 0, 1, 0.3f, R::percent),
        toggle("abOn", "Abyss On", off),
        flt("abSize", "Abyss Size", 0, 1, 0.8f, R::percent),
        flt("abDecay", "Abyss Decay", 0, 1, 0.7f, R::percent),
        flt("abDamp", "Abyss Damping", 0, 1, 0.4f, R::percent),
        flt("abShim", "Abyss Shimmer", 0, 1, 0, R::percent),
        flt("abMix", "Abyss Mix", 0, 1, 0.35f, R::percent),
        flt("abMod", "Abyss Modulation", 0, 1, 0.4f, R::percent),
        toggle("abFreeze", "Abyss Freeze", off),
        toggle("gliOn", "Glitch On", off),
        choice("gliDiv", "Glitch Grid", divisions(), 4),
        flt("gliProb", "Glitch Probability", 0, 1, 0.3f, R::percent),
        choice("gliLen", "Glitch Length", divisions(), 4),
        flt("gliRev", "Glitch Reverse", 0, 1, 0.3f, R::percent),
        flt("gliPitch", "Glitch Speed", 0, 1, 0.2f, R::percent),
        flt("gliStut", "Glitch Stutter", 0, 1, 0.4f, R::percent),
        flt("gliStop", "Glitch Tape Stop", 0, 1, 0, R::percent),
        flt("gliMix", "Glitch Mix", 0, 1, 1, R::percent),
        flt("outWidth", "Output Stereo", 0, 2, 1, R::percent),
        flt("outLimit", "Output Limit", -18, 0, -0.3f, R::decibels),
        num("poly", "Polyphony", 8, 64, 48),
        flt("master", "Master", -36, 12, 0, R::decibels),
        toggle("nrOn", "Anti Hiss", on),
        flt("nrThr", "Anti Hiss Threshold", -90, -40, -66, R::decibels),
    };
}

// The rows arrive by value, so moving them out empties just this function's own vector; their
// order is kept.
void append(std::vector<ParamRow>& to, std::vector<ParamRow> rows)
{
    for (auto& r : rows)
        to.push_back(std::move(r));
}

// The calls must stay in this order, which the position comments above the groups count from 1: 37
// + 9 + 80 + 29 + 80 = 235. A row put in the middle moves each later one.
std::vector<ParamRow> buildTable()
{
    std::vector<ParamRow> table;
    table.reserve(numParameters);
    append(table, soundAndGeneratorRows());
    append(table, intervalRows());
    append(table, sequenceEnvelopeAndEffectRows());
    append(table, sourceAndSlotRows());
    append(table, playingAndOutputRows());
    // Checked in debug builds only; adding or removing a row means changing numParameters too.
    jassert(table.size() == (size_t) numParameters);
    return table;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParamRow& row)
{
    // The 1 is JUCE's version hint, the same for each row; JUCE takes it into account when
    // ordering Audio Unit parameters, so a different hint could move a parameter there.
    const juce::ParameterID id { row.id, 1 };
    switch (row.kind)
    {
        case ParamKind::floating:
            // The interval of 0 means no snapping, and false makes the skew run from the start
            // instead of symmetrically about the centre. The row's text rule is used for this kind
            // alone.
            return std::make_unique<qzsg::FiniteFloat>(
                id, row.name, juce::NormalisableRange<float>(row.start, row.end, 0.0f, row.skew, false),
                row.defaultValue, juce::AudioParameterFloatAttributes().withStringFromValueFunction(valueTextFunction(row.text)));
        case ParamKind::integer:
            return std::make_unique<qzsg::FiniteInt>(id, row.name, (int) row.start, (int) row.end,
                                                             (int) row.defaultValue);
        case ParamKind::toggle:
            return std::make_unique<qzsg::FiniteBool>(id, row.name, row.defaultValue > 0.5f);
        case ParamKind::choice:
            return std::make_unique<qzsg::FiniteChoice>(id, row.name, row.choices, (int) row.defaultValue);
    }
    // Reached only if kind holds none of the values above. The switch has no default, so a
    // compiler can warn when a new kind is not handled.
    return nullptr;
}
} // namespace

const std::vector<ParamRow>& parameterTable()
{
    // Built on the first call, and just once even if two threads arrive together. The returned
    // reference stays valid until static objects are destroyed at exit.
    static const std::vector<ParamRow> table = buildTable();
    return table;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Each call makes new parameter objects, which the layout then owns; the shared rows stay
    // unchanged.
    for (const auto& row : parameterTable())
        layout.add(makeParameter(row));
    return layout;
}

const char* intervalIds(int i)
{
    // An index out of range is clamped: -1 gives "iUni", and one past the end gives "i15".
    return intervals[(size_t) juce::jlimit(0, numIntervals - 1, i)].id;
}

const char* intervalLabel(int i)
{
    // This is the bare label, such as "5a", without the "Interval " that the parameter's name
    // carries.
    return intervals[(size_t) juce::jlimit(0, numIntervals - 1, i)].label;
}
} // namespace qzsg
