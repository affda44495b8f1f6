/*
 * Prepares a private home folder during static initialisation, then offers the helpers that tests
 * use to drive a host and its instruments. The folder path goes into the environment, so a child
 * process adopts the same folder instead of making another. The lookups, setters and waits act
 * directly on the processor a test passes in. The waiting helpers pump the message loop, because
 * loads and captures finish through it.
 */
#include "ControlSupport.h"

#include "support/MessageLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace hostctl
{
namespace
{
constexpr const char* inheritedHome = "QZ_HOST_TEST_HOME";

// Runs before main: JUCE reads HOME whenever it resolves the data folder. A child process
// started by a test inherits the folder.
std::string makeHome()
{
    if (const char* given = std::getenv(inheritedHome))
        return given;
    // mkdtemp overwrites the X's in place, so the template has to be a writable string; afterwards
    // it holds the real path.
    std::string pattern = "/tmp/qz-host-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    setenv(inheritedHome, pattern.c_str(), 1);
    return pattern;
}

const std::string homePath = makeHome();
// The definition order matters: homePath is built first, and being destroyed last it is still
// valid when removeHomeAtExit deletes the folder.
const int homeSet = setenv("HOME", homePath.c_str(), 1);

struct RemoveHomeAtExit
{
    ~RemoveHomeAtExit()
    {
        // A child shares its parent's folder, so deleting it when the child exits would pull it
        // from under the parent.
        if (std::getenv("QZ_HOST_TEST_CHILD") == nullptr)
            juce::File(homePath).deleteRecursively();
    }
} removeHomeAtExit;

// The hash JUCE's VST3 host gives a plug-in class: over the four words of its class id.
int vst3ClassHash(juce::uint32 manufacturer, juce::uint32 plugin)
{
    const juce::uint32 words[] { 0xABCDEF01u, 0x9182FAEBu, manufacturer, plugin };
    juce::uint32 value = 0;
    for (auto w : words)
        value = value * 31u + w;
    return (int) value;
}

constexpr juce::uint32 fourCC(const char (&c)[5])
{
    // Packs the first letter highest: "Qzfx" gives 0x517A6678. Going through unsigned char stops a
    // negative char from spreading its sign over the other bytes.
    return ((juce::uint32) (unsigned char) c[0] << 24) | ((juce::uint32) (unsigned char) c[1] << 16)
           | ((juce::uint32) (unsigned char) c[2] << 8) | (juce::uint32) (unsigned char) c[3];
}
} // namespace

juce::File home()
{
    (void) homeSet;
    return juce::File(homePath);
}

juce::File bundleOf(const char* sharedObjectPath)
{
    // Three levels up: Name.vst3/Contents/architecture/Name.so leads to Name.vst3.
    return juce::File(sharedObjectPath).getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::PluginDescription synthDescription()
{
    static const juce::PluginDescription found = []
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> list;
        format.findAllTypesForFile(list, bundleOf(QZ_FIXTURE_SYNTH_SO).getFullPathName());
        return list.isEmpty() ? juce::PluginDescription() : *list.getFirst();
    }();
    return found;
}

juce::PluginDescription crashDescription()
{
    auto d = synthDescription();
    d.name = "QZ Fixture Crash";
    d.descriptiveName = d.name;
    d.fileOrIdentifier = bundleOf(QZ_FIXTURE_CRASH_SO).getFullPathName();
    // The copied id belongs to the synth, so it is replaced by the hash of the crashing fixture's
    // own class.
    d.uniqueId = vst3ClassHash(fourCC("Qzfx"), fourCC("Qfs3"));
    d.deprecatedUid = 0;
    return d;
}

void setPlain(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    // An unknown identifier is ignored without a sign, so a misspelt one leaves the default in
    // force.
    if (auto* p = tree.getParameter(id))
        p->setValueNotifyingHost(p->convertTo0to1(plain));
}

juce::AudioProcessorParameter* hostedParam(juce::AudioProcessor& instrument, const juce::String& name)
{
    for (auto* p : instrument.getParameters())
        if (p->getName(100) == name)
            return p;
    return nullptr;
}

juce::String hostedId(juce::AudioProcessor& instrument, const juce::String& name)
{
    auto* p = hostedParam(instrument, name);
    return p != nullptr ? QZDornaProcessor::paramIdentity(*p) : juce::String();
}

bool setHosted(juce::AudioProcessor& instrument, const juce::String& name, float normalised)
{
    auto* p = hostedParam(instrument, name);
    if (p == nullptr)
        return false;
    p->setValueNotifyingHost(normalised);
    return true;
}

bool loadAndWait(QZDornaProcessor& host, int lane, const juce::PluginDescription& d, const juce::MemoryBlock& state)
{
    host.loadSlot(lane, d, state);
    auto& slot = host.slots[(size_t) (lane > 0 ? 1 : 0)];
    // The loading flag also falls after a failed load; the instance tells success from failure.
    return qztest::pumpUntil([&] { return !slot.loading; }, 20000) && slot.instance != nullptr;
}

bool waitForCapture(QZDornaProcessor& host, int lane, int timeoutMs)
{
    auto& capturer = host.capturers[(size_t) lane];
    // The completion, posted by the run's last act, replaces the request's "Catturo ..." text.
    return qztest::pumpUntil([&]
    {
        // A stopped thread is not enough, since the status changes later on the message loop. With
        // no capture requested, this returns true at once.
        return !capturer.isThreadRunning() && !host.captureStatus[lane].startsWith("Catturo ");
    }, timeoutMs);
}

juce::File writeTone(const juce::File& file, double hz, double seconds, double rate)
{
    const int frames = (int) (seconds * rate);
    juce::AudioBuffer<float> tone(1, frames);
    for (int i = 0; i < frames; ++i)
        tone.setSample(0, i, 0.5f * (float) std::sin(juce::MathConstants<double>::twoPi * hz * i / rate));
    // A FileOutputStream opened on an existing file appends to it, so the old file goes first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the WAV header when it is destroyed on return, so
    // the caller gets a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), rate, 1, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer(tone, 0, frames);
    return file;
}
} // namespace hostctl
