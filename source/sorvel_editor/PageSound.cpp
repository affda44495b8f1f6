// Page SUONO: sources and morph, the granular cloud, warm piano and lo-fi, envelopes and main
// filter, the synth sources' filter and the output, on one screen.
#include "sorvel_editor/SorvelEditor.h"

using namespace qzui;

namespace
{
// Used here for the one long label that goes through it; the other captions are passed as plain
// literals.
juce::String u(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

// Gathers controls that mostly have a second home on another page. Equal identifiers mean the same
// parameter, so nothing is copied between pages. No group is opened here: the method counts on
// openGroup being null, as buildSampler and buildFx leave it, so that everything stays visible
// together.
void QZSorvelEditor::buildSound()
{
    section("SORGENTI E MORPH", "slot A  >  slot B", { 16, 156, 454, 288 }, col::rosso);
    // The same parameter is called VOLUME in slot A of the sampler page, and LIVELLO B below is
    // likewise that page's bLevel.
    knob("pianoLvl", "LIVELLO A", 28, 186, 44);
    knob("variation", "VARIAZIONE", 108, 186, 44);
    toggle("tuned", { 192, 200, 74, 26 }, "ACCORDATO", "ORIGINALE");
    combo("srcB", { 278, 202, 180, 28 }, "SORGENTE B");
    knob("bLevel", "LIVELLO B", 28, 270, 44);
    knob("octB", "OTTAVA B", 108, 270, 44);
    knob("wave", "FORMA MOOG", 188, 270, 44);
    knob("waveRnd", "FORMA CASO", 268, 270, 44);
    // The larger last argument sets off the main control of a section; DOSE, FELTRO and TAGLIO get
    // 52 as well.
    knob("morph", "MORPH", 358, 270, 52);
    knob("morphRnd", "MORPH CASO", 28, 354, 44);
    knob("morphDiv", "META OGNI", 108, 354, 44);
    knob("morphGlide", "SCIVOLA", 188, 354, 44);
    knob("genJump", "SALTO ECO", 268, 354, 44);

    section("GRANULARE", "nuvola di grani (modo GRANI, e dose nel CLASSICO)", { 482, 156, 454, 288 }, col::prugna);
    knob("grain", "DOSE", 494, 186, 52);
    // The size, density, spray and pitch knobs appear again in the sampler's GRANI panel, so
    // turning one here changes that panel's value too.
    knob("gSize", "GRANDEZZA", 574, 186, 44);
    knob("gDens", "DENSITA", 654, 186, 44);
    knob("gDiv", "A TEMPO", 734, 186, 44);
    toggle("gSync", { 818, 200, 70, 26 }, "A TEMPO", "LIBERA");
    knob("gSpray", "SPARGI", 494, 270, 44);
    knob("gSpeed", "VELOCITA", 574, 270, 44);
    knob("gPitch", "INTONAZ. CASO", 654, 270, 44);
    knob("gRev", "AL CONTRARIO", 734, 270, 44);
    knob("gSpread", "STEREO", 814, 270, 44);
    // This is the LFO 2 section's knob labelled > GRANI on the effects page, repeated beside the
    // cloud it moves.
    knob("l2Grain", "LFO2 > POSIZ.", 494, 354, 44);
    toggle("gQuant", { 578, 368, 76, 26 }, "8ve E 5e", "LIBERO");

    section("PIANOFORTE CALDO E LO-FI", "feltro, nastro, polvere", { 948, 156, 476, 288 }, col::ocra);
    knob("felt", "FELTRO", 960, 186, 52);
    toggle("lofiOn", { 1044, 200, 70, 26 }, "LO-FI", "LO-FI");
    knob("warm", "CALORE", 1120, 186, 44);
    knob("tape", "NASTRO", 1200, 186, 44);
    knob("wow", "WOW", 1280, 186, 44);
    knob("flutter", "FLUTTER", 960, 270, 44);
    knob("hiss", "FRUSCIO", 1040, 270, 44);
    knob("degrade", "DEGRADO", 1120, 270, 44);
    knob("width", "LARGHEZZA", 1200, 270, 44);

    // These knobs reach the same parameters as the two graphs of the envelope and filter page. The
    // filter type is a knob here and a three-way selector there, so a new type has to suit both.
    section("AMPIEZZA E FILTRO", "disegnati nella pagina INVILUPPO E FILTRO", { 16, 456, 940, 286 }, col::blu);
    knob("aA", "ATTACCO", 28, 490, 44);
    knob("aD", "DECADIM.", 108, 490, 44);
    knob("aS", "SOSTEGNO", 188, 490, 44);
    knob("aR", "RILASCIO", 268, 490, 44);
    knob("velAmp", "VEL > VOL", 348, 490, 44);
    knob("fA", "F ATTACCO", 458, 490, 44);
    knob("fD", "F DECADIM.", 538, 490, 44);
    knob("fS", "F SOSTEGNO", 618, 490, 44);
    knob("fR", "F RILASCIO", 698, 490, 44);
    knob("fType", "TIPO", 28, 602, 44);
    knob("cutoff", "TAGLIO", 108, 602, 52);
    knob("reso", "RISONANZA", 188, 602, 44);
    knob("fEnv", "INVILUPPO", 268, 602, 44);
    knob("fKey", "TASTIERA", 348, 602, 44);
    knob("fVel", "VEL > FILTRO", 458, 602, 44);
    knob("hpCut", "PASSA-ALTO", 538, 602, 44);

    section("FILTRO SYNTH", "solo E7 e Moog", { 968, 456, 456, 166 }, col::arancio);
    knob("bCut", "TAGLIO", 978, 486, 52);
    knob("bReso", "RISONANZA", 1052, 486, 44);
    // bKey belongs to this synth filter. Slot B's key tracking is bKeytrack, the exception made in
    // slotId on the sampler page; giving both one name would tie two unrelated controls together.
    knob("bKey", "TASTIERA", 1126, 486, 44);
    knob("bEnv", "INVILUPPO", 1200, 486, 44);
    knob("bVel", "VEL > FILTRO", 1274, 486, 44);
    // Its caption, dB/OTTAVA, is added near the end of the method, 18 pixels higher, so the two
    // have to be moved together.
    seg("bSlope", { "12", "24" }, { 1350, 508, 66, 28 });

    section("USCITA", "", { 968, 634, 456, 108 }, col::turchese);
    // Labelled VOLUME on the effects page, where the same output parameters are shown.
    knob("master", "MASTER", 978, 662, 44);
    knob("eqBass", "BASSI", 1054, 662, 44);
    knob("eqTreble", "ALTI", 1130, 662, 44);
    knob("poly", "POLIFONIA", 1206, 662, 44);

    // These last labels are placed by absolute position inside sections declared earlier. Moving a
    // section doesn't move them: the first three sit under the warm piano's knobs, the long one in
    // the synth filter and the rest in the output.
    label("Solo pianoforte: SORGENTE B = Nessuna.", { 964, 366, 440, 14 }, true);
    label("FELTRO ammorbidisce il martelletto e scurisce le note piano;", { 964, 382, 440, 14 }, true);
    label("LO-FI passa tutto il mix su nastro (riverbero compreso).", { 964, 398, 440, 14 }, true);
    label("dB/OTTAVA", { 1350, 490, 70, 14 }, false);
    label(u("Chiude solo il synth: il pianoforte resta com'e'. INVILUPPO usa F ATTACCO/DECADIM."), { 982, 590, 440, 14 }, true);
    label("CC1 = MORPH", { 1290, 670, 130, 14 }, true);
    label("tasto destro:", { 1290, 688, 130, 14 }, true);
    label("MIDI Learn", { 1290, 706, 130, 14 }, true);
}
