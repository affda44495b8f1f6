// Page ARPEGGIO E CELLE: the arpeggiator, the glide and the cell automaton with its grid.
#include "sorvel_editor/SorvelEditor.h"

using namespace qzui;

namespace
{
// Decodes the bytes as UTF-8; a juce::String built straight from a char pointer expects plain
// ASCII.
juce::String u(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

// Lays the page out at fixed coordinates. The GLIDE frame lies inside the lower part of the
// ARPEGGIATORE frame, so moving or shrinking one affects the other. Controls name their parameters
// by id strings, which the compiler cannot check.
void QZSorvelEditor::buildArpCells()
{
    section("ARPEGGIATORE", "le note tenute suonano una dopo l'altra, a tempo", { 16, 156, 560, 586 }, col::ocra);
    section("GLIDE", "portamento fra le note", { 28, 480, 536, 120 }, col::ocra);
    section("CELLE", "una griglia viva: a ogni giro le cellule nascono e muoiono, e le accese suonano",
            { 588, 156, 836, 586 }, col::muschio);

    sectionColour = col::ocra;
    toggle("arpOn", { 30, 192, 90, 28 }, "ACCESO", "SPENTO");
    // Both states carry the same word, so the text does not tell whether the latch is on.
    toggle("arpLatch", { 130, 192, 120, 28 }, "LATCH", "LATCH");
    toggle("arpSeed", { 260, 192, 200, 28 }, "ANCHE GENERATORE", "SOLO ARPEGGIO");
    label("ORDINE", { 30, 236, 200, 14 }, false);
    seg("arpMode", { "SU", "GIU", "SU E GIU", "A CASO", "COME SUONATE", "ACCORDO" }, { 30, 254, 530, 30 });
    knob("arpDiv", "PASSO", 30, 304, 52);
    knob("arpOct", "OTTAVE", 114, 304, 52);
    knob("arpGate", "DURATA", 198, 304, 52);
    knob("arpSwing", "SWING", 282, 304, 52);
    label("LATCH: le note restano anche quando alzi le dita; un nuovo accordo sostituisce il vecchio.", { 32, 410, 520, 14 },
          true);
    label("ANCHE GENERATORE: ogni nota dell'arpeggio semina anche le eco del generatore.", { 32, 428, 520, 14 }, true);
    label("Il pedale di sustain tiene le note dell'arpeggio come il LATCH.", { 32, 446, 520, 14 }, true);
    toggle("pgOn", { 40, 520, 90, 28 }, "ACCESO", "SPENTO");
    knob("pgTime", "TEMPO", 144, 510, 44);
    toggle("pgHold", { 232, 520, 150, 28 }, "SOLO LEGATO", "SEMPRE");

    sectionColour = col::muschio;
    toggle("cellOn", { 602, 190, 90, 28 }, "ACCESO", "SPENTO");
    toggle("cellFree", { 700, 190, 200, 28 }, "SUONA DA SOLE (DO4)", "SOLO CON I TASTI");
    auto* clearPill = own(new qzui::Pill("PULISCI", col::muschio));
    clearPill->setBounds(1222, 190, 90, 28);
    // The pills act on the instrument through static functions, not on the grid component, so they
    // can be set up before cellGrid exists.
    clearPill->onClick = [this] { qzui::CellGrid::clear(instrument); };
    auto* randomPill = own(new qzui::Pill("A CASO", col::muschio));
    randomPill->setBounds(1320, 190, 90, 28);
    randomPill->onClick = [this] { qzui::CellGrid::randomise(instrument); };

    cellGrid = std::make_unique<qzui::CellGrid>(instrument);
    cellGrid->accent = col::muschio;
    cellGrid->setBounds(602, 228, 808, 330);
    // The page shows the grid but does not own it; the unique_ptr member does. The bounds above
    // are relative to this page.
    pages[4].addAndMakeVisible(*cellGrid);

    const struct { const char* id; const char* label; } cellKnobs[7] {
        { "cellDiv", "PASSO" }, { "cellLen", "LUNGHEZZA" }, { "cellRule", "REGOLA" }, { "cellEvery", "EVOLVE OGNI" },
        { "cellGate", "DURATA" }, { "cellVel", "DINAMICA" }, { "cellOct", "ESTENSIONE" }
    };
    // Knobs stand 84 apart, the last at 602 + 504 = 1106. An eighth would start at 1190 and run
    // into the help texts at 1196.
    for (int i = 0; i < 7; ++i)
        knob(cellKnobs[i].id, cellKnobs[i].label, 602 + 84 * i, 570, 44);
    label(u("Righe = gradi della SCALA (pagina GENERATORE) dalla nota piu' grave tenuta; colonne = passi."),
          { 1196, 576, 220, 14 }, true);
    label("Clic o trascina per accendere.", { 1196, 594, 220, 14 }, true);
    label("VITA, SCIAME, SEMI: regole diverse;", { 1196, 612, 220, 14 }, true);
    label("FERMA: la griglia non cambia.", { 1196, 630, 220, 14 }, true);
}
