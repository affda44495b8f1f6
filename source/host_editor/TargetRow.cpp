/*
 * Edits one destination of a macro: pills pick the source, a combo box the parameter, two sliders
 * the range. Picking a parameter, taking the last touched one, clearing and moving a slider write
 * to the processor's record, while a source pill changes only this row's kind. refresh goes the
 * other way and copies the record into the controls. updating is set while code fills them, so
 * that their callbacks do not write back. After macro changes, refresh must run before the
 * controls show the new record.
 */
#include "host_editor/TargetRow.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/Utf8.h"
#include "widgets/Palette.h"

namespace qzd
{
namespace
{
// Kind code of each pill, in the order they are drawn: the second pill, STRUMENTO A, stands for
// kind 4 and the third, STRUMENTO B, for kind 2. Kind 0 is absent because it marks a free target.
constexpr int sourceKinds[4] = { 1, 4, 2, 3 };
} // namespace

TargetRow::TargetRow(QZDornaProcessor& p, int r) : processor(p), row(r)
{
    const char* texts[] = { "SORVEL", "STRUMENTO A", "STRUMENTO B", "QZ-DORNA" };
    const juce::Colour colours[] = { qzui::col::ocra, qzui::col::rosso, qzui::col::blu, qzui::col::turchese };
    for (int i = 0; i < 4; ++i)
    {
        sources[(size_t) i] = std::make_unique<Pill>(texts[i], colours[i]);
        const int k = sourceKinds[i];
        sources[(size_t) i]->onClick = [this, k] {
            kind = k;
            fillParams();
            refresh();
        };
        addAndMakeVisible(*sources[(size_t) i]);
    }
    params.setTextWhenNothingSelected("scegli il parametro...");
    params.setColour(juce::ComboBox::textColourId, qzui::col::text);
    params.onChange = [this] { paramChosen(); };
    addAndMakeVisible(params);
    lastButton.colour = clearButton.colour = qzui::col::prugna;
    lastButton.onClick = [this] { takeLastTouched(); };
    clearButton.onClick = [this] { clearTarget(); };
    addAndMakeVisible(lastButton);
    addAndMakeVisible(clearButton);
    for (auto* s : { &lo, &hi })
    {
        s->setSliderStyle(juce::Slider::LinearHorizontal);
        s->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        s->setRange(0.0, 1.0, 0.0);
        s->setColour(juce::Slider::trackColourId, qzui::col::prugna);
        s->setColour(juce::Slider::backgroundColourId, qzui::col::track);
        s->setColour(juce::Slider::thumbColourId, qzui::col::prugna);
        s->onValueChange = [this] { rangeMoved(); };
        addAndMakeVisible(*s);
    }
    // Matches the 0..1 range of a cleared target. The callback is already attached, so a
    // notification here would run rangeMoved and write to the processor during construction.
    hi.setValue(1.0, juce::dontSendNotification);
}

void TargetRow::resized()
{
    // The last pill ends at 16 + 112 * 3 + 106 = 458, which leaves 12 pixels before the combo box.
    for (int i = 0; i < 4; ++i)
        sources[(size_t) i]->setBounds(16 + 112 * i, 34, 106, 28);
    params.setBounds(470, 34, 482, 28);
    lastButton.setBounds(968, 34, 190, 28);
    clearButton.setBounds(1170, 34, 100, 28);
    lo.setBounds(60, 86, 470, 28);
    hi.setBounds(720, 86, 470, 28);
}

void TargetRow::refresh()
{
    if (!valid())
        return;
    const auto& t = processor.macros[(size_t) macro].targets[(size_t) row];
    // A free target has no source of its own, so the row keeps the one it was showing and a
    // parameter can be picked from it.
    if (t.kind != 0 && t.kind != kind)
        kind = t.kind;
    // The earlier value is put back, not plain false, so the flag stays set when a caller is
    // already filling the controls.
    const bool was = updating;
    updating = true;
    lo.setValue(t.lo, juce::dontSendNotification);
    hi.setValue(t.hi, juce::dontSendNotification);
    updating = was;
    fillParams();
    for (int i = 0; i < 4; ++i)
        sources[(size_t) i]->lit = sourceKinds[i] == kind;
    const bool set = t.kind != 0;
    lo.setEnabled(set);
    hi.setEnabled(set);
    clearButton.setEnabled(set);
    for (auto& s : sources)
        s->repaint();
    repaint();
}

// Rebuilds the combo box and pids together from the parameters of the current kind. Item ids are
// the index plus one, since JUCE keeps 0 for no selection: the third parameter has id 3 and its
// identity is pids[2]. The two must stay in step, because paramChosen looks the identity up by
// that index.
void TargetRow::fillParams()
{
    const bool was = updating;
    updating = true;
    params.clear(juce::dontSendNotification);
    pids.clear();
    const auto list = processor.paramsOf(kind);
    for (int i = 0; i < list.size(); ++i)
    {
        auto* p = list[i];
        pids.add(QZDornaProcessor::paramIdentity(*p));
        params.addItem(p->getName(60), i + 1);
    }
    params.setTextWhenNothingSelected(list.size() > 0 ? juce::String("scegli il parametro...")
                                      : kind == 2    ? juce::String("nessuno strumento B")
                                      : kind == 4    ? juce::String("nessuno strumento A")
                                                     : juce::String("nessun parametro"));
    // The stored parameter is selected only when its source is the one on show. If its identity is
    // not in the list, the box stays on its placeholder text.
    if (valid())
    {
        const auto& t = processor.macros[(size_t) macro].targets[(size_t) row];
        if (t.kind == kind)
            for (int i = 0; i < pids.size(); ++i)
                if (pids[i] == t.pid)
                    params.setSelectedId(i + 1, juce::dontSendNotification);
    }
    updating = was;
}

void TargetRow::paramChosen()
{
    if (updating)
        return;
    // No selection has id 0, which gives -1 here and is turned away by the range test.
    const int i = params.getSelectedId() - 1;
    if (i >= 0 && i < pids.size())
        processor.setTarget(macro, row, kind, pids[i]);
}

void TargetRow::takeLastTouched()
{
    // Kind 0 means there is nothing to take, and the target then keeps what it had. Otherwise the
    // record gets the touched source, and this row's kind follows at the next refresh.
    const auto l = processor.lastTouched();
    if (l.kind != 0)
        processor.setTarget(macro, row, l.kind, l.pid);
}

void TargetRow::clearTarget()
{
    if (!valid())
        return;
    {
        // All the fields change under one lock, so other code holding macroLock cannot meet a
        // half-cleared target. The inner braces release it before the counter is raised.
        const juce::SpinLock::ScopedLockType sl(processor.macroLock);
        auto& t = processor.macros[(size_t) macro].targets[(size_t) row];
        t.kind = 0;
        t.pid = {};
        t.label = {};
        t.lo = 0.0f;
        t.hi = 1.0f;
        t.param = nullptr;
    }
    processor.targetsCounter.fetch_add(1);
}

void TargetRow::rangeMoved()
{
    if (updating)
        return;
    const float l = (float) lo.getValue(), h = (float) hi.getValue();
    if (valid())
    {
        {
            const juce::SpinLock::ScopedLockType sl(processor.macroLock);
            auto& m = processor.macros[(size_t) macro];
            // Each end is clamped by itself and the two are not put in order, so 0.8 to 0.2 is
            // stored just like that.
            m.targets[(size_t) row].lo = juce::jlimit(0.0f, 1.0f, l);
            m.targets[(size_t) row].hi = juce::jlimit(0.0f, 1.0f, h);
            m.last = -2.0f;
        }
        processor.targetsCounter.fetch_add(1);
    }
    repaint();
}

juce::String TargetRow::valueText(float v) const
{
    if (!valid())
        return {};
    const auto* p = processor.macros[(size_t) macro].targets[(size_t) row].param;
    // A target can be set while its parameter is null, as when the instrument is not loaded; no
    // value text can be made then.
    if (p == nullptr)
        return {};
    auto text = p->getText(v, 40);
    if (p->getLabel().isNotEmpty())
        text << " " << p->getLabel();
    return text;
}

void TargetRow::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour(qzui::col::module.withAlpha((juce::uint8) 0xB2));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 10.0f);
    g.setColour(qzui::col::prugna);
    g.setFont(qzui::font(11.0f, true));
    g.drawText("DESTINAZIONE " + juce::String(row + 1), 16, 8, 160, 18, juce::Justification::centredLeft, true);
    if (!valid())
        return;
    const auto& t = processor.macros[(size_t) macro].targets[(size_t) row];
    const juce::Rectangle<int> line(180, 8, getWidth() - 200, 18);
    if (t.kind != 0)
    {
        g.setColour(qzui::col::text);
        g.setFont(qzui::font(12.0f, true));
        // The label is kept in the record, so the destination can still be named when its
        // parameter is missing.
        g.drawText(t.label + (t.param == nullptr ? utf8("  (non disponibile: lo strumento non è caricato)") : juce::String()),
                   line, juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour(qzui::col::dim);
        g.setFont(qzui::font(12.0f, false));
        g.drawText("libera", line, juce::Justification::centredLeft, true);
    }
    g.setColour(qzui::col::dim);
    g.setFont(qzui::font(10.5f, true));
    g.drawText("DA", 16, 86, 40, 28, juce::Justification::centredLeft, false);
    g.drawText("A", 690, 86, 26, 28, juce::Justification::centredLeft, false);
    g.setColour(qzui::col::text);
    g.setFont(qzui::font(11.0f, false));
    // The texts come from the sliders, not the record, so they show the position the repaint in
    // rangeMoved was asked for.
    g.drawText(valueText((float) lo.getValue()), 536, 86, 150, 28, juce::Justification::centredLeft, true);
    g.drawText(valueText((float) hi.getValue()), 1196, 86, getWidth() - 1200, 28, juce::Justification::centredLeft, true);
}
} // namespace qzd
