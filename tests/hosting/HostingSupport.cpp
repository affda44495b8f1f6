#include "HostingSupport.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace qzhosting
{
namespace
{
constexpr const char* inheritedHome = "QZ_HOSTING_TEST_HOME";

// Runs before main: JUCE reads HOME whenever it resolves the data folder or "~".
std::string makeHome()
{
    if (const char* given = std::getenv(inheritedHome))
        return given;
    std::string pattern = "/tmp/qz-hosting-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    setenv(inheritedHome, pattern.c_str(), 1);
    return pattern;
}

const std::string homePath = makeHome();

// JUCE opens libX11 itself when a window appears and closes it at shutdown; what libX11 still
// holds then is out of the leak checker's sight and reported as leaked. Kept mapped, it is seen.
void* const keptX11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NODELETE);
const int homeSet = setenv("HOME", homePath.c_str(), 1);

struct RemoveHomeAtExit
{
    ~RemoveHomeAtExit()
    {
        if (std::getenv("QZ_HOSTING_CHILD") == nullptr)
            juce::File(homePath).deleteRecursively();
    }
} removeHomeAtExit;
} // namespace

juce::File home()
{
    (void) homeSet;
    (void) keptX11;
    return juce::File(homePath);
}

void clearHome()
{
    for (const auto& child : home().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();
}

juce::File bundleOf(const char* sharedObjectPath)
{
    return juce::File(sharedObjectPath).getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::File installBundle(const char* sharedObjectPath)
{
    const auto source = bundleOf(sharedObjectPath);
    const auto folder = home().getChildFile(".vst3");
    folder.createDirectory();
    const auto copy = folder.getChildFile(source.getFileName());
    source.copyDirectoryTo(copy);
    return copy;
}

juce::PluginDescription describe(const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

juce::File synthBundle() { return bundleOf(QZ_FIXTURE_SYNTH_SO); }
juce::File monoBundle() { return bundleOf(QZ_FIXTURE_MONO_SO); }
} // namespace qzhosting
