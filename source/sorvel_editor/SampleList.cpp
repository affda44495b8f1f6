/*
 * Draws a row for each sample of the edited slot's map in view, and turns clicks, drags and menu
 * choices into changes on the processor. Volume and cents corrections are written straight into
 * sampleOverrides[slot + 1], where table 0 holds gain and table 1 cents, both indexed by the
 * sample's own index and not by its row. Removing a sample or changing its root note instead edits
 * a copy of the slot's file list and hands it to the slot's loader, so those actions identify
 * their file by path. mouseDown fixes the cell that mouseDrag writes until mouseUp. Changes made
 * elsewhere reach the screen through followChanges, which compares a snapshot of the visible rows
 * on every tick.
 */
#include "sorvel_editor/SampleList.h"

#include "loading/NoteName.h"
#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace qzui
{
namespace
{
// Both are distances from the right edge and must agree with the boxes paintRow draws. In a list
// 400 wide, a press beyond x = 282 edits the volume and one beyond x = 336 the cents.
constexpr int valueColumns = 118; // the VOL and INTON. boxes take this much at the right
constexpr int centsColumn = 64;

// Rounds to a multiple of step: 2.26 with step 0.1 gives 2.3, and -2.5 with step 1 gives -3.
float roundHalfAway(float v, float step)
{
    return std::round(v / step) * step; // std::round takes halves away from zero
}

juce::String gainText(float g)
{
    return (g > 0.0f ? "+" : "") + juce::String(g, 1);
}

// The sign is chosen after rounding, so 0.4 reads "0 ct" and not "+0 ct".
juce::String centsText(float c)
{
    const int r = (int) std::round(c);
    return (r > 0 ? "+" : "") + juce::String(r) + " ct";
}

// Keeps reads for display inside the override table. Writers must not use it: clamping would
// change another sample's cell, so mouseDown and resetValues refuse an index out of range instead.
int clampIndex(int index)
{
    return juce::jlimit(0, sg::kOverrideSlots - 1, index);
}

// The user files in the order of the map they loaded into: the map keeps the files that loaded
// in list order, sorted stably by root note.
juce::Array<qzsg::UserFile> filesInMapOrder(const juce::Array<qzsg::UserFile>& files)
{
    std::vector<qzsg::UserFile> loaded;
    for (const auto& f : files)
        if (!f.missing)
            loaded.push_back(f);
    // Stability matters for files that share a root note: a(60), b(48), c(60) must give b, a, c,
    // as in the map. If a and c could swap, a row would lead to the wrong path.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const qzsg::UserFile& a, const qzsg::UserFile& b) { return a.note < b.note; });
    juce::Array<qzsg::UserFile> result;
    for (const auto& f : loaded)
        result.add(f);
    return result;
}
} // namespace

SampleList::SampleList(QZSorvelProcessor& processor) : colour(col::rosso), proc(processor) {}

juce::String SampleList::pathOfRow(int row) const
{
    const auto* m = map();
    if (m == nullptr || row < 0 || row >= (int) m->samples.size())
        return {};
    const juce::String name = juce::String::fromUTF8(m->samples[(size_t) row]->name.c_str());
    const auto& files = proc.userFiles[(size_t) slot];
    const auto ordered = filesInMapOrder(files);
    // The position is tried first because two files in different folders can share a name; the
    // name alone would always give the first of them. The search below serves when the list and
    // the map no longer line up.
    if (row < ordered.size() && juce::File(ordered[row].path).getFileName() == name)
        return ordered[row].path;
    for (const auto& f : files)
        if (juce::File(f.path).getFileName() == name)
            return f.path;
    return {};
}

// An empty path would match a row that has no file, so both callers deal with an empty path before
// asking.
bool SampleList::rowStillMatches(int row, const juce::String& path) const
{
    const auto* m = map();
    if (m == nullptr || row < 0 || row >= (int) m->samples.size())
        return false;
    return pathOfRow(row) == path;
}

// Takes the sample's index as its row and moves the list only when that row is out of view,
// putting it about halfway down. At height 230, 10 rows fit; for index 14 with scroll 0 the new
// scroll is 14 - 200 / 40 = 9. A null sample counts as -1, which scrolls to the top and clears the
// selection.
void SampleList::follow(const sg::SamplePtr& sample)
{
    const auto* m = map();
    if (m == nullptr)
        return;
    const int v = visibleRows();
    const int i = sample != nullptr ? sample->index : -1;
    if (i < scroll || i >= scroll + v)
        scroll = std::max(0, i - (getHeight() - 30) / 40);
    selected = sample;
}

// The map and the selection are compared as addresses and never followed, so an old snapshot may
// outlive its map. The change count stands beside the map because a new map can be allocated at a
// freed one's address.
bool SampleList::Shown::operator==(const Shown& o) const
{
    return map == o.map && changes == o.changes && slot == o.slot && scroll == o.scroll && width == o.width
        && height == o.height && selected == o.selected && colour == o.colour && values == o.values;
}

void SampleList::collectShown(Shown& into) const
{
    const auto* m = map();
    into.map = m;
    into.changes = proc.libraryChanges.load();
    into.slot = slot;
    into.scroll = scroll;
    into.width = getWidth();
    into.height = getHeight();
    into.selected = selected.get();
    into.colour = colour.getARGB();
    into.values.clear();
    if (m == nullptr)
        return;
    const auto& set = proc.sampleOverrides[slot + 1];
    // The rows paint draws: from the scroll position (paint keeps it in range), one past the
    // last whole row.
    const int count = (int) m->samples.size();
    // Clamps a local copy, since this method is const and the wheel can leave scroll beyond the
    // end until the next paint.
    const int first = juce::jlimit(0, std::max(0, count - visibleRows()), scroll);
    const int last = std::min(count, first + visibleRows() + 1);
    for (int r = first; r < last; ++r)
    {
        const int index = clampIndex(m->samples[(size_t) r]->index);
        into.values.push_back(set[0][index].load());
        into.values.push_back(set[1][index].load());
    }
}

void SampleList::followChanges()
{
    collectShown(now);
    // The first call always repaints, whatever the default-made snapshot holds.
    if (followedOnce && now == followed)
        return;
    // Swapping instead of copying hands the old vector back to be refilled on the next tick, and
    // clear() keeps its capacity, so a steady list does not allocate each time.
    std::swap(followed, now);
    followedOnce = true;
    repaint();
}

juce::String SampleList::emptyText(int forSlot)
{
    return forSlot == 0 ? "Nessun campione: AGGIUNGI FILE carica i tuoi (o scegli Pianoforte)."
                        : "Sorgente B: Nessuna. Scegli Moog, E7 o AGGIUNGI FILE.";
}

void SampleList::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour(col::screen);
    g.fillRoundedRectangle(0.0f, 0.0f, (float) w, (float) h, 8.0f);
    g.setColour(col::border);
    g.drawRoundedRectangle(0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 8.0f, 1.0f);

    const int hh = std::min(16, std::max(0, h - 12));
    g.setFont(font(9.0f, true));
    g.setColour(col::dim);
    g.drawText("NOTA", 8, 6, 44, hh, juce::Justification::centredLeft);
    g.drawText("CAMPIONE", 58, 6, 160, hh, juce::Justification::centredLeft);
    g.drawText("VOL", w - 112, 6, 50, hh, juce::Justification::centred);
    g.drawText("INTON.", w - 62, 6, 54, hh, juce::Justification::centred);

    const auto* m = map();
    const int count = m != nullptr ? (int) m->samples.size() : 0;
    if (count == 0)
    {
        g.setFont(font(11.0f, false));
        g.drawFittedText(emptyText(slot), juce::Rectangle<int>(14, 30, w - 28, h - 60), juce::Justification::centredTop, 3);
        return;
    }
    const int v = visibleRows();
    // This is where scroll gets its upper limit: follow and mouseWheelMove only keep it from going
    // below 0. mouseDown then works out rows from the corrected value.
    scroll = juce::jlimit(0, std::max(0, count - v), scroll);
    {
        juce::Graphics::ScopedSaveState state(g);
        // The loop draws one row more than fits, so that a partial row shows at the bottom; the
        // clip cuts it off 2 pixels above the lower edge.
        g.reduceClipRegion(2, headerHeight, w - 4, h - 28);
        const int last = std::min(count, scroll + v + 1);
        for (int r = scroll; r < last; ++r)
            paintRow(g, *m->samples[(size_t) r], headerHeight + rowHeight * (r - scroll), w);
    }
    // The condition also keeps count - v from being zero in the division below. At height 230 with
    // 40 samples and 10 rows, the track is 200 and the thumb 50 long; at the last scroll position,
    // 30, its top is 26 + 30 * 150 / 30 = 176, so it ends at 226, the end of the track.
    if (count > v)
    {
        const float track = (float) (h - 30);
        const float t = std::max(20.0f, track * (float) v / (float) count);
        const float top = (float) headerHeight + (float) scroll * (track - t) / (float) (count - v);
        g.setColour(col::track);
        g.fillRoundedRectangle((float) w - 5.0f, top, 3.0f, t, 1.5f);
    }
}

void SampleList::paintRow(juce::Graphics& g, const sg::Sample& s, int y, int w)
{
    // Selection is identity of the object: another sample with the same name and note is not
    // highlighted.
    const bool isSelected = selected.get() == &s;
    const float fy = (float) y, fw = (float) w;
    if (isSelected)
    {
        g.setColour(colour.withAlpha((juce::uint8) 0x24));
        g.fillRoundedRectangle(6.0f, fy, fw - 12.0f, 18.0f, 4.0f);
    }
    g.setColour(qzse::noteColour(s.note));
    g.fillRoundedRectangle(9.0f, fy + 5.0f, 8.0f, 8.0f, 2.0f);
    g.setColour(col::text);
    g.setFont(font(10.5f, true));
    g.drawText(qzsg::noteName(s.note), 21, y, 40, 18, juce::Justification::centredLeft);
    g.setColour(isSelected ? col::text : col::pillText);
    g.setFont(font(10.0f, false));
    g.drawText(juce::String::fromUTF8(s.name.c_str()), 58, y, std::max(0, w - 176), 18,
               juce::Justification::centredLeft, true);

    g.setColour(col::pill);
    g.fillRoundedRectangle(fw - 118.0f, fy + 2.0f, 50.0f, 14.0f, 3.0f);
    g.fillRoundedRectangle(fw - 64.0f, fy + 2.0f, 54.0f, 14.0f, 3.0f);
    const auto& set = proc.sampleOverrides[slot + 1];
    const int index = clampIndex(s.index);
    const float gain = set[0][index].load(), cents = set[1][index].load();
    g.setColour(colour.withAlpha((juce::uint8) 0x8C));
    // Maps the drag range of -24 to 12 onto the 50 pixel box, so a gain of 0 fills 24/36 of it,
    // about 33 pixels.
    g.fillRoundedRectangle(fw - 118.0f, fy + 13.0f, 50.0f * juce::jlimit(0.0f, 1.0f, (gain + 24.0f) / 36.0f), 3.0f, 1.5f);
    g.setColour(col::text);
    g.setFont(font(9.5f, false));
    g.drawText(gainText(gain), w - 118, y + 2, 50, 14, juce::Justification::centred);
    g.drawText(centsText(cents), w - 64, y + 2, 54, 14, juce::Justification::centred);
}

void SampleList::mouseDown(const juce::MouseEvent& e)
{
    // Cleared on every press, so that a press outside the value boxes cannot carry on an earlier
    // drag.
    dragIndex = -1;
    const auto* m = map();
    if (m == nullptr || e.y < headerHeight)
        return;
    // With scroll 3, a press at y = 70 gives 3 + 44 / 20 = row 5. Presses above the rows are
    // already refused, and the size check below refuses those past the last sample.
    const int row = scroll + (e.y - headerHeight) / rowHeight;
    if (row < 0 || row >= (int) m->samples.size())
        return;
    const auto s = m->samples[(size_t) row];
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        menu(row, s);
        return;
    }
    const int w = getWidth();
    // The index is checked because the cell is written without clamping; a sample outside the
    // table falls through to plain selection.
    if (e.x > w - valueColumns && s->index >= 0 && s->index < sg::kOverrideSlots)
    {
        dragCents = e.x > w - centsColumn;
        // The table is fixed at the press, so a drag keeps writing to the slot it began in even if
        // the edited slot changes meanwhile.
        dragTable = &overrides();
        auto& cell = (*dragTable)[dragCents ? 1 : 0][s->index];
        if (e.getNumberOfClicks() >= 2)
        {
            cell.exchange(0.0f);
            dragIndex = -1;
        }
        else
        {
            dragIndex = s->index;
            dragStart = cell.load();
        }
        repaint();
        return;
    }
    proc.selectedSample[slot].exchange(row);
    selected = s;
    if (onSelect)
        onSelect(s);
    repaint();
}

void SampleList::mouseDrag(const juce::MouseEvent& e)
{
    if (dragIndex < 0 || dragTable == nullptr)
        return;
    // Upward movement counts as positive. Each event starts again from dragStart and the whole
    // distance, so rounding errors do not add up: 25 pixels up take a gain of -3.0 to -0.5, and 10
    // cents to 22.5, rounded to 23.
    const float d = (float) juce::roundToInt((float) e.getMouseDownY() - e.position.y);
    if (dragCents)
        (*dragTable)[1][dragIndex].exchange(juce::jlimit(-100.0f, 100.0f, roundHalfAway(dragStart + 0.5f * d, 1.0f)));
    else
        (*dragTable)[0][dragIndex].exchange(juce::jlimit(-24.0f, 12.0f, roundHalfAway(dragStart + 0.1f * d, 0.1f)));
    repaint();
}

void SampleList::mouseUp(const juce::MouseEvent&)
{
    dragIndex = -1;
}

void SampleList::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A deltaY of 0.25 moves the list by 3 rows.
    scroll = std::max(0, scroll - (int) std::round(wheel.deltaY * 12.0f));
    repaint();
}

void SampleList::menu(int row, const sg::SamplePtr& sample)
{
    // The file actions need a map in either slot; for slot 0 the srcA parameter must also read 1.
    const bool extended = slot == 0 ? (qzse::plainValue(proc.apvts.getParameter("srcA")) == 1.0f && map() != nullptr)
                                    : map() != nullptr;
    juce::PopupMenu m;
    m.addSectionHeader(juce::String::fromUTF8(sample->name.c_str()));
    m.addItem(1, "Suona solo questo (SINGOLO)");
    m.addItem(2, "Azzera volume e intonazione");
    if (extended)
    {
        juce::PopupMenu notes;
        for (int o = 0; o <= 8; ++o)
        {
            juce::PopupMenu octave;
            // Octave o holds the twelve notes from 12 * (o + 1), so "Ottava 4" runs from 60 to 71.
            // The offset of 1000 keeps note ids clear of actions 1 to 4, and the callback takes it
            // off again: 1060 sets note 60.
            for (int n = 12 * (o + 1); n < 12 * (o + 2); ++n)
                octave.addItem(1000 + n, qzsg::noteName(n), true, n == sample->note);
            notes.addSubMenu("Ottava " + juce::String(o), octave);
        }
        m.addSubMenu(juce::String::fromUTF8("Nota d'origine"), notes);
        m.addSeparator();
        m.addItem(3, "Togli questo campione");
        m.addItem(4, "Togli tutti i campioni");
    }
    const int index = sample->index;
    // The path is fixed now, from the map the menu was opened on; an action that needs the row
    // acts only when the row still shows a sample of that file.
    const juce::String path = pathOfRow(row);
    juce::Component::SafePointer<SampleList> self(this);
    m.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self, row, index, path](int result) {
        if (self == nullptr || result == 0)
            return;
        if (result == 1)
            self->playOnly(row);
        else if (result == 2)
            self->resetValues(index);
        else if (result == 3)
            self->removeRow(row, path);
        else if (result == 4)
            self->removeAll();
        else if (result >= 1000)
            self->setRootNote(row, path, std::min(result - 1000, 127));
        self->repaint();
    });
}

// The row is stored before the parameter is switched on, so that single play does not begin with
// the previously chosen row.
void SampleList::playOnly(int row)
{
    proc.selectedSample[slot].exchange(row);
    qzse::setInGesture(proc.apvts.getParameter(slot == 0 ? "aSingle" : "bSingle"), 1.0f);
}

void SampleList::resetValues(int index)
{
    if (index < 0 || index >= sg::kOverrideSlots)
        return;
    overrides()[0][index].exchange(0.0f);
    overrides()[1][index].exchange(0.0f);
}

void SampleList::removeRow(int row, const juce::String& path)
{
    if (map() == nullptr || row >= (int) map()->samples.size())
        return;
    // Edits a copy; the rows follow once the loader's result has replaced the map. One entry is
    // removed at most, so a file listed twice keeps its other entry.
    auto list = proc.userFiles[(size_t) slot];
    if (path.isNotEmpty())
    {
        if (!rowStillMatches(row, path))
            return;
        for (int i = 0; i < list.size(); ++i)
            if (list.getReference(i).path == path)
            {
                list.remove(i);
                break;
            }
    }
    proc.userLoaders[(size_t) slot]->load(list);
}

void SampleList::removeAll()
{
    proc.userLoaders[(size_t) slot]->load({});
}

// Unlike removeRow, this changes every entry with the path. A new note can move the row when the
// map is sorted again, which is one reason the file is found by path and not by position.
void SampleList::setRootNote(int row, const juce::String& path, int note)
{
    if (path.isEmpty() || !rowStillMatches(row, path))
        return;
    auto list = proc.userFiles[(size_t) slot];
    for (auto& f : list)
        if (f.path == path)
            f.note = note;
    proc.userLoaders[(size_t) slot]->load(list);
}
} // namespace qzui
