/*
 * Collects sample files from a folder tree into a slot's list, picking them by extension and
 * stopping early when the list is full, the caller asks, or a cap is reached.
 */
#include "sorvel/SampleFolder.h"

namespace qzsg
{
namespace
{
constexpr int maxEntriesVisited = 100000;
constexpr juce::uint32 maxSearchMs = 2000;
} // namespace

const char* const folderSearchCutText = "Cartella troppo grande: alcuni file non sono stati aggiunti";

bool isSampleFile(const juce::File& f)
{
    static const juce::StringArray extensions { ".wav", ".aif", ".aiff", ".flac", ".mp3", ".ogg" };
    return extensions.contains(f.getFileExtension().toLowerCase());
}

bool addSampleFolder(const juce::File& folder, juce::Array<UserFile>& list, int capacity,
                     const std::function<bool()>& shouldStop)
{
    const auto started = juce::Time::getMillisecondCounter();
    int visited = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles,
                                                           juce::File::FollowSymlinks::noCycles))
    {
        // A full list or a requested stop returns true, because false is kept for the two caps.
        if (list.size() >= capacity || (shouldStop && shouldStop()))
            return true;
        // Files of every kind count, not just samples. The unsigned difference stays right when
        // the millisecond counter wraps.
        if (++visited > maxEntriesVisited || juce::Time::getMillisecondCounter() - started > maxSearchMs)
            return false;
        if (isSampleFile(entry.getFile()))
            list.add({ entry.getFile().getFullPathName(), -1 });
    }
    return true;
}
} // namespace qzsg
