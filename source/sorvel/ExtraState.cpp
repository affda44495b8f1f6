// The part of the state that is not held in parameters: selections, the cell grid, the user
// file lists and the per-sample overrides, as the value tree "EXTRA".
#include "sorvel/SorvelProcessor.h"

#include "sorvel/OverrideText.h"

#include <algorithm>
#include <vector>

namespace
{
// Writing and reading share these names, so changing one means that states saved before no longer
// match it.
const juce::Identifier extraId { "EXTRA" };
const juce::Identifier userTag { "USER" };
const juce::Identifier fileTag { "F" };
const juce::Identifier overrideTag { "OV" };
const juce::Identifier slotProp { "slot" };
const juce::Identifier setProp { "set" };
const juce::Identifier dataProp { "data" };
const juce::Identifier pathProp { "path" };
const juce::Identifier noteProp { "note" };
const juce::Identifier missingProp { "missing" };
constexpr int maxSelection = 1023;

juce::ValueTree userTree(int slot, const juce::Array<qzsg::UserFile>& files)
{
    juce::ValueTree user(userTag, { { slotProp, slot } });
    for (const auto& f : files)
    {
        juce::ValueTree entry(fileTag, { { pathProp, f.path }, { noteProp, f.note } });
        // Written only when true; an entry without the property is one whose file was not missing.
        if (f.missing)
            entry.setProperty(missingProp, true, nullptr);
        user.appendChild(entry, nullptr);
    }
    return user;
}

// Takes the word true in any case or a number other than zero, since a flag may come back from
// saved text in either form.
bool readFlag(const juce::var& v)
{
    const auto text = v.toString().trim();
    return text.equalsIgnoreCase("true") || qzsg::leadingInteger(text) != 0;
}

juce::Array<qzsg::UserFile> readUserList(const juce::ValueTree& user, int capacity)
{
    juce::Array<qzsg::UserFile> list;
    for (const auto& f : user)
    {
        // Entries beyond the capacity are dropped and the first ones kept.
        if (list.size() >= capacity)
            break;
        // An entry without a note gets -1, which keeps it apart from a stored note of 0.
        const int note = f.hasProperty(noteProp) ? qzsg::leadingInteger(f.getProperty(noteProp).toString()) : -1;
        list.add({ f.getProperty(pathProp).toString(), note, readFlag(f.getProperty(missingProp)) });
    }
    return list;
}

// Order counts, but the missing mark does not: lists that differ only in that mark are the same.
bool sameList(const juce::Array<qzsg::UserFile>& a, const juce::Array<qzsg::UserFile>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.getReference(i).path != b.getReference(i).path || a.getReference(i).note != b.getReference(i).note)
            return false;
    return true;
}

// The names of the samples of the map a saved list was loaded into, in the map's order: the
// files that loaded, named after the file, kept in list order within equal root notes.
std::vector<std::string> savedSampleNames(const juce::Array<qzsg::UserFile>& saved)
{
    // Points into saved, which must stay unchanged until the names are taken.
    std::vector<const qzsg::UserFile*> loaded;
    for (const auto& f : saved)
        if (!f.missing)
            loaded.push_back(&f);
    // Stability matters because a position in this order is an override index. Files A, B and C
    // with notes 60, 48 and 60 become B, A, C, so index 1 means A.
    std::stable_sort(loaded.begin(), loaded.end(), [](auto* a, auto* b) { return a->note < b->note; });
    std::vector<std::string> names;
    for (const auto* f : loaded)
        names.push_back(juce::File::createFileWithoutCheckingPath(f->path).getFileName().toStdString());
    return names;
}

int readSelection(const juce::ValueTree& extra, const juce::Identifier& id)
{
    // Negative numbers become 0 and 1500 becomes 1023.
    return juce::jlimit(0, maxSelection, qzsg::leadingInteger(extra.getProperty(id).toString()));
}
} // namespace

juce::ValueTree QZSorvelProcessor::extraState() const
{
    juce::ValueTree extra(extraId);
    extra.setProperty("sel0", selectedSample[0].load(), nullptr);
    extra.setProperty("sel1", selectedSample[1].load(), nullptr);
    extra.setProperty("cells", qzsg::cellsToText(engine.cellsShown), nullptr);
    {
        // The lock covers just the copying of the file lists into the tree; the overrides are
        // turned into text after it is released.
        const std::lock_guard<std::mutex> guard(userFilesLock);
        for (int s = 0; s < numSlots; ++s)
            extra.appendChild(userTree(s, userFiles[(size_t) s]), nullptr);
    }
    // Appended after the USER children, an order that applyExtraState counts on when it reads the
    // tree back.
    for (int set = 0; set < 3; ++set)
        extra.appendChild(juce::ValueTree(overrideTag, { { setProp, set },
                                                         { dataProp, qzsg::overridesToText(sampleOverrides[set][0],
                                                                                           sampleOverrides[set][1]) } }),
                          nullptr);
    return extra;
}

// Restores what extraState wrote, reading numbers through text. An invalid tree changes nothing. A
// slot's files are loaded again only if its saved list differs from the current one.
void QZSorvelProcessor::applyExtraState(const juce::ValueTree& extra)
{
    if (!extra.isValid())
        return;
    selectedSample[0] = readSelection(extra, "sel0");
    selectedSample[1] = readSelection(extra, "sel1");

    // Text that cellsFromText turns down publishes nothing, so the pattern in use stays.
    if (sg::CellPattern::Grid cells {}; qzsg::cellsFromText(extra.getProperty("cells").toString(), cells))
        engine.cellsPattern.publish(cells);

    // Cleared before the children are read, so a set without an OV child does not keep overrides
    // from the previous state.
    for (int set = 0; set < 3; ++set)
        clearOverrides(set);

    bool reloading[2] { false, false };
    juce::Array<qzsg::UserFile> reloaded[2];
    for (const auto& child : extra)
    {
        if (child.hasType(overrideTag))
        {
            // A number outside 0..2 is pulled to the nearest set, which keeps the array index in
            // range.
            const int set = juce::jlimit(0, 2, qzsg::leadingInteger(child.getProperty(setProp).toString()));
            qzsg::overridesFromText(child.getProperty(dataProp).toString(), sampleOverrides[set][0],
                                    sampleOverrides[set][1]);
        }
        else if (child.hasType(userTag))
        {
            const int s = qzsg::leadingInteger(child.getProperty(slotProp).toString()) > 0 ? 1 : 0;
            auto list = readUserList(child, maxUserFiles);
            userOwned[s] = !list.isEmpty(); // the saved state decides, whatever arrives first
            // The slot already has these files, so its overrides apply by index as they are and
            // need no keying by name.
            if (sameList(list, userFiles[(size_t) s]))
                continue;
            // Set before startUserLoad, so that the flag is already in place when the load begins.
            keepOverrides[s] = true;
            reloading[s] = true;
            reloaded[s] = list;
            startUserLoad(s, list);
        }
    }
    // Every set is read by now (they follow the lists), so the reloaded slots' overrides can
    // be keyed by the names the saved indices stood for.
    for (int s = 0; s < numSlots; ++s)
        if (reloading[s])
            rememberRestoredOverrides(s, reloaded[s]);
}

// Stores a slot's overrides under file names, so they can be found again if the indices differ
// after loading, for example because a file is now missing. Slot 0 reads set 1 and slot 1 reads
// set 2; set 0 is not keyed here. If two files share a name, the later one with a value other than
// zero takes the entry.
void QZSorvelProcessor::rememberRestoredOverrides(int slot, const juce::Array<qzsg::UserFile>& savedList)
{
    auto& byName = restoredOverrides[(size_t) slot];
    byName.clear();
    const auto names = savedSampleNames(savedList);
    const auto& set = sampleOverrides[slot + 1];
    // Samples past overrideSize have no override to read, and those with both values at zero get
    // no entry.
    for (size_t i = 0; i < names.size() && i < (size_t) overrideSize; ++i)
        if (set[0][i].load() != 0.0f || set[1][i].load() != 0.0f)
            byName[names[i]] = { set[0][i].load(), set[1][i].load() };
}
