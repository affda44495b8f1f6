// Page 0, "MIX ED EQ": one strip per lane, the equaliser selector, the graph, one header row and one panel of
// eight band strips per equaliser.
#include "host_editor/QZDornaEditor.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/Utf8.h"
#include "widgets/Palette.h"

#include <cmath>

namespace
{
// Index 0 is lane A, 1 is lane B and any other value counts as the master; eqPrefix splits the
// same way, so colour and parameter ids agree.
juce::Colour eqColour(int e) { return e == 0 ? qzui::col::rosso : e == 1 ? qzui::col::blu : qzui::col::corteccia; }
juce::String eqPrefix(int e) { return e == 0 ? "a" : e == 1 ? "b" : "m"; }
} // namespace

// The two lane cards are pushed first and in lane order, so cards[0] and cards[1] belong to lanes
// A and B. Their titles start with the text for an empty lane.
void QZDornaEditor::buildMix()
{
    auto& page = pages[0];
    page.cards.push_back({ qzd::utf8("A  ·  NESSUNO STRUMENTO"), {}, { 16, 8, 700, 262 }, qzui::col::rosso });
    page.cards.push_back({ qzd::utf8("B  ·  NESSUNO STRUMENTO"), {}, { 724, 8, 700, 262 }, qzui::col::blu });
    page.cards.push_back({ "EQ", {}, { 16, 280, 1408, 612 }, qzui::col::turchese });
    buildLaneStrip(0);
    buildLaneStrip(1);
    buildEqSection();
}

// One click handler both starts and stops. While the capture thread runs, a click only asks it to
// exit and returns without waiting, so the thread may still be running for a while afterwards;
// otherwise the click asks the processor to capture this lane.
void QZDornaEditor::captureClicked(int lane)
{
    auto& capturer = processor.capturers[(size_t) lane];
    if (capturer.isThreadRunning())
        capturer.signalThreadShouldExit();
    else
        processor.capture(lane);
}

// Both strips share one layout shifted by x0, the left edge of the lane's card, so the offsets
// below are relative to that card horizontally but absolute vertically. lane must be 0 or 1, since
// it indexes the member arrays.
void QZDornaEditor::buildLaneStrip(int lane)
{
    auto& page = pages[0];
    const int x0 = lane == 0 ? 16 : 724;
    const juce::String p = lane == 0 ? "a" : "b";
    const auto colour = lane == 0 ? qzui::col::rosso : qzui::col::blu;

    toggle(page, p + "On", { x0 + 14, 48, 92, 26 }, "ACCESO", "SPENTO", colour);
    toggle(page, p + "Mute", { x0 + 112, 48, 62, 26 }, "MUTE", "MUTE", colour);
    toggle(page, p + "Solo", { x0 + 180, 48, 62, 26 }, "SOLO", "SOLO", colour);
    toggle(page, p + "Phase", { x0 + 248, 48, 80, 26 }, "FASE Ø", "FASE", colour);
    toggle(page, p + "Live", { x0 + 342, 48, 136, 26 }, "DAL VIVO", "CATTURATO", colour);

    captureButtons[(size_t) lane] = std::make_unique<qzd::Pill>("CATTURA", colour);
    captureButtons[(size_t) lane]->setBounds(x0 + 486, 48, 160, 26);
    captureButtons[(size_t) lane]->onClick = [this, lane] { captureClicked(lane); };
    page.addAndMakeVisible(*captureButtons[(size_t) lane]);

    auto& meter = laneMeters[(size_t) lane];
    // A meter is built amber, so the lane's colour has to be set here.
    meter.colour = colour;
    page.addAndMakeVisible(meter);
    meter.setBounds(x0 + 656, 48, 30, 126);

    // Each pair is a parameter suffix and its caption; lane A's first knob is therefore bound to
    // "aGain".
    const std::pair<const char*, const char*> knobs[] = { { "Gain", "VOLUME" }, { "Pan", "PAN" },      { "Oct", "OTTAVA" },
                                                          { "Semi", "SEMITONI" }, { "Lo", "NOTA BASSA" }, { "Hi", "NOTA ALTA" } };
    // The knobs sit 104 px apart, from x0 + 10 to x0 + 530, which keeps them left of the meter at
    // x0 + 656. The count 6 must match the table above.
    for (int i = 0; i < 6; ++i)
        knob(page, p + knobs[i].first, knobs[i].second, x0 + 10 + 104 * i, 82, 44, colour);

    auto& status = laneStatus[(size_t) lane];
    status.setFont(qzui::font(11.0f, false));
    status.setColour(juce::Label::textColourId, qzui::col::dim);
    status.setBounds(x0 + 14, 158, 630, 20);
    page.addAndMakeVisible(status);

    keyZones[(size_t) lane] = std::make_unique<qzd::KeyZones>(processor, lane);
    keyZones[(size_t) lane]->setBounds(x0 + 14, 184, 672, 76);
    page.addAndMakeVisible(*keyZones[(size_t) lane]);

    chooseButtons[(size_t) lane] = std::make_unique<qzd::Pill>("SCEGLI", colour);
    chooseButtons[(size_t) lane]->setBounds(x0 + 426, 14, 124, 24);
    // Pages 2 and 3 are the ones buildInstrument fills for slots 0 and 1.
    chooseButtons[(size_t) lane]->onClick = [this, lane] { showPage(lane == 0 ? 2 : 3); };
    page.addAndMakeVisible(*chooseButtons[(size_t) lane]);

    interfaceButtons[(size_t) lane] = std::make_unique<qzd::Pill>("INTERFACCIA", colour);
    interfaceButtons[(size_t) lane]->setBounds(x0 + 560, 14, 126, 24);
    interfaceButtons[(size_t) lane]->onClick = [this, lane] { processor.slots[(size_t) lane].showEditor(); };
    page.addAndMakeVisible(*interfaceButtons[(size_t) lane]);
}

// The selector buttons and the graph exist once, while each equaliser gets its own header row and
// band panel at the same place. Those start hidden, and selectEq has to run before one set shows.
void QZDornaEditor::buildEqSection()
{
    auto& page = pages[0];
    const char* names[] = { "EQ A (DAL VIVO)", "EQ B (DAL VIVO)", "EQ MASTER" };
    for (int e = 0; e < 3; ++e)
    {
        eqButtons[(size_t) e] = std::make_unique<qzd::Pill>(names[e], eqColour(e));
        // The buttons lie 154 px apart, so the third ends at x 516. The analyse button follows
        // from 528 to 612, and the header row begins at 620; a wider button would run into its
        // neighbour.
        eqButtons[(size_t) e]->setBounds(60 + 154 * e, 286, 148, 28);
        eqButtons[(size_t) e]->onClick = [this, e] { selectEq(e); };
        page.addAndMakeVisible(*eqButtons[(size_t) e]);
    }
    analyseButton = std::make_unique<qzd::Pill>("ANALIZZA", qzui::col::turchese);
    analyseButton->setBounds(528, 286, 84, 28);
    analyseButton->onClick = [this] { analyseClicked(); };
    page.addAndMakeVisible(*analyseButton);

    eqGraph = std::make_unique<qzd::EQGraph>(processor);
    eqGraph->setBounds(30, 324, 1380, 308);
    page.addAndMakeVisible(*eqGraph);

    for (int e = 0; e < 3; ++e)
    {
        buildEqHeader(e);
        buildBandPanel(e);
    }
}

// The row is built completely and then handed to eqHeaders, which owns it. The page keeps a plain
// child pointer, and moving the unique_ptr leaves the component at the same address, so that
// pointer stays valid.
void QZDornaEditor::buildEqHeader(int e)
{
    auto row = std::make_unique<juce::Component>();
    // The row itself lets clicks through while its children still receive them, so the gaps
    // between controls do not block what lies beneath.
    row->setInterceptsMouseClicks(false, true);
    // addChildComponent leaves the row hidden, unlike addAndMakeVisible; otherwise three header
    // rows would show on top of one another.
    pages[0].addChildComponent(*row);
    row->setBounds(620, 284, 790, 34);
    const auto p = eqPrefix(e) + "eq";
    const auto colour = eqColour(e);
    toggle(*row, p + "On", { 0, 3, 110, 26 }, "EQ ACCESO", "EQ SPENTO", colour);
    seg(*row, p + "Shape", { "AIRWINDOWS", "PRECISA" }, { 122, 3, 220, 26 }, colour);
    const struct
    {
        const char* suffix;
        const char* label;
        juce::Rectangle<int> area;
        int seed;
    } knobs[] = { { "Out", "USCITA", { 360, 1, 150, 32 }, 11 },
                  { "Att", "ATTACCO DIN.", { 512, 1, 134, 32 }, 21 },
                  { "Rel", "RILASCIO DIN.", { 650, 1, 138, 32 }, 31 } };
    for (const auto& k : knobs)
    {
        auto* knob = new qzui::Knob(processor.apvts, p + k.suffix, k.label, qzui::Knob::Style::compact, 28);
        owned.add(knob);
        // Adding e gives each knob its own seed: the three "Out" knobs get 11, 12 and 13, and the
        // master's "Rel" gets 33.
        knob->setAccent(colour, e + k.seed);
        row->addAndMakeVisible(knob);
        knob->setBounds(k.area);
    }
    eqHeaders[(size_t) e] = std::move(row);
}

// Lays out eight strips 173 px apart, the last starting at x 1211 of the panel's 1380. Pointers to
// the controls whose state depends on the band's type or dynamics are kept in the band arrays for
// applyBandEnabling; the panel and the owner arrays keep the controls themselves.
void QZDornaEditor::buildBandPanel(int e)
{
    auto panel = std::make_unique<juce::Component>();
    panel->setInterceptsMouseClicks(false, true);
    pages[0].addChildComponent(*panel);
    panel->setBounds(30, 640, 1380, 246);
    for (int b = 0; b < 8; ++b)
    {
        const int bx = 173 * b;
        const auto colour = qzd::EQGraph::bandColour(b);
        // Builds the full parameter id for this equaliser and band, so the calls below name only
        // the suffix.
        auto id = [e, b](const char* suffix) { return qzd::bandId(e, b, suffix); };

        auto* number = new juce::Label({}, juce::String(b + 1));
        number->setFont(qzui::font(14.0f, true));
        number->setColour(juce::Label::textColourId, colour);
        number->setBounds(bx, 4, 18, 26);
        panel->addAndMakeVisible(number);
        ownedExtras.add(number);

        toggle(*panel, id("On"), { bx + 16, 6, 22, 22 }, "", "", colour);

        auto* type = new juce::ComboBox();
        // Item ids start at 1 because a juce::ComboBox uses 0 for "nothing selected".
        type->addItemList(qzd::eqTypeNames(), 1);
        type->setBounds(bx + 40, 3, 128, 28);
        panel->addAndMakeVisible(type);
        ownedExtras.add(type);
        comboAttachments.add(new qzui::ComboLink(processor.apvts, id("Type"), *type));

        knob(*panel, id("Freq"), "FREQ", bx - 10, 40, 40, colour);
        bandGain[e][b] = knob(*panel, id("Gain"), "GAIN", bx + 46, 40, 40, colour);
        bandQ[e][b] = knob(*panel, id("Q"), "Q", bx + 102, 40, 40, colour);
        bandSlope[e][b] = seg(*panel, id("Slope"), { "12", "24", "48" }, { bx + 8, 124, 156, 22 }, colour);
        bandDyn[e][b] = toggle(*panel, id("Dyn"), { bx + 6, 168, 62, 24 }, "DINAMICA", "DINAMICA", colour);
        bandThr[e][b] = knob(*panel, id("Thr"), "SOGLIA", bx + 66, 154, 32, colour);
        // These bounds replace the ones knob has just set, making the small dynamics knobs 54 by
        // 64 px.
        bandThr[e][b]->setBounds(bx + 66, 154, 54, 64);
        bandRange[e][b] = knob(*panel, id("Range"), "ESCURS.", bx + 116, 154, 32, colour);
        bandRange[e][b]->setBounds(bx + 116, 154, 54, 64);
    }
    bandPanels[(size_t) e] = std::move(panel);
}

// Values outside 0 to 2 land on the nearest equaliser: -1 shows lane A's and 5 shows the master.
// The graph, all headers and all panels must exist by now, because they are used without a null
// check.
void QZDornaEditor::selectEq(int eq)
{
    const int s = juce::jlimit(0, 2, eq);
    processor.shownEq.exchange(s);
    eqGraph->eqIndex = s;
    for (int e = 0; e < 3; ++e)
    {
        // The outer comparisons are open-ended so that they agree with the clamped s, and exactly
        // one set is shown for any eq.
        const bool shown = e == 0 ? eq <= 0 : e == 1 ? eq == 1 : eq >= 2;
        eqHeaders[(size_t) e]->setVisible(shown);
        bandPanels[(size_t) e]->setVisible(shown);
        eqButtons[(size_t) e]->lit = shown;
        eqButtons[(size_t) e]->repaint();
    }
    // The update comes last, after eqIndex has its new value.
    eqGraph->update();
}

// Works on the shown equaliser only, so it has to run again after selectEq as well as after a type
// or dynamics change. The gain, Q, threshold and range pointers are used unchecked, which requires
// every band panel to be built first.
void QZDornaEditor::applyBandEnabling()
{
    const int e = juce::jlimit(0, 2, eqGraph->eqIndex);
    // 77 / 255 is about 0.302, only 0.002 away from 0.3, so the 0.01 tolerance stops the same
    // opacity from being set again on each call.
    auto setAlpha = [](juce::Component* c, float a) {
        // The component keeps its opacity in 8 bits, so 0.3 reads back as 77 / 255.
        if (c != nullptr && std::abs(c->getAlpha() - a) > 0.01f)
            c->setAlpha(a);
    };
    for (int b = 0; b < 8; ++b)
    {
        const auto* typeValue = processor.apvts.getRawParameterValue(qzd::bandId(e, b, "Type"));
        // A missing parameter counts as type 0, which leaves the gain and Q knobs enabled.
        const int type = typeValue != nullptr ? (int) typeValue->load() : 0;
        // Types 0 to 2 use gain, Q and dynamics; from 3 up the slope applies instead. The slope
        // and dynamics buttons are only faded, while the knobs are really disabled.
        const bool shaped = type < 3;
        bandGain[e][b]->setEnabled(shaped);
        bandQ[e][b]->setEnabled(shaped);
        setAlpha(bandSlope[e][b], shaped ? 0.3f : 1.0f);
        setAlpha(bandDyn[e][b], shaped ? 1.0f : 0.3f);
        // Stays false for types from 3 up, so threshold and range are disabled there even when the
        // band's "Dyn" parameter is on.
        bool dynamic = false;
        if (shaped)
            if (const auto* dyn = processor.apvts.getRawParameterValue(qzd::bandId(e, b, "Dyn")))
                dynamic = dyn->load() > 0.5f;
        bandThr[e][b]->setEnabled(dynamic);
        bandRange[e][b]->setEnabled(dynamic);
    }
}
