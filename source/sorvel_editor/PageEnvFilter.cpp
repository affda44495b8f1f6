// Page INVILUPPO E FILTRO: the envelope graph with the envelope knobs, and the filter graph over
// the output's spectrum with the filter's switches and knobs.
#include "sorvel_editor/SorvelEditor.h"

using namespace qzui;

// Each graph and the knobs under it use the same parameter identifiers, so dragging a point and
// turning a knob edit one value. The graphs get parameter pointers directly, while the knobs are
// given the identifiers.
void QZSorvelEditor::buildEnvFilter()
{
    auto& tree = instrument.apvts;
    section("INVILUPPO", "trascina A, D, S, R", { 16, 156, 698, 586 }, col::blu);
    section("FILTRO", "passa-alto e filtro principale sopra lo spettro dell'uscita", { 726, 156, 698, 586 }, col::turchese);

    // Both sections are declared first, so the colour is set again before each half's controls.
    sectionColour = col::blu;
    envGraph = std::make_unique<qzui::EnvGraph>(instrument);
    envGraph->accent = col::blu;
    // getParameter returns null for an identifier the tree doesn't know, so these strings must
    // match the parameter layout exactly, upper and lower case included.
    envGraph->pA = tree.getParameter("aA");
    envGraph->pD = tree.getParameter("aD");
    envGraph->pS = tree.getParameter("aS");
    envGraph->pR = tree.getParameter("aR");
    envGraph->setBounds(28, 184, 674, 340);
    pages[2].addAndMakeVisible(*envGraph);
    knob("aA", "ATTACCO", 32, 540, 44);
    knob("aD", "DECADIM.", 112, 540, 44);
    knob("aS", "SOSTEGNO", 192, 540, 44);
    knob("aR", "RILASCIO", 272, 540, 44);
    knob("velAmp", "VEL > VOL", 352, 540, 44);
    text("INVILUPPO DEL FILTRO", { 32, 628, 300, 16 }, false);
    knob("fA", "F ATTACCO", 32, 650, 44);
    knob("fD", "F DECADIM.", 112, 650, 44);
    knob("fS", "F SOSTEGNO", 192, 650, 44);
    knob("fR", "F RILASCIO", 272, 650, 44);
    knob("fEnv", juce::String::fromUTF8("QUANTITA'"), 352, 650, 44);

    sectionColour = col::turchese;
    filterGraph = std::make_unique<qzui::FilterGraph>(instrument);
    filterGraph->accent = col::turchese;
    filterGraph->pCutoff = tree.getParameter("cutoff");
    filterGraph->pReso = tree.getParameter("reso");
    filterGraph->pHpCut = tree.getParameter("hpCut");
    filterGraph->pHpReso = tree.getParameter("hpReso");
    filterGraph->pType = tree.getParameter("fType");
    filterGraph->pSlope = tree.getParameter("fSlope");
    // The on switch is handed to the graph too, beside the curve's own parameters.
    filterGraph->pOn = tree.getParameter("fOn");
    filterGraph->setBounds(738, 184, 674, 340);
    pages[2].addAndMakeVisible(*filterGraph);
    // The four controls of this row are 10 pixels apart: 742 + 90 ends at 832, and the next starts
    // at 842. Widening one means moving those to its right.
    toggle("fOn", { 742, 540, 90, 28 }, "ACCESO", "SPENTO");
    seg("fType", { "PASSA-BASSO", "PASSA-BANDA", "PASSA-ALTO" }, { 842, 540, 330, 28 });
    seg("fSlope", { "12 dB", "24 dB" }, { 1182, 540, 110, 28 });
    seg("fModel", { "PULITO", "SCALA" }, { 1302, 540, 110, 28 });
    knob("cutoff", "TAGLIO", 742, 590, 52);
    knob("reso", "RISONANZA", 822, 590, 44);
    knob("fKey", "TASTIERA", 902, 590, 44);
    knob("fVel", "VEL > FILTRO", 982, 590, 44);
    knob("hpCut", "PASSA-ALTO", 1082, 590, 52);
    knob("hpReso", "RISON. PA", 1162, 590, 44);
    knob("l1Cut", "LFO 1 > TAGLIO", 1252, 590, 44);
}
