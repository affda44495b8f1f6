// The two slots' own sample maps: captured maps from the host, the user's files through the
// slot loaders, and the retirement that keeps a replaced map alive while the audio thread
// may still read it.
#include "sorvel/SorvelProcessor.h"

#include "sorvel/ParamWrites.h"
#include "sorvel/SampleFolder.h"

#include <map>
#include <string>

namespace
{
bool hasSamples(const std::shared_ptr<sg::KeyMap>& map)
{
    return map != nullptr && !map->samples.empty();
}

bool sameFile(const qzsg::UserFile& a, const qzsg::UserFile& b)
{
    return a.path == b.path;
}

// The requested list with each entry that loaded replaced by its loaded form (with the root
// note found for it) and each one that did not marked missing. Falls back to the loaded list
// when the two do not line up (the delivery of a load that was overtaken).
juce::Array<qzsg::UserFile> markMissing(const juce::Array<qzsg::UserFile>& requested,
                                        const juce::Array<qzsg::UserFile>& loaded)
{
    juce::Array<qzsg::UserFile> result;
    int next = 0;
    for (const auto& wanted : requested)
    {
        if (next < loaded.size() && sameFile(loaded.getReference(next), wanted))
        {
            auto entry = loaded.getReference(next++);
            entry.missing = false;
            result.add(entry);
        }
        else
        {
            auto entry = wanted;
            entry.missing = true;
            result.add(entry);
        }
    }
    return next == loaded.size() ? result : loaded;
}
} // namespace

juce::Array<qzsg::UserFile> QZSorvelProcessor::listToExtend(int slot) const
{
    const auto& loader = *userLoaders[(size_t) slot];
    return loader.isBusy() ? loader.latestList() : userFiles[(size_t) slot];
}

void QZSorvelProcessor::addUserFiles(int slot, const juce::Array<juce::File>& files)
{
    slot = slot > 0 ? 1 : 0;
    auto list = listToExtend(slot);
    bool searchCut = false;
    for (const auto& f : files)
    {
        if (list.size() >= maxUserFiles)
            break;
        if (f.isDirectory())
            searchCut = !qzsg::addSampleFolder(f, list, maxUserFiles) || searchCut;
        else
            list.add({ f.getFullPathName(), -1 });
    }
    list.removeRange(maxUserFiles, list.size());
    folderSearchCut[slot] = searchCut;
    userOwned[slot] = !list.isEmpty();
    startUserLoad(slot, list);

    if (slot == 0)
        qzsg::setPlainNotifying(apvts, "srcA", 1.0f);
    else if (auto* srcB = dynamic_cast<juce::AudioParameterChoice*>(apvts.getParameter("srcB")))
        qzsg::setPlainNotifying(*srcB, (float) (srcB->choices.size() - 1));
}

void QZSorvelProcessor::installMap(int slot, std::shared_ptr<sg::KeyMap> map)
{
    auto& current = slotMaps[(size_t) slot];
    if (current != nullptr)
        retired.push_back({ current, blockCounter.load() });
    current = hasSamples(map) ? std::move(map) : nullptr;
    slotMapPtrs[slot].store(current.get(), std::memory_order_release);
    ++libraryChanges;
}

void QZSorvelProcessor::clearOverrides(int set)
{
    for (auto& table : sampleOverrides[set])
        for (auto& v : table)
            v = 0.0f;
}

void QZSorvelProcessor::carryOverridesByName(int slot, const sg::KeyMap* newMap)
{
    auto& set = sampleOverrides[slot + 1];
    std::map<std::string, std::pair<float, float>> byName;
    if (const auto& old = slotMaps[(size_t) slot])
        for (const auto& sample : old->samples)
            if (sample != nullptr && sample->index >= 0 && sample->index < overrideSize)
                byName[sample->name] = { set[0][sample->index].load(), set[1][sample->index].load() };
    applyOverridesByName(slot, newMap, byName);
}

void QZSorvelProcessor::applyOverridesByName(int slot, const sg::KeyMap* newMap,
                                             const std::map<std::string, std::pair<float, float>>& byName)
{
    auto& set = sampleOverrides[slot + 1];
    clearOverrides(slot + 1);
    if (newMap == nullptr || byName.empty())
        return;
    for (const auto& sample : newMap->samples)
    {
        if (sample == nullptr || sample->index < 0 || sample->index >= overrideSize)
            continue;
        if (const auto found = byName.find(sample->name); found != byName.end())
        {
            set[0][sample->index] = found->second.first;
            set[1][sample->index] = found->second.second;
        }
    }
}

// The list asked for becomes the slot's list at once: a save before the delivery writes it, and
// a restore compares with it.
void QZSorvelProcessor::startUserLoad(int slot, const juce::Array<qzsg::UserFile>& list)
{
    setUserFiles(slot, list);
    userLoaders[(size_t) slot]->load(list);
}

void QZSorvelProcessor::setUserFiles(int slot, juce::Array<qzsg::UserFile> list)
{
    const std::lock_guard<std::mutex> guard(userFilesLock);
    userFiles[(size_t) slot].swapWith(list);
}

void QZSorvelProcessor::onUserLoadDone(int slot, std::shared_ptr<sg::KeyMap> map, juce::Array<qzsg::UserFile> loaded,
                                       int run)
{
    auto& loader = *userLoaders[(size_t) slot];
    // A load abandoned by setExternalMap or overtaken by a newer list must not install
    // anything; the newer load delivers its own result.
    if (!loader.isCurrent(run))
        return;
    loader.markDelivered();

    if (keepOverrides[slot])
    {
        keepOverrides[slot] = false;
        applyOverridesByName(slot, map.get(), restoredOverrides[(size_t) slot]);
        restoredOverrides[(size_t) slot].clear();
    }
    else
        carryOverridesByName(slot, map.get());

    const int count = map != nullptr ? (int) map->samples.size() : 0;
    installMap(slot, std::move(map));
    setUserFiles(slot, markMissing(loader.files, loaded));
    userOwned[slot] = !userFiles[(size_t) slot].isEmpty();
    const int old = selectedSample[slot].load();
    selectedSample[slot] = juce::jlimit(0, juce::jmax(count, 1) - 1, old);
}

void QZSorvelProcessor::setExternalMap(int slot, std::shared_ptr<sg::KeyMap> map)
{
    const int s = slot > 0 ? 1 : 0;
    userLoaders[(size_t) s]->abandon();
    installMap(s, std::move(map));
    setUserFiles(s, {});
    userOwned[s] = false;
    clearOverrides(s + 1);
    selectedSample[s] = 0;
}

bool QZSorvelProcessor::holdsUserFiles(int slot) const
{
    return userOwned[slot > 0 ? 1 : 0];
}
