// The host tests run in a home folder of their own: the host's shared catalogue reads and writes
// its list file in the data folder under HOME, which JUCE reads whenever it resolves it.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace
{
std::string makeHome()
{
    std::string pattern = "/tmp/qz-host-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    setenv("HOME", pattern.c_str(), 1);
    return pattern;
}

const std::string homePath = makeHome();

struct RemoveHomeAtExit
{
    ~RemoveHomeAtExit() { juce::File(homePath).deleteRecursively(); }
} removeHomeAtExit;
} // namespace
