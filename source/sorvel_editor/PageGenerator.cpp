// Page GENERATORE: the generator's echoes, the intervals of its leaps, sequences and random
// notes, the reverse notes, and the generator screen.
#include "sorvel_editor/SorvelEditor.h"

using namespace qzui;

namespace
{
// The unnamed namespace gives each page file its own u, so the equal definitions don't clash when
// the program is linked.
juce::String u(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

// Declares the four sections first and then fills them one by one. The controls therefore depend
// on sectionColour being set again at the start of each block; a control moved to another block
// takes that block's colour.
void QZSorvelEditor::buildGenerator()
{
    section("GENERATORE", "ogni nota suonata fa partire note a tempo con il progetto", { 16, 156, 914, 250 }, col::muschio);
    section("SEQUENZE E NOTE CASUALI", u("una frase musicale in una scala, che puo' mutare ed evolversi"),
            { 16, 418, 914, 324 }, col::ocra);
    section("SCHERMO", "a tempo con il progetto", { 942, 156, 482, 300 }, col::blu);
    section("REVERSE", "il colpo arriva esattamente sul battito", { 942, 468, 482, 274 }, col::arancio);

    sectionColour = col::muschio;
    toggle("genOn", { 30, 200, 70, 26 }, "ACCESO", "SPENTO");
    // The loop below has its count written out as 10, so a new row needs both numbers changed, and
    // room as well: the last knob is already at 108 + 80 * 9 = 828 in a section that ends at 930.
    const struct { const char* id; const char* label; } echoKnobs[10] {
        { "genDiv", "OGNI" }, { "genProb", "PROBABILITA" }, { "genReps", "RIPETIZIONI" }, { "genDecay", "CALO" },
        { "genGate", "DURATA" }, { "genSwing", "SWING" }, { "genPan", "SPAZIO" }, { "genGrain", "GRANULARI" },
        { "genFx", "EFFETTI" }, { "genRange", "RAGGIO OTT." }
    };
    for (int i = 0; i < 10; ++i)
        knob(echoKnobs[i].id, echoKnobs[i].label, 108 + 80 * i, 186, 44);
    label("SALTI  (modo Salti casuali)", { 28, 272, 400, 14 }, false);
    const struct { const char* id; const char* label; } intervals[9] {
        { "iUni", "UNISONO" }, { "i3m", "3a min" }, { "i3M", "3a MAG" }, { "i4", "4a" }, { "i5", "5a" },
        { "i8", "8va" }, { "i5d", "5a giu" }, { "i8d", "8va giu" }, { "i15", "2 ott" }
    };
    // Both states get the same caption, since an interval's name doesn't depend on whether it is
    // allowed. A step of 98 leaves 6 pixels between switches 92 wide, and the ninth ends at 812 +
    // 92 = 904.
    for (int i = 0; i < 9; ++i)
        toggle(intervals[i].id, { 28 + 98 * i, 290, 92, 28 }, intervals[i].label, intervals[i].label);
    // Here the two captions name two behaviours, not on and off, so the off state is a choice of
    // its own: the leap starts from the played key.
    toggle("genWalk", { 28, 352, 190, 28 }, u("SALTA DALL'ULTIMA"), "SALTA DAL TASTO");
    toggle("genHeld", { 228, 352, 160, 28 }, u("FINCHE' TIENI"), "N. RIPETIZIONI");
    toggle("dry", { 398, 352, 150, 28 }, "NOTA SUONATA", "SOLO GENERATE");

    sectionColour = col::ocra;
    label("MODO", { 28, 452, 200, 14 }, false);
    seg("genMode", { "SALTI CASUALI", "SEQUENZA" }, { 28, 468, 222, 28 });
    combo("seqPat", { 266, 468, 210, 28 }, "SEQUENZA");
    combo("scale", { 490, 468, 190, 28 }, "SCALA");
    combo("key", { 694, 468, 120, 28 }, u("TONALITA'"));
    toggle("seqEvolve", { 828, 468, 88, 28 }, "SI EVOLVE", "FISSA");
    const struct { const char* id; const char* label; } phraseKnobs[9] {
        { "seqMut", "MUTAZIONE" }, { "noteRnd", "NOTE CASO" }, { "octRnd", "OTTAVA CASO" }, { "restRnd", "SILENZI" },
        { "ratchet", "RIPETI" }, { "gateRnd", "DURATA CASO" }, { "genVelRnd", "DINAMICA CASO" }, { "genHuman", "UMANO" },
        { "accent", "ACCENTO" }
    };
    // Nine knobs take the positions 28 to 668, and the phrase switch after the loop starts at 756,
    // where a tenth would overlap it.
    for (int i = 0; i < 9; ++i)
        knob(phraseKnobs[i].id, phraseKnobs[i].label, 28 + 80 * i, 522, 44);
    toggle("seqChord", { 756, 536, 160, 28 }, "ACCORDO = 1 FRASE", "OGNI NOTA UNA FRASE");
    const char* const notes[4] {
        "SEQUENZA: la frase parte dalla nota suonata e si muove per gradi della SCALA (TONALITA' Dalla nota = la scala "
        "parte dalla nota suonata).",
        "MUTAZIONE cambia a caso un passo (vicino, terza, ottava, pausa, ripetizione); con SI EVOLVE il cambiamento resta "
        "e la frase si trasforma a ogni giro.",
        "NOTE CASO, OTTAVA CASO, SILENZI, RIPETI, DURATA e DINAMICA valgono in tutti e due i modi. In Salti casuali la nota "
        "si aggancia alla SCALA.",
        "ACCENTO: il primo passo della frase e' piu' forte. ACCORDO = 1 FRASE: un accordo fa partire una sola frase, dalla "
        "nota piu' grave."
    };
    // Rows are 18 pixels apart for labels 14 high, so the four notes run from 632 to 700, inside
    // the section that ends at 742.
    for (int i = 0; i < 4; ++i)
        label(u(notes[i]), { 28, 632 + 18 * i, 880, 14 }, true);

    // The screen is already a member object, so unlike the graphs and lists of other pages it is
    // only placed and added here, not created.
    generatorView.setBounds(954, 184, 458, 262);
    pages[3].addAndMakeVisible(generatorView);

    sectionColour = col::arancio;
    knob("genRev", "QUANTI", 954, 498, 44);
    knob("genRevDiv", "LUNGHEZZA", 1034, 498, 44);
    knob("revLvl", "LIVELLO", 1114, 498, 44);
    knob("revOct", "OTTAVA", 1194, 498, 44);
    knob("revCurve", "RISUCCHIO", 1274, 498, 44);
    // The second row stops after three knobs to leave the space from 1198 on for the explanations.
    knob("revTone", "TONO SCURO", 954, 594, 44);
    knob("revDry", "DALLA NOTA", 1034, 594, 44);
    knob("revLand", "ATTERRA SU", 1114, 594, 44);
    label("QUANTI: parte delle note generate al contrario.", { 1198, 598, 220, 14 }, true);
    label("DALLA NOTA: ogni nota suonata", { 1198, 616, 220, 14 }, true);
    label("risucchia anche un reverse che", { 1198, 632, 220, 14 }, true);
    label("atterra sul prossimo ATTERRA SU.", { 1198, 648, 220, 14 }, true);
}
