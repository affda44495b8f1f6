// Pages 2 and 3: the plug-in browser of a lane on the left; on the right what the lane holds, its capture
// settings and a help card on capturing and live playing.
#include "host_editor/QZDornaEditor.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/Utf8.h"
#include "widgets/Palette.h"

namespace
{
// The label gets two relations: parent shows it as a child, owner deletes it. The caller may keep
// the returned pointer but must not delete it, and it stays valid only as long as owner holds the
// label.
juce::Label* ownedLabel(juce::OwnedArray<juce::Component>& owner, juce::Component& parent, const juce::String& text,
                        juce::Font font, juce::Colour colour, juce::Rectangle<int> area)
{
    auto* label = new juce::Label({}, text);
    label->setFont(font);
    label->setColour(juce::Label::textColourId, colour);
    label->setJustificationType(juce::Justification::topLeft);
    label->setBounds(area);
    parent.addAndMakeVisible(label);
    owner.add(label);
    return label;
}

// The lane letter L is spliced between two literals, so one text serves both lanes. The pieces
// with bullets and accents go through utf8 because a juce::String made directly from a char
// pointer expects plain ASCII.
juce::String helpText(const juce::String& L)
{
    return qzd::utf8("• CATTURATO: QZ-Dorna suona lo strumento nota per nota e lo registra (pochi secondi). Poi lo "
                     "strumento è lo slot ")
           + L
           + qzd::utf8(" di Sorvel: morph, granulare, reverse, glide, generatore, filtri ed effetti funzionano tutti.\n"
                       "• Se cambi il suono dentro lo strumento, premi di nuovo CATTURA (il pulsante te lo ricorda). Uno "
                       "strumento nuovo si cattura da solo; all'apertura della sessione la cattura si rifà da sola.\n"
                       "• DAL VIVO: lo strumento suona in tempo reale. Valgono zona, trasposizione, EQ del dorna, gli "
                       "effetti di Sorvel, il GRANULARE (sul suono appena passato) e il MORPH, che incrocia A e B quando "
                       "sono tutti e due dal vivo. Generatore, reverse, glide e filtro per voce valgono solo da "
                       "catturato.\n"
                       "• In Pro Tools lo strumento si carica nella sua versione AU o VST3.");
}
} // namespace

// Slot must be 0 or 1: it indexes the per-lane arrays directly and picks the page, so slot 0 fills
// pages[2] and slot 1 fills pages[3]. The parameter prefix follows the same choice, giving ids
// such as "aCapLo" and "bCapLo".
void QZDornaEditor::buildInstrument(int slot)
{
    auto& page = pages[(size_t) (2 + slot)];
    const juce::String L = slot == 0 ? "A" : "B";
    const juce::String p = slot == 0 ? "a" : "b";
    const auto colour = slot == 0 ? qzui::col::rosso : qzui::col::blu;

    browsers[(size_t) slot] = std::make_unique<qzd::PluginBrowser>(processor, slot);
    page.addAndMakeVisible(*browsers[(size_t) slot]);
    browsers[(size_t) slot]->setBounds(16, 8, 940, 884);

    // Cards are only painted rectangles and do not lay out anything. The controls below use the
    // same page coordinates by hand, so moving a card means moving its controls as well: the
    // capture card spans y 268 to 668, and its controls run from 306 to 658.
    page.cards.push_back({ "STRUMENTO " + L, "qualsiasi AU o VST3 installato", { 972, 8, 452, 250 }, colour });
    page.cards.push_back({ "CATTURA", "lo strumento suonato nota per nota e registrato", { 972, 268, 452, 400 }, colour });
    page.cards.push_back({ "COME FUNZIONA", {}, { 972, 678, 452, 214 }, colour });

    auto& info = instrumentInfo[(size_t) slot];
    info.setFont(qzui::font(13.0f, false));
    info.setColour(juce::Label::textColourId, qzui::col::text);
    info.setJustificationType(juce::Justification::topLeft);
    info.setEditable(false);
    info.setBounds(988, 44, 420, 140);
    page.addAndMakeVisible(info);

    openButtons[(size_t) slot] = std::make_unique<qzd::Pill>("APRI INTERFACCIA", colour);
    openButtons[(size_t) slot]->solid = true;
    openButtons[(size_t) slot]->setBounds(988, 206, 200, 34);
    // slot is captured by value because the click comes long after this function has returned.
    openButtons[(size_t) slot]->onClick = [this, slot] { processor.slots[(size_t) slot].showEditor(); };
    page.addAndMakeVisible(*openButtons[(size_t) slot]);

    removeButtons[(size_t) slot] = std::make_unique<qzd::Pill>("TOGLI STRUMENTO", colour);
    removeButtons[(size_t) slot]->setBounds(1204, 206, 200, 34);
    removeButtons[(size_t) slot]->onClick = [this, slot] { processor.unloadSlot(slot); };
    page.addAndMakeVisible(*removeButtons[(size_t) slot]);

    // The lane strip on page 0 builds a toggle with this same parameter id, so a renamed id has to
    // change in both places.
    toggle(page, p + "Live", { 988, 306, 200, 30 }, "DAL VIVO", "CATTURATO", colour);
    // The four capture knobs stand 86 px apart, from x 984 to 1242.
    knob(page, p + "CapLo", "DA", 984, 352, 44, colour);
    knob(page, p + "CapHi", "FINO A", 1070, 352, 44, colour);
    knob(page, p + "CapHold", "NOTA TENUTA", 1156, 352, 44, colour);
    knob(page, p + "CapTail", "CODA", 1242, 352, 44, colour);
    // Headings without a member of their own go into owned, which keeps them alive with the
    // editor.
    ownedLabel(owned, page, "OGNI QUANTI SEMITONI", qzui::font(9.5f, true), qzui::col::dim, { 988, 436, 200, 16 });
    seg(page, p + "CapStep", { "1", "2", "3", "4", "6", "12" }, { 988, 454, 300, 26 }, colour);
    ownedLabel(owned, page, "DINAMICHE", qzui::font(9.5f, true), qzui::col::dim, { 988, 488, 200, 16 });
    seg(page, p + "CapVel", qzd::capVelNames(), { 988, 506, 404, 26 }, colour);

    pageCaptureButtons[(size_t) slot] = std::make_unique<qzd::Pill>("CATTURA", colour);
    pageCaptureButtons[(size_t) slot]->solid = true;
    pageCaptureButtons[(size_t) slot]->setBounds(988, 548, 200, 34);
    // This goes through the same captureClicked as the button on the mix page, so either button
    // can start a capture or stop the one the other started.
    pageCaptureButtons[(size_t) slot]->onClick = [this, slot] { captureClicked(slot); };
    page.addAndMakeVisible(*pageCaptureButtons[(size_t) slot]);

    auto& capture = captureInfo[(size_t) slot];
    capture.setFont(qzui::font(12.0f, false));
    capture.setColour(juce::Label::textColourId, qzui::col::text);
    capture.setJustificationType(juce::Justification::topLeft);
    capture.setBounds(988, 592, 420, 66);
    page.addAndMakeVisible(capture);

    // The help text stays 12 px inside the card's left edge and starts 30 px below its top,
    // leaving room for the painted title. Alpha 0xD9 is 217 of 255, about 85 % opaque.
    ownedLabel(owned, page, helpText(L), qzui::font(11.0f, false), qzui::col::corteccia.withAlpha((juce::uint8) 0xD9),
               { 984, 708, 432, 180 });
}
