// Page 4, "PALETTA": eight macro knobs with editable names, the selected macro's title, the last-touched line
// and its three destination rows.
#include "host_editor/QZDornaEditor.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/Utf8.h"
#include "widgets/Palette.h"

namespace
{
// The array is filled on each call, so it takes the palette's current values. Indices outside 0 to
// 7 get the first or last colour.
juce::Colour macroColour(int i)
{
    const juce::Colour colours[] = { qzui::col::rosso,    qzui::col::arancio, qzui::col::ocra,  qzui::col::muschio,
                                     qzui::col::turchese, qzui::col::blu,     qzui::col::prugna, qzui::col::corteccia };
    return colours[juce::jlimit(0, 7, i)];
}
} // namespace

// Builds eight macro columns and three destination rows, but leaves the highlight and the title
// text unset. selectMacro supplies those and tells the rows which macro they show, so it has to
// run once after this.
void QZDornaEditor::buildPalette()
{
    auto& page = pages[4];
    page.cards.push_back({ "MACRO",
                           qzd::utf8("8 manopole, ognuna muove insieme fino a 3 parametri: di Sorvel, degli strumenti A e "
                                     "B o di QZ-Dorna (volumi, EQ...)"),
                           { 16, 8, 1408, 300 },
                           qzui::col::prugna });
    page.cards.push_back({ "DESTINAZIONI",
                           "scegli il parametro dall'elenco, oppure muovi un controllo (in Sorvel, negli strumenti o qui) e "
                           "premi ULTIMO TOCCATO",
                           { 16, 320, 1408, 572 },
                           qzui::col::prugna });
    for (int i = 0; i < 8; ++i)
    {
        // Each column is 172 px wide and its parts share the centre mx + 102: the knob (40 + 62),
        // the name (24 + 78) and the button (50 + 52). The highlight in selectMacro uses the same
        // centre.
        const int mx = 172 * i;
        auto& k = macroKnobs[(size_t) i];
        k.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        k.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        // Angles run clockwise from the top: 1.25 pi is 225 degrees, at the lower left, and 2.75
        // pi is 495, at the lower right, a sweep of 270 degrees. The final true stops the knob at
        // its ends.
        k.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
        k.setMouseDragSensitivity(320);
        k.setDoubleClickReturnValue(true, 0.0);
        // The property is stored as a signed int, so an opaque colour becomes negative and a
        // reader has to cast it back to unsigned.
        k.getProperties().set("accent", (int) macroColour(i).getARGB());
        k.getProperties().set("seed", 7 * i + 31);
        // Grabbing a knob already selects its macro, so the rows below match the knob being
        // turned.
        k.onDragStart = [this, i] { selectMacro(i); };
        k.setBounds(mx + 40, 48, 124, 124);
        page.addAndMakeVisible(k);
        // Parameter ids count from 1: knob 0 is linked to "macro1" and knob 7 to "macro8".
        sliderAttachments.add(new qzui::SliderLink(processor.apvts, "macro" + juce::String(i + 1), k));

        auto& name = macroNames[(size_t) i];
        // The stored name is set without notification and before onTextChange exists, so building
        // the page does not count as a rename.
        name.setText(processor.macros[(size_t) i].name, juce::dontSendNotification);
        // A single click does nothing and a double click edits; the last false means that losing
        // the focus keeps the typed text.
        name.setEditable(false, true, false);
        name.setJustificationType(juce::Justification::centred);
        name.setFont(qzui::font(13.0f, true));
        name.setColour(juce::Label::textColourId, macroColour(i));
        name.setColour(juce::Label::textWhenEditingColourId, qzui::col::text);
        name.setColour(juce::Label::backgroundWhenEditingColourId, qzui::col::panel);
        name.setTooltip("doppio clic per rinominare");
        name.onTextChange = [this, i] { renameMacro(i); };
        name.setBounds(mx + 24, 182, 156, 24);
        page.addAndMakeVisible(name);

        auto* edit = new qzd::Pill("MODIFICA", macroColour(i));
        edit->onClick = [this, i] { selectMacro(i); };
        edit->setBounds(mx + 50, 220, 104, 26);
        page.addAndMakeVisible(edit);
        owned.add(edit);
    }

    macroTitle.setFont(qzui::font(22.0f, false));
    macroTitle.setColour(juce::Label::textColourId, qzui::col::corteccia);
    macroTitle.setBounds(36, 350, 700, 34);
    page.addAndMakeVisible(macroTitle);
    lastTouchedLabel.setFont(qzui::font(11.5f, false));
    lastTouchedLabel.setColour(juce::Label::textColourId, qzui::col::dim);
    lastTouchedLabel.setJustificationType(juce::Justification::centredRight);
    lastTouchedLabel.setBounds(700, 354, 704, 26);
    page.addAndMakeVisible(lastTouchedLabel);
    for (int r = 0; r < 3; ++r)
    {
        targetRows[(size_t) r] = std::make_unique<qzd::TargetRow>(processor, r);
        // The rows lie 160 px apart, at y 396, 556 and 716, and the last ends at 856, inside the
        // card that reaches 892.
        targetRows[(size_t) r]->setBounds(32, 396 + 160 * r, 1376, 140);
        page.addAndMakeVisible(*targetRows[(size_t) r]);
    }
}

// The index is clamped, then stored both here and in the processor, so the two agree on the
// selected macro.
void QZDornaEditor::selectMacro(int index)
{
    const int m = juce::jlimit(0, 7, index);
    currentMacro = m;
    processor.selectedMacro.exchange(m);
    // Column 2 gives x = 344 + 26 = 370, so the frame surrounds that macro's knob, name and
    // button.
    pages[4].highlight = { 172 * m + 26, 40, 152, 214 };
    pages[4].highlightColour = macroColour(m);
    pages[4].repaint();
    for (auto& row : targetRows)
    {
        // refresh must come after macro is set, or the row would refresh for the macro shown
        // before.
        row->macro = m;
        row->refresh();
    }
    macroTitle.setText("MACRO " + juce::String(m + 1) + qzd::utf8("  ·  ") + processor.macros[(size_t) m].name,
                       juce::dontSendNotification);
    // The accent is lightened on the dark theme and darkened on the light one, so the large title
    // stands out from its background.
    macroTitle.setColour(juce::Label::textColourId,
                         qzui::col::darkTheme ? macroColour(m).brighter(0.1f) : macroColour(m).darker(0.2f));
}

// A wrong index is ignored, not clamped as in selectMacro, because clamping would rename a
// different macro.
void QZDornaEditor::renameMacro(int index)
{
    if (index < 0 || index > 7)
        return;
    const auto t = macroNames[(size_t) index].getText().trim();
    // Blank input falls back to the numbered name, "MACRO 3" for index 2; longer text is cut to
    // its first 24 characters after trimming.
    processor.macros[(size_t) index].name = t.isEmpty() ? "MACRO " + juce::String(index + 1) : t.substring(0, 24);
    // The counter goes up after the name is stored, so the new name is already in place when the
    // count changes.
    processor.targetsCounter.fetch_add(1);
}
