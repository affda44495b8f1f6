// The builders every page is made with: each places what it makes on the page being built, in
// the open visibility group, and gives learnable controls the section's accent and a learn link.
#include "sorvel_editor/SorvelEditor.h"

using namespace qzui;

namespace
{
// h = 31 h + c over the identifier's code points, in 32-bit wrapping arithmetic, sign bit cleared.
int seedFor(const juce::String& id)
{
    // Unsigned, because overflow of a signed int is undefined. For "ab" the result is 31 * 97 + 98
    // = 3105.
    juce::uint32 h = 0;
    for (auto p = id.getCharPointer(); !p.isEmpty();)
        h = 31u * h + (juce::uint32) p.getAndAdvance();
    return (int) (h & 0x7fffffffu);
}
} // namespace

void QZSorvelEditor::place(juce::Component* component)
{
    pages[(size_t) buildPage].addAndMakeVisible(component);
    if (openGroup != nullptr)
        openGroup->push_back(component);
}

void QZSorvelEditor::section(const juce::String& title, const juce::String& subtitle, juce::Rectangle<int> rect,
                             juce::Colour colour)
{
    sections.push_back({ title, subtitle, rect, buildPage, colour });
    // Stays in force for the knobs, toggles, segments and undimmed text lines built next, so a
    // section has to be opened before its controls.
    sectionColour = colour;
}

void QZSorvelEditor::label(const juce::String& str, juce::Rectangle<int> rect, bool note)
{
    // Only recorded here and painted by Back, so a label is no component and does not join the
    // open visibility group.
    labels.push_back({ str, rect, buildPage, note });
}

// The position is the top left of a cell 76 wide and 32 taller than the knob: size 44 gives 76 by
// 76. The accent's seed depends only on the identifier, so it is the same each time the editor is
// built.
qzui::Knob* QZSorvelEditor::knob(const juce::String& paramID, const juce::String& caption, int x, int y, int size)
{
    auto* k = adopt(std::make_unique<qzui::Knob>(instrument.apvts, paramID, caption, qzui::Knob::Style::standard, size));
    k->setBounds(x, y, 76, size + 32);
    k->setAccent(sectionColour, seedFor(paramID));
    k->link = makeLink(paramID);
    k->setComponentID(paramID);
    place(k);
    knobs.push_back(k);
    return k;
}

qzui::Toggle* QZSorvelEditor::toggle(const juce::String& paramID, juce::Rectangle<int> rect, const juce::String& labelOn,
                                     const juce::String& labelOff)
{
    auto* t = adopt(std::make_unique<qzui::Toggle>(instrument.apvts, paramID, labelOn, labelOff));
    t->setBounds(rect);
    t->accent = sectionColour;
    t->link = makeLink(paramID);
    t->setComponentID(paramID);
    place(t);
    toggles.push_back(t);
    return t;
}

qzui::Segmented* QZSorvelEditor::seg(const juce::String& paramID, const juce::StringArray& segmentLabels,
                                     juce::Rectangle<int> rect)
{
    auto* s = adopt(std::make_unique<qzui::Segmented>(instrument.apvts, paramID, segmentLabels, 11.0f));
    s->setBounds(rect);
    s->accent = sectionColour;
    s->link = makeLink(paramID);
    s->setComponentID(paramID);
    place(s);
    segs.push_back(s);
    return s;
}

juce::ComboBox* QZSorvelEditor::combo(const juce::String& paramID, juce::Rectangle<int> rect, const juce::String& caption)
{
    auto* box = combos.add(std::make_unique<juce::ComboBox>());
    // For an unknown identifier or a parameter that is not a choice the cast gives null and the
    // list stays empty. Item ids start at 1 because a ComboBox keeps 0 for no selection.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(instrument.apvts.getParameter(paramID)))
        box->addItemList(choice->choices, 1);
    // The height of rect is ignored: the box is 28 high, and its caption starts 16 above it, so a
    // box at y 100 needs free space from 84.
    box->setBounds(rect.getX(), rect.getY(), rect.getWidth(), 28);
    attachments.add(std::make_unique<qzui::ComboLink>(instrument.apvts, paramID, *box));
    label(caption, { rect.getX(), rect.getY() - 16, rect.getWidth(), 14 }, false);
    box->setComponentID(paramID);
    place(box);
    return box;
}

TextLine* QZSorvelEditor::text(const juce::String& str, juce::Rectangle<int> rect, bool dim)
{
    auto* line = adopt(std::make_unique<TextLine>(str, dim ? col::dim : sectionColour, dim ? 10.0f : 11.5f, !dim));
    line->setBounds(rect);
    place(line);
    return line;
}

qzui::Pill* QZSorvelEditor::own(qzui::Pill* pill)
{
    owned.add(pill);
    place(pill);
    return pill;
}

qzui::LearnLink QZSorvelEditor::makeLink(const juce::String& paramID)
{
    // The callbacks hold the processor's address and their own copy of the identifier, not the
    // editor, so the processor has to outlive the link. The index is looked up at each call.
    auto* proc = &instrument;
    qzui::LearnLink link;
    link.cc = [proc, paramID] {
        const int index = proc->parameterIndex(paramID);
        // forget marks free entries with -1, so an unknown parameter's negative index could
        // otherwise match a free controller. When several controllers drive the parameter, the
        // lowest number is returned.
        if (index < 0)
            return -1;
        for (int c = 0; c < 128; ++c)
            if (proc->ccMap[c].load() == index)
                return c;
        return -1;
    };
    link.isLearning = [proc, paramID] {
        const int armed = proc->learnParam.load();
        // cancel leaves -1 in learnParam; without the first test an unknown parameter with index
        // -1 would seem to be learning whenever nothing is armed.
        return armed >= 0 && armed == proc->parameterIndex(paramID);
    };
    link.learn = [proc, paramID] {
        // There is a single armed slot, so this replaces any parameter still waiting for a
        // controller.
        proc->learnParam.exchange(proc->parameterIndex(paramID));
        ++proc->learnCounter;
    };
    link.forget = [proc, paramID] {
        const int index = proc->parameterIndex(paramID);
        // Goes through the whole map without stopping at a match, since several controllers may
        // point at the same parameter.
        if (index >= 0)
            for (auto& entry : proc->ccMap)
                if (entry.load() == index)
                    entry.exchange(-1);
        ++proc->learnCounter;
    };
    link.cancel = [proc] {
        proc->learnParam.exchange(-1);
        ++proc->learnCounter;
    };
    return link;
}
