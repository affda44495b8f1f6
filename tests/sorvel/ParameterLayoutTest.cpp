// The built layout against the parameter tables, row by row: identifiers, names, kinds,
// ranges, skews, defaults, choices and the text rule of every float.
#include "ParamTreeFixture.h"

#include "sorvel/ValueTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Selects the expect function that checks a row, and with it which of the row's other fields are
// read at all.
enum class K
{
    floating,
    integer,
    toggle,
    choice,
};

using List = std::vector<const char*>;

// One expected parameter. Floats use start, end, skew, def and text; integers use start, end and
// def; toggles use def alone; choices use def and the choices list. Fields a kind does not use are
// fillers, so changing them changes no check. The strings are borrowed pointers, either to
// literals or to the set inside asSlotB, and a row never frees them.
struct Row
{
    // Counts from 1 in the order the processor holds its parameters, so position 152 is the
    // parameter at index 151.
    int position;
    const char* id;
    const char* name;
    K kind;
    // Plain values, not normalised ones. A control position p maps to start + (end - start) *
    // p^(1/skew), so a skew of 1 is linear and a smaller one gives the low values more of the
    // travel.
    double start, end, skew;
    // The default as a plain value. A choice stores its zero-based index here, so 10 in a row that
    // uses the divisions list means "1/4"; a toggle stores 0 or 1.
    double def;
    // Key into the rules map, looked up for floats only. The other kinds leave it empty, and the
    // map has no entry for an empty key.
    const char* text;
    List choices;
};

// Rows copy these lists while the tables below are being built, and objects in one source file are
// initialised from top to bottom, so each list has to stay above the table that uses it. Order
// counts as well, because defaults are indices: 4 is "1/16", 7 is "1/8", 10 is "1/4" and 12 is
// "1/2". An entry inserted in the middle would shift the meaning of every index after it.
const List divisions { "1/64", "1/32", "1/32T", "1/16T", "1/16", "1/16.", "1/8T", "1/8", "1/8.",
                       "1/4T", "1/4", "1/4.", "1/2", "1/2.", "1 bar", "2 bar", "4 bar" };
// Entry 0 is the "none" choice, so the default of 1 in the srcB row selects "Moog Sub 37 Osc".
const List sourceB { "Nessuna (solo pianoforte)", "Moog Sub 37 Osc", "Moog Sub 37 Sub", "E7 Amber",
                     "E7 Amber Sustain", "E7 Lyra", "E7 Big Pad", "E7 Noise", "E7 Osc 1", "E7 Osc 1 Rampa",
                     "E7 Osc 2 Sync", "E7 Osc Mix", "E7 Sub 1", "E7 Sub 1+2", "E7 Super Saw Lead",
                     "E7 Super Saw Keys", "E7 Peak Osc 1+2+3", "Campioni miei (slot B)" };
const List sequencePatterns { "Arpeggio su", "Arpeggio giu", "Su e giu", "Alberti", "Ostinato 1-5-8-5",
                              "Cascata", "Campane", "Pendolo", "Minimalista", "Domanda e risposta",
                              "Quinte sovrapposte", "Gocce", "Ninna nanna", "Respiro", "Tessitura", "Onda",
                              "Terze che scendono", "Carillon" };
const List scales { "Cromatica (libera)", "Maggiore", "Minore naturale", "Dorica", "Frigia", "Lidia",
                    "Misolidia", "Minore armonica", "Pentatonica maggiore", "Pentatonica minore" };
// Entry 0 takes the key from the note, which moves the twelve named keys to indices 1 to 12.
const List keys { "Dalla nota", "DO", "DO#", "RE", "MIb", "MI", "FA", "FA#", "SOL", "LAb", "LA", "SIb", "SI" };
// Shared by both LFO rows with different defaults: 0 selects "Sinusoide" for the first and 4
// selects "Casuale morbido" for the second.
const List lfoShapes { "Sinusoide", "Triangolo", "Dente di sega", "Casuale a scalini", "Casuale morbido" };
// Used by slot A's rows only, but checked for both slots, since asSlotB copies the choices along
// with the rest of the row.
const List slotEngines { "Classico", "Stretch", "Grani", "Slice", "Ritmo" };
const List loopModes { "Classico", "One shot", "Loop", "Auto loop" };
const List rhythmPatterns { "Dritto", "Uno si e uno no", "Terzine", "Clave", "Tresillo", "Galoppo", "In levare", "Spezzato" };
const List arpModes { "Su", "Giu", "Su e giu", "A caso", "Come suonate", "Accordo" };
const List cellRules { "Vita", "Sciame", "Semi", "Ferma" };
const List distortionModes { "Nastro", "Valvola", "Fuzz", "Ripiegata", "Bit" };

// Positions 1..37, 47..127 and 156..235.
const std::vector<Row> mainRows {
    { 1, "pianoLvl", "Piano Level", K::floating, 0, 1, 1, 1, "percent", {} },
    { 2, "variation", "Piano Variation", K::integer, 0, 3, 1, 1, "", {} },
    { 3, "tuned", "Piano Tuning Fix", K::toggle, 0, 1, 1, 1, "", {} },
    { 4, "srcB", "Source B", K::choice, 0, 0, 1, 1, "", sourceB },
    { 5, "felt", "Piano Felt", K::floating, 0, 1, 1, 0, "percent", {} },
    { 6, "bLevel", "Source B Level", K::floating, -24, 12, 1, 0, "decibels", {} },
    { 7, "octB", "Source B Octave", K::integer, -2, 2, 1, 0, "", {} },
    { 8, "bCut", "Synth Filter Cutoff", K::floating, 40, 20000, 0.265036, 3500, "frequency", {} },
    { 9, "bReso", "Synth Filter Resonance", K::floating, 0, 1, 1, 0.1, "percent", {} },
    { 10, "bKey", "Synth Filter Key Track", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 11, "bEnv", "Synth Filter Env", K::floating, -1, 1, 1, 0, "signedPercent", {} },
    { 12, "bVel", "Synth Filter Velocity", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 13, "bSlope", "Synth Filter Slope", K::choice, 0, 0, 1, 1, "", { "12 dB", "24 dB" } },
    { 14, "wave", "Moog Wave", K::floating, 0, 1, 1, 0.4, "waveShape", {} },
    { 15, "waveRnd", "Moog Wave Random", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 16, "morph", "Morph", K::floating, 0, 1, 1, 0.25, "morphBalance", {} },
    { 17, "morphRnd", "Morph Random", K::floating, 0, 1, 1, 0.4, "percent", {} },
    { 18, "morphDiv", "Morph Rate", K::choice, 0, 0, 1, 10, "", divisions },
    { 19, "morphGlide", "Morph Glide", K::floating, 0, 1, 1, 0.7, "percent", {} },
    { 20, "grain", "Grain Mix", K::floating, 0, 1, 1, 0, "percent", {} },
    { 21, "gSize", "Grain Size", K::floating, 10, 500, 0.425408, 90, "milliseconds", {} },
    { 22, "gDens", "Grain Density", K::floating, 1, 120, 0.339329, 24, "perSecond", {} },
    { 23, "gSync", "Grain Sync", K::toggle, 0, 1, 1, 0, "", {} },
    { 24, "gDiv", "Grain Rate", K::choice, 0, 0, 1, 4, "", divisions },
    { 25, "gSpray", "Grain Spray", K::floating, 0, 1.5, 0.34401, 0.08, "time", {} },
    { 26, "gSpeed", "Grain Speed", K::floating, 0, 2, 1, 1, "percent", {} },
    { 27, "gPitch", "Grain Pitch Random", K::floating, 0, 24, 1, 0, "semitones", {} },
    { 28, "gQuant", "Grain Pitch Quantize", K::toggle, 0, 1, 1, 1, "", {} },
    { 29, "gRev", "Grain Reverse", K::floating, 0, 1, 1, 0.2, "percent", {} },
    { 30, "gSpread", "Grain Spread", K::floating, 0, 1, 1, 0.6, "percent", {} },
    { 31, "genOn", "Generator On", K::toggle, 0, 1, 1, 1, "", {} },
    { 32, "genDiv", "Generator Rate", K::choice, 0, 0, 1, 7, "", divisions },
    { 33, "genProb", "Generator Probability", K::floating, 0, 1, 1, 0.6, "percent", {} },
    { 34, "genReps", "Generator Repeats", K::integer, 1, 64, 1, 8, "", {} },
    { 35, "genHeld", "Generator While Held", K::toggle, 0, 1, 1, 0, "", {} },
    { 36, "genDecay", "Generator Decay", K::floating, 0, 12, 1, 2.5, "decibels", {} },
    { 37, "genVelRnd", "Generator Velocity Random", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 47, "genWalk", "Generator Walk", K::toggle, 0, 1, 1, 0, "", {} },
    { 48, "genRange", "Generator Range Oct", K::integer, 1, 4, 1, 2, "", {} },
    { 49, "genRev", "Generator Reverse", K::floating, 0, 1, 1, 0.25, "percent", {} },
    { 50, "genRevDiv", "Reverse Length", K::choice, 0, 0, 1, 10, "", divisions },
    { 51, "genGrain", "Generator Granular", K::floating, 0, 1, 1, 0.25, "percent", {} },
    { 52, "genPan", "Generator Pan", K::floating, 0, 1, 1, 0.7, "percent", {} },
    { 53, "genSwing", "Generator Swing", K::floating, 0, 0.75, 1, 0, "percent", {} },
    { 54, "genGate", "Echo Length", K::floating, 0.1, 16, 0.317958, 2, "steps", {} },
    { 55, "genFx", "Generator FX Hits", K::floating, 0, 1, 1, 0, "percent", {} },
    { 56, "genHuman", "Generator Humanize", K::floating, 0, 30, 1, 0, "milliseconds", {} },
    { 57, "dry", "Play Dry Note", K::toggle, 0, 1, 1, 1, "", {} },
    { 58, "genMode", "Generator Mode", K::choice, 0, 0, 1, 0, "", { "Salti casuali", "Sequenza" } },
    { 59, "seqPat", "Sequence", K::choice, 0, 0, 1, 2, "", sequencePatterns },
    { 60, "scale", "Scale", K::choice, 0, 0, 1, 1, "", scales },
    { 61, "key", "Key", K::choice, 0, 0, 1, 0, "", keys },
    { 62, "seqMut", "Sequence Mutation", K::floating, 0, 1, 1, 0.15, "percent", {} },
    { 63, "seqEvolve", "Sequence Evolves", K::toggle, 0, 1, 1, 1, "", {} },
    { 64, "seqChord", "One Sequence Per Chord", K::toggle, 0, 1, 1, 1, "", {} },
    { 65, "noteRnd", "Random Notes", K::floating, 0, 1, 1, 0, "percent", {} },
    { 66, "octRnd", "Random Octave", K::floating, 0, 1, 1, 0, "percent", {} },
    { 67, "restRnd", "Random Rests", K::floating, 0, 1, 1, 0, "percent", {} },
    { 68, "ratchet", "Ratchet", K::floating, 0, 1, 1, 0, "percent", {} },
    { 69, "gateRnd", "Random Length", K::floating, 0, 1, 1, 0, "percent", {} },
    { 70, "accent", "Accent", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 71, "revLvl", "Reverse Level", K::floating, -18, 6, 1, 0, "decibels", {} },
    { 72, "revOct", "Reverse Octave", K::choice, 0, 0, 1, 1, "", { "8va sotto", "Stessa", "8va sopra", "A caso" } },
    { 73, "revTone", "Reverse Tone", K::floating, 0, 1, 1, 0, "percent", {} },
    { 74, "revCurve", "Reverse Curve", K::floating, 0, 1, 1, 0.4, "percent", {} },
    { 75, "revDry", "Reverse Of Played Note", K::floating, 0, 1, 1, 0, "percent", {} },
    { 76, "revLand", "Reverse Lands On", K::choice, 0, 0, 1, 10, "", divisions },
    { 77, "genJump", "Echo Morph Jump", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 78, "aA", "Amp Attack", K::floating, 0.001, 5, 0.17946, 0.002, "time", {} },
    { 79, "aD", "Amp Decay", K::floating, 0.01, 20, 0.203298, 4, "time", {} },
    { 80, "aS", "Amp Sustain", K::floating, 0, 1, 1, 1, "percent", {} },
    { 81, "aR", "Amp Release", K::floating, 0.01, 12, 0.219477, 0.8, "time", {} },
    { 82, "velAmp", "Velocity > Amp", K::floating, 0, 1, 1, 0.8, "percent", {} },
    { 83, "fType", "Filter Type", K::choice, 0, 0, 1, 0, "", { "Passa-basso", "Passa-banda", "Passa-alto" } },
    { 84, "cutoff", "Cutoff", K::floating, 30, 20000, 0.244304, 20000, "frequency", {} },
    { 85, "reso", "Resonance", K::floating, 0, 1, 1, 0.1, "percent", {} },
    { 86, "fEnv", "Filter Env", K::floating, -1, 1, 1, 0, "signedPercent", {} },
    { 87, "fKey", "Filter Key Track", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 88, "fVel", "Filter Velocity", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 89, "fA", "Filter Attack", K::floating, 0.001, 5, 0.17946, 0.005, "time", {} },
    { 90, "fD", "Filter Decay", K::floating, 0.01, 20, 0.203298, 0.8, "time", {} },
    { 91, "fS", "Filter Sustain", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 92, "fR", "Filter Release", K::floating, 0.01, 12, 0.219477, 0.6, "time", {} },
    { 93, "l1Div", "LFO 1 Rate", K::choice, 0, 0, 1, 10, "", divisions },
    { 94, "l1Shape", "LFO 1 Shape", K::choice, 0, 0, 1, 0, "", lfoShapes },
    { 95, "l1Cut", "LFO 1 > Cutoff", K::floating, -1, 1, 1, 0, "signedPercent", {} },
    { 96, "l1Morph", "LFO 1 > Morph", K::floating, -1, 1, 1, 0, "signedPercent", {} },
    { 97, "l1Pitch", "LFO 1 > Pitch", K::floating, -2, 2, 1, 0, "semitones", {} },
    { 98, "l2Div", "LFO 2 Rate", K::choice, 0, 0, 1, 12, "", divisions },
    { 99, "l2Shape", "LFO 2 Shape", K::choice, 0, 0, 1, 4, "", lfoShapes },
    { 100, "l2Grain", "LFO 2 > Grain Pos", K::floating, -1, 1, 1, 0, "signedPercent", {} },
    { 101, "l2Pan", "LFO 2 > Pan", K::floating, -1, 1, 1, 0, "signedPercent", {} },
    { 102, "chorOn", "Chorus On", K::toggle, 0, 1, 1, 0, "", {} },
    { 103, "chorSpeed", "Chorus Speed", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 104, "chorDepth", "Chorus Depth", K::floating, 0, 1, 1, 0.4, "percent", {} },
    { 105, "chorMix", "Chorus Mix", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 106, "dlyOn", "Delay On", K::toggle, 0, 1, 1, 1, "", {} },
    { 107, "dlyDiv", "Delay Time", K::choice, 0, 0, 1, 8, "", divisions },
    { 108, "dlyFb", "Delay Feedback", K::floating, 0, 0.95, 1, 0.4, "percent", {} },
    { 109, "dlyMix", "Delay Mix", K::floating, 0, 1, 1, 0.25, "percent", {} },
    { 110, "dlyTone", "Delay Tone", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 111, "dlyPing", "Delay Ping-Pong", K::floating, 0, 1, 1, 1, "percent", {} },
    { 112, "dlyWow", "Delay Tape Wow", K::floating, 0, 1, 1, 0.2, "percent", {} },
    { 113, "revOn", "Reverb On", K::toggle, 0, 1, 1, 1, "", {} },
    { 114, "revSize", "Reverb Size", K::floating, 0, 1, 1, 0.6, "percent", {} },
    { 115, "revSus", "Reverb Sustain", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 116, "revMix", "Reverb Mix", K::floating, 0, 1, 1, 0.25, "percent", {} },
    { 117, "eqBass", "EQ Bass", K::floating, -12, 12, 1, 0, "decibels", {} },
    { 118, "eqTreble", "EQ Treble", K::floating, -12, 12, 1, 0, "decibels", {} },
    { 119, "lofiOn", "Lo-Fi On", K::toggle, 0, 1, 1, 0, "", {} },
    { 120, "warm", "Warmth", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 121, "tape", "Tape Drive", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 122, "wow", "Wow", K::floating, 0, 1, 1, 0.25, "percent", {} },
    { 123, "flutter", "Flutter", K::floating, 0, 1, 1, 0.15, "percent", {} },
    { 124, "hiss", "Tape Hiss", K::floating, 0, 1, 1, 0, "percent", {} },
    { 125, "degrade", "Degrade", K::floating, 0, 1, 1, 0, "percent", {} },
    { 126, "width", "Stereo Width", K::floating, 0, 1.5, 1, 1, "percent", {} },
    { 127, "srcA", "Source A", K::choice, 0, 0, 1, 0, "", { "Pianoforte (libreria)", "Campioni miei (slot A)" } },
    { 156, "stSpeed", "Stretch Speed", K::floating, 0, 2, 1, 1, "percent", {} },
    { 157, "stSize", "Stretch Grain", K::floating, 20, 300, 0.648729, 70, "milliseconds", {} },
    { 158, "slN", "Slice Count", K::integer, 2, 32, 1, 8, "", {} },
    { 159, "slDiv", "Slice Rate", K::choice, 0, 0, 1, 7, "", divisions },
    { 160, "slAuto", "Slice Tempo", K::toggle, 0, 1, 1, 1, "", {} },
    { 161, "slOrder", "Slice Order", K::choice, 0, 0, 1, 0, "", { "In ordine", "A caso", "Avanti e indietro" } },
    { 162, "slRev", "Slice Reverse", K::floating, 0, 1, 1, 0, "percent", {} },
    { 163, "rtDiv", "Rhythm Rate", K::choice, 0, 0, 1, 4, "", divisions },
    { 164, "rtPat", "Rhythm Pattern", K::choice, 0, 0, 1, 0, "", rhythmPatterns },
    { 165, "rtGate", "Rhythm Gate", K::floating, 0.05, 1, 1, 0.5, "percent", {} },
    { 166, "rtProb", "Rhythm Probability", K::floating, 0, 1, 1, 1, "percent", {} },
    { 167, "pgOn", "Glide On", K::toggle, 0, 1, 1, 0, "", {} },
    { 168, "pgTime", "Glide Time", K::floating, 0.005, 2, 0.264392, 0.12, "time", {} },
    { 169, "pgHold", "Glide Legato", K::toggle, 0, 1, 1, 0, "", {} },
    { 170, "tapeStop", "Tape Stop", K::toggle, 0, 1, 1, 0, "", {} },
    { 171, "tapeStopT", "Tape Stop Time", K::floating, 0.1, 4, 0.454509, 1, "time", {} },
    { 172, "fOn", "Filter On", K::toggle, 0, 1, 1, 1, "", {} },
    { 173, "fSlope", "Filter Slope", K::choice, 0, 0, 1, 0, "", { "12 dB", "24 dB" } },
    { 174, "fModel", "Filter Model", K::choice, 0, 0, 1, 0, "", { "Pulito", "Scala" } },
    { 175, "hpCut", "High-Pass Cutoff", K::floating, 20, 20000, 0.195834, 20, "frequency", {} },
    { 176, "hpReso", "High-Pass Resonance", K::floating, 0, 1, 1, 0, "percent", {} },
    { 177, "arpOn", "Arp On", K::toggle, 0, 1, 1, 0, "", {} },
    { 178, "arpMode", "Arp Mode", K::choice, 0, 0, 1, 0, "", arpModes },
    { 179, "arpDiv", "Arp Rate", K::choice, 0, 0, 1, 4, "", divisions },
    { 180, "arpOct", "Arp Octaves", K::integer, 1, 4, 1, 1, "", {} },
    { 181, "arpGate", "Arp Gate", K::floating, 0.05, 1, 1, 0.6, "percent", {} },
    { 182, "arpSwing", "Arp Swing", K::floating, 0, 0.75, 1, 0, "percent", {} },
    { 183, "arpLatch", "Arp Latch", K::toggle, 0, 1, 1, 0, "", {} },
    { 184, "arpSeed", "Arp Feeds Generator", K::toggle, 0, 1, 1, 0, "", {} },
    { 185, "cellOn", "Cells On", K::toggle, 0, 1, 1, 0, "", {} },
    { 186, "cellDiv", "Cells Rate", K::choice, 0, 0, 1, 4, "", divisions },
    { 187, "cellRule", "Cells Rule", K::choice, 0, 0, 1, 0, "", cellRules },
    { 188, "cellEvery", "Cells Evolve Every", K::integer, 1, 8, 1, 1, "", {} },
    { 189, "cellLen", "Cells Length", K::integer, 4, 16, 1, 16, "", {} },
    { 190, "cellGate", "Cells Gate", K::floating, 0.05, 1, 1, 0.8, "percent", {} },
    { 191, "cellVel", "Cells Velocity", K::floating, 0.05, 1, 1, 0.7, "percent", {} },
    { 192, "cellFree", "Cells Free Run", K::toggle, 0, 1, 1, 0, "", {} },
    { 193, "cellOct", "Cells Range", K::choice, 0, 0, 1, 0, "", { "1 ottava", "2 ottave" } },
    { 194, "distOn", "Distortion On", K::toggle, 0, 1, 1, 0, "", {} },
    { 195, "distMode", "Distortion Mode", K::choice, 0, 0, 1, 0, "", distortionModes },
    { 196, "distDrive", "Distortion Drive", K::floating, 0, 1, 1, 0.35, "percent", {} },
    { 197, "distTone", "Distortion Tone", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 198, "distMix", "Distortion Mix", K::floating, 0, 1, 1, 1, "percent", {} },
    { 199, "tremOn", "Tremolo On", K::toggle, 0, 1, 1, 0, "", {} },
    { 200, "tremDiv", "Tremolo Rate", K::choice, 0, 0, 1, 7, "", divisions },
    { 201, "tremDepth", "Tremolo Depth", K::floating, 0, 1, 1, 0.5, "percent", {} },
    { 202, "tremShape", "Tremolo Shape", K::choice, 0, 0, 1, 0, "", { "Seno", "Quadra", "Rampa" } },
    { 203, "tremStereo", "Tremolo Stereo", K::floating, 0, 1, 1, 0, "percent", {} },
    { 204, "echoOn", "Echo On", K::toggle, 0, 1, 1, 0, "", {} },
    { 205, "echoTime", "Echo Time", K::floating, 20, 2000, 0.354358, 350, "milliseconds", {} },
    { 206, "echoSync", "Echo Sync", K::toggle, 0, 1, 1, 0, "", {} },
    { 207, "echoDiv", "Echo Division", K::choice, 0, 0, 1, 8, "", divisions },
    { 208, "echoFb", "Echo Feedback", K::floating, 0, 1.05, 1, 0.45, "percent", {} },
    { 209, "echoMix", "Echo Mix", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 210, "echoSat", "Echo Saturation", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 211, "echoTone", "Echo Tone", K::floating, 0, 1, 1, 0.45, "percent", {} },
    { 212, "echoWow", "Echo Wow", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 213, "abOn", "Abyss On", K::toggle, 0, 1, 1, 0, "", {} },
    { 214, "abSize", "Abyss Size", K::floating, 0, 1, 1, 0.8, "percent", {} },
    { 215, "abDecay", "Abyss Decay", K::floating, 0, 1, 1, 0.7, "percent", {} },
    { 216, "abDamp", "Abyss Damping", K::floating, 0, 1, 1, 0.4, "percent", {} },
    { 217, "abShim", "Abyss Shimmer", K::floating, 0, 1, 1, 0, "percent", {} },
    { 218, "abMix", "Abyss Mix", K::floating, 0, 1, 1, 0.35, "percent", {} },
    { 219, "abMod", "Abyss Modulation", K::floating, 0, 1, 1, 0.4, "percent", {} },
    { 220, "abFreeze", "Abyss Freeze", K::toggle, 0, 1, 1, 0, "", {} },
    { 221, "gliOn", "Glitch On", K::toggle, 0, 1, 1, 0, "", {} },
    { 222, "gliDiv", "Glitch Grid", K::choice, 0, 0, 1, 4, "", divisions },
    { 223, "gliProb", "Glitch Probability", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 224, "gliLen", "Glitch Length", K::choice, 0, 0, 1, 4, "", divisions },
    { 225, "gliRev", "Glitch Reverse", K::floating, 0, 1, 1, 0.3, "percent", {} },
    { 226, "gliPitch", "Glitch Speed", K::floating, 0, 1, 1, 0.2, "percent", {} },
    { 227, "gliStut", "Glitch Stutter", K::floating, 0, 1, 1, 0.4, "percent", {} },
    { 228, "gliStop", "Glitch Tape Stop", K::floating, 0, 1, 1, 0, "percent", {} },
    { 229, "gliMix", "Glitch Mix", K::floating, 0, 1, 1, 1, "percent", {} },
    { 230, "outWidth", "Output Stereo", K::floating, 0, 2, 1, 1, "percent", {} },
    { 231, "outLimit", "Output Limit", K::floating, -18, 0, 1, -0.3, "decibels", {} },
    { 232, "poly", "Polyphony", K::integer, 8, 64, 1, 48, "", {} },
    { 233, "master", "Master", K::floating, -36, 12, 1, 0, "decibels", {} },
    { 234, "nrOn", "Anti Hiss", K::toggle, 0, 1, 1, 1, "", {} },
    { 235, "nrThr", "Anti Hiss Threshold", K::floating, -90, -40, 1, -66, "decibels", {} },
};

// Positions 38..46: "Interval " + label.
const std::vector<Row> intervalRows {
    { 38, "iUni", "Interval UNISONO", K::toggle, 0, 1, 1, 1, "", {} },
    { 39, "i3m", "Interval 3a min", K::toggle, 0, 1, 1, 0, "", {} },
    { 40, "i3M", "Interval 3a MAG", K::toggle, 0, 1, 1, 0, "", {} },
    { 41, "i4", "Interval 4a", K::toggle, 0, 1, 1, 0, "", {} },
    { 42, "i5", "Interval 5a", K::toggle, 0, 1, 1, 1, "", {} },
    { 43, "i8", "Interval 8va", K::toggle, 0, 1, 1, 1, "", {} },
    { 44, "i5d", "Interval 5a giu", K::toggle, 0, 1, 1, 0, "", {} },
    { 45, "i8d", "Interval 8va giu", K::toggle, 0, 1, 1, 0, "", {} },
    { 46, "i15", "Interval 2 ott", K::toggle, 0, 1, 1, 0, "", {} },
};

// Slot A's rows (positions 128..141); slot B repeats them 14 positions later.
const std::vector<Row> slotARows {
    { 128, "aOn", "Slot A On", K::toggle, 0, 1, 1, 1, "", {} },
    { 129, "aMode", "Slot A Engine", K::choice, 0, 0, 1, 0, "", slotEngines },
    { 130, "aStart", "Slot A Start", K::floating, 0, 1, 1, 0, "percent", {} },
    { 131, "aEnd", "Slot A End", K::floating, 0, 1, 1, 1, "percent", {} },
    { 132, "aFin", "Slot A Fade In", K::floating, 0, 2, 0.35, 0, "time", {} },
    { 133, "aFout", "Slot A Fade Out", K::floating, 0, 4, 0.35, 0, "time", {} },
    { 134, "aLoop", "Slot A Loop Mode", K::choice, 0, 0, 1, 0, "", loopModes },
    { 135, "aVari", "Slot A Varispeed", K::floating, -24, 24, 1, 0, "varispeed", {} },
    { 136, "aDir", "Slot A Direction", K::choice, 0, 0, 1, 0, "", { "Avanti", "Indietro", "Avanti e indietro" } },
    { 137, "aWow", "Slot A Wow Flutter", K::floating, 0, 1, 1, 0, "percent", {} },
    { 138, "aKey", "Slot A Keytrack", K::toggle, 0, 1, 1, 1, "", {} },
    { 139, "aSpread", "Slot A Spread", K::choice, 0, 0, 1, 1, "", { "Solo sotto", "Centrato", "Solo sopra" } },
    { 140, "aNorm", "Slot A Normalize", K::toggle, 0, 1, 1, 0, "", {} },
    { 141, "aSingle", "Slot A Single Sample", K::toggle, 0, 1, 1, 0, "", {} },
};

// Derives slot B's expected row from slot A's, taking the row by value so that the table itself
// stays as written. Kind, range, default, text rule and choices carry over; only position,
// identifier and name change. For example, 130 "aStart" "Slot A Start" becomes 144 "bStart" "Slot
// B Start".
Row asSlotB(Row r)
{
    // A set keeps each string in its own node, so later insertions never move it and the c_str()
    // pointers stay valid. In a growing vector, short strings would move together with their
    // characters and leave earlier rows dangling. Inserting a text that is already there returns
    // the existing one, so calling this again for the same row is harmless.
    static std::set<std::string> names; // keeps the rewritten texts alive for the row pointers
    // Swapping the first letter turns "aLoop" into "bLoop", but would turn "aKey" into "bKey",
    // which the synth filter's key track at position 10 already uses. That one identifier is
    // therefore spelled out.
    const std::string id = std::string(r.id) == "aKey" ? "bKeytrack" : "b" + std::string(r.id + 1);
    // Skips the seven characters of "Slot A ", so each name in slotARows has to begin with exactly
    // that prefix.
    const std::string name = "Slot B " + std::string(r.name + 7);
    // Slot A fills 128 to 141, so its copy fills 142 to 155 and ends right before position 156,
    // where mainRows resumes.
    r.position += 14;
    r.id = names.insert(id).first->c_str();
    r.name = names.insert(name).first->c_str();
    return r;
}

// Joins the 198 main rows, 9 interval rows and 14 rows for each slot into the 235 expected ones.
// The result is built anew on each call, but slot B's strings still belong to the static set in
// asSlotB.
std::vector<Row> allRows()
{
    std::vector<Row> rows = mainRows;
    rows.insert(rows.end(), intervalRows.begin(), intervalRows.end());
    rows.insert(rows.end(), slotARows.begin(), slotARows.end());
    for (const auto& r : slotARows)
        rows.push_back(asSlotB(r));
    // The tables are appended block by block, which leaves positions 38 to 46 behind 235. Sorting
    // lets the caller match row i with parameter i. A missing or repeated position survives the
    // sort and is caught by the caller's check against i + 1.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.position < b.position; });
    return rows;
}

// Translates the names used in the rows into the rules that valueText takes. Lookup goes through
// at(), so a misspelt name in a float row throws and fails the test instead of silently picking
// some rule.
const std::map<std::string, qzsg::TextRule> rules {
    { "percent", qzsg::TextRule::percent },           { "signedPercent", qzsg::TextRule::signedPercent },
    { "time", qzsg::TextRule::time },                 { "milliseconds", qzsg::TextRule::milliseconds },
    { "frequency", qzsg::TextRule::frequency },       { "decibels", qzsg::TextRule::decibels },
    { "semitones", qzsg::TextRule::semitones },       { "steps", qzsg::TextRule::steps },
    { "perSecond", qzsg::TextRule::perSecond },       { "waveShape", qzsg::TextRule::waveShape },
    { "morphBalance", qzsg::TextRule::morphBalance }, { "varispeed", qzsg::TextRule::varispeed },
};

// Checks a continuous parameter: its range, its default and the text it shows. A fatal assertion
// leaves only this function, so the caller still goes on to the next row.
void expectFloat(const Row& r, juce::RangedAudioParameter& p)
{
    auto* f = dynamic_cast<juce::AudioParameterFloat*>(&p);
    // Every later check reads through f, so a parameter of another kind has to stop here.
    ASSERT_NE(f, nullptr) << "not a float";
    const auto& range = f->getNormalisableRange();
    EXPECT_FLOAT_EQ(range.start, (float) r.start);
    EXPECT_FLOAT_EQ(range.end, (float) r.end);
    // An interval of zero means values are not snapped to steps.
    EXPECT_EQ(range.interval, 0.0f);
    EXPECT_FLOAT_EQ(range.skew, (float) r.skew);
    EXPECT_FALSE(range.symmetricSkew);
    // The default is held normalised and comes back through the skew, which costs some float
    // precision. The tolerance therefore grows with the value: 0.2 for a cutoff of 20000, 0.035
    // for 3500, and a floor of 1e-5 for defaults of magnitude 1 or less.
    EXPECT_NEAR(range.convertFrom0to1(p.getDefaultValue()), r.def, 1e-5 * std::max(1.0, std::abs(r.def)));
    EXPECT_TRUE(f->getLabel().isEmpty());

    // The text at several points of the range tells the rules apart (percent and signed
    // percent differ above zero, time and milliseconds everywhere).
    const auto rule = rules.at(r.text);
    // These are control positions, not plain values. For bLevel, running from -24 to 12, 0.5
    // stands for -6 and 0.13 for -19.32. The parameter's own text must equal the rule applied to
    // that plain value, so a wrong rule and a wrong conversion both show up here.
    for (float n : { 0.0f, 0.13f, 0.5f, 0.77f, 1.0f })
        EXPECT_EQ(p.getText(n, 0), qzsg::valueText(rule, range.convertFrom0to1(n))) << "at " << n;
}

// Checks bounds, default and current value; skew and text are not compared for integers.
void expectInt(const Row& r, juce::RangedAudioParameter& p)
{
    auto* i = dynamic_cast<juce::AudioParameterInt*>(&p);
    ASSERT_NE(i, nullptr) << "not an int";
    EXPECT_EQ(i->getRange().getStart(), (int) r.start);
    // The end is the highest value the parameter can take, not one past it: genReps runs from 1 to
    // 64 and 64 is allowed.
    EXPECT_EQ(i->getRange().getEnd(), (int) r.end);
    // The stored default and the current value are separate things. This line converts the
    // normalised default back to a plain number, and the next one confirms that a newly built tree
    // starts out at it.
    EXPECT_EQ((int) i->convertFrom0to1(p.getDefaultValue()), (int) r.def);
    EXPECT_EQ(i->get(), (int) r.def);
}

// Checks the type and the state only, so the tree must be newly built: get() returns the current
// value, which equals the default just as long as nothing has set it.
void expectToggle(const Row& r, juce::RangedAudioParameter& p)
{
    auto* b = dynamic_cast<juce::AudioParameterBool*>(&p);
    ASSERT_NE(b, nullptr) << "not a bool";
    // Rows hold the state as a double, so the comparison with 0.5 turns 0 into false and 1 into
    // true.
    EXPECT_EQ(b->get(), r.def > 0.5);
}

// Compares each entry's text and order as well as the selected index, because the index alone
// would still match after two entries had been swapped.
void expectChoice(const Row& r, juce::RangedAudioParameter& p)
{
    auto* c = dynamic_cast<juce::AudioParameterChoice*>(&p);
    ASSERT_NE(c, nullptr) << "not a choice";
    // The sizes have to agree before the loop, which runs over the row's entries and would not
    // notice extra ones in the parameter.
    ASSERT_EQ(c->choices.size(), (int) r.choices.size());
    for (size_t i = 0; i < r.choices.size(); ++i)
        EXPECT_EQ(c->choices[(int) i], juce::String::fromUTF8(r.choices[i])) << "entry " << i;
    // Reads the current selection, which on a new tree is the default.
    EXPECT_EQ(c->getIndex(), (int) r.def);
}
} // namespace

// Walks the processor's parameters and the expected rows side by side. Position is the only link
// between the two, so a parameter inserted in the middle makes every later row fail too; the first
// reported position is the one to look at.
TEST(ParameterLayout, EveryRowMatchesTheTables)
{
    qztest::ParamTree t;
    const auto& params = t.processor.getParameters();
    const auto rows = allRows();
    // Fatal, since the loop indexes both lists with the same i. The parameter count is 235 when
    // the tables are complete.
    ASSERT_EQ(params.size(), (int) rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const Row& r = rows[i];
        // Adds position and identifier to each failure inside the loop, including those raised in
        // the expect functions, whose own messages do not say which row they were checking.
        SCOPED_TRACE(testing::Message() << "position " << r.position << " " << r.id);
        // Tests the expected table rather than the layout. With position 40 left out, the row at
        // index 39 would hold 41 instead of 40, and the test stops before comparing the wrong
        // pairs.
        ASSERT_EQ(r.position, (int) i + 1) << "the expected table has a gap";
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[(int) i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), r.id);
        EXPECT_EQ(p->getVersionHint(), 1);
        // The argument is a maximum length. It is well above the longest name in the tables, so
        // the full name is compared rather than a shortened one.
        EXPECT_EQ(p->getName(100), r.name);
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
        // A fatal failure inside one of these functions returns here and the loop continues, so a
        // single run can report mismatches in several rows.
        switch (r.kind)
        {
            case K::floating: expectFloat(r, *p); break;
            case K::integer:  expectInt(r, *p); break;
            case K::toggle:   expectToggle(r, *p); break;
            case K::choice:   expectChoice(r, *p); break;
        }
    }
}

// Counts what the layout holds without consulting the rows, so an edit made to both the layout and
// the tables still has to be acknowledged here.
TEST(ParameterLayout, KindsAndIdentifiersAreAsRegistered)
{
    qztest::ParamTree t;
    std::set<juce::String> ids;
    std::map<std::string, int> kinds;
    for (auto* p : t.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        ASSERT_NE(ranged, nullptr);
        // insert() reports false in second when the identifier is already present, which names the
        // duplicate itself; the size check below would only show that the total is off.
        EXPECT_TRUE(ids.insert(ranged->getParameterID()).second) << "twice: " << ranged->getParameterID();
        // Each parameter is counted under one kind at most. One that is none of the four is not
        // counted, so the sums would then fall short of the total.
        if (dynamic_cast<juce::AudioParameterFloat*>(p)) ++kinds["float"];
        else if (dynamic_cast<juce::AudioParameterInt*>(p)) ++kinds["int"];
        else if (dynamic_cast<juce::AudioParameterBool*>(p)) ++kinds["bool"];
        else if (dynamic_cast<juce::AudioParameterChoice*>(p)) ++kinds["choice"];
    }
    // The four counts below add up to this total: 134 + 9 + 48 + 44 = 235. Adding a parameter
    // means changing this line and the count for its kind.
    EXPECT_EQ(ids.size(), 235u);
    EXPECT_EQ(kinds["float"], 134);
    EXPECT_EQ(kinds["int"], 9);
    EXPECT_EQ(kinds["bool"], 48);
    EXPECT_EQ(kinds["choice"], 44);
}

// The skew factors are given to six digits; each must put its named value at the middle
// of the control.
TEST(ParameterLayout, SkewedRangesCentreOnTheirMiddleValue)
{
    // A parameter and the plain value expected halfway along its control.
    struct Mid
    {
        const char* id;
        float middle;
    };
    // The entries from gSize to echoTime sit at 1.5 times the geometric mean of their range: for
    // echoTime, 1.5 * sqrt(20 * 2000) = 300. The last four have middles of their own. The matching
    // skew is ln(0.5) / ln((middle - start) / (end - start)); for echoTime that is ln(0.5) /
    // ln(280 / 1980), or about 0.354358, the figure in its row.
    const Mid mids[] = {
        { "gSize", 106.066f }, { "gDens", 16.4317f },   { "genGate", 1.89737f }, { "aA", 0.106066f },
        { "aD", 0.67082f },    { "aR", 0.519615f },     { "fA", 0.106066f },     { "fD", 0.67082f },
        { "fR", 0.519615f },   { "stSize", 116.189f },  { "pgTime", 0.15f },     { "tapeStopT", 0.948683f },
        { "echoTime", 300.0f }, { "bCut", 1500.0f },    { "cutoff", 1200.0f },   { "hpCut", 600.0f },
        { "gSpray", 0.2f },
    };
    qztest::ParamTree t;
    // The tolerance is relative, two parts in ten thousand, because the middles run from about 0.1
    // to 1500. It allows 0.06 around 300 and absorbs the rounding of the six-digit factors.
    for (const auto& m : mids)
        EXPECT_NEAR(t.param(m.id).convertFrom0to1(0.5f), m.middle, m.middle * 2e-4f) << m.id;
}

// The order here is that of positions 38 to 46, and each label with "Interval " in front is the
// name expected in intervalRows. Code that looks up a switch by index depends on both tables
// keeping this order.
TEST(ParameterLayout, IntervalTablesNameTheSwitches)
{
    const char* ids[] = { "iUni", "i3m", "i3M", "i4", "i5", "i8", "i5d", "i8d", "i15" };
    const char* labels[] = { "UNISONO", "3a min", "3a MAG", "4a", "5a", "8va", "5a giu", "8va giu", "2 ott" };
    for (int i = 0; i < 9; ++i)
    {
        // Both sides are C strings, so the characters have to be compared; a plain equality check
        // would compare addresses.
        EXPECT_STREQ(qzsg::intervalIds(i), ids[i]);
        EXPECT_STREQ(qzsg::intervalLabel(i), labels[i]);
    }
}

// "bKey" is the synth filter's key track, in saved states and presets alike; slot B's
// switch must neither share its identifier nor follow it.
TEST(ParameterLayout, SlotBKeytrackIsApartFromTheSynthFilterKeyTrack)
{
    qztest::ParamTree t;
    // The two parameters differ in kind as well as in identifier: the filter's amount is a float,
    // slot B's switch a bool. A missing identifier makes param() throw, which fails the test.
    EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(&t.param("bKey")), nullptr);
    auto* keytrack = dynamic_cast<juce::AudioParameterBool*>(&t.param(qzsg::slotBKeytrackId));
    ASSERT_NE(keytrack, nullptr);
    // Index 151 is position 152, which is slot A's key track at 138 moved on by 14.
    EXPECT_EQ(t.processor.getParameters()[151], keytrack);

    // Builds a saved state by hand in the form the value tree state uses: one PARAM child per
    // parameter, with its id and plain value. Only bKey is listed, so the switch has no entry of
    // its own and is expected to be on, its default.
    juce::ValueTree state("QZSorvel");
    state.appendChild(juce::ValueTree("PARAM", { { "id", "bKey" }, { "value", 0.9 } }), nullptr);
    t.tree.replaceState(state);
    EXPECT_FLOAT_EQ(t.tree.getRawParameterValue("bKey")->load(), 0.9f);
    EXPECT_TRUE(keytrack->get());

    // The opposite direction: turning the switch off must leave the filter's amount at the 0.9
    // restored above.
    t.set(qzsg::slotBKeytrackId, 0.0f);
    EXPECT_FLOAT_EQ(t.tree.getRawParameterValue("bKey")->load(), 0.9f);
}
