/*
 * Builds a complete host in process and drives it by direct calls, with no audio device. The
 * constructor prepares it, so a rig can load fixtures and render at once. Loading scans a bundle
 * for its description, hands that to a lane's slot and turns the message loop until the slot
 * answers; rendering runs the processor on one buffer that every block reuses. The rate and block
 * size last given to prepare also set the pitch map's rate and how many blocks a timed run takes.
 */
#include "HostRig.h"

#include "ControlSupport.h"

#include "support/FixtureState.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <string>

namespace qzhost
{
namespace
{
juce::File bundleOf(const char* sharedObjectPath)
{
    // Three levels up from the binary is the bundle root: Foo.vst3/Contents/x86_64-linux/Foo.so
    // gives Foo.vst3.
    return juce::File(sharedObjectPath).getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::PluginDescription describe(const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    // A bundle with several types yields its first; one with none yields a blank description.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}
} // namespace

juce::File synthBundle() { return bundleOf(QZ_FIXTURE_SYNTH_SO); }
juce::File monoBundle() { return bundleOf(QZ_FIXTURE_MONO_SO); }
juce::File hugeBundle() { return bundleOf(QZ_FIXTURE_HUGE_SO); }

std::shared_ptr<sg::KeyMap> toneMap(double sampleRate, int seconds)
{
    auto map = std::make_shared<sg::KeyMap>();
    for (int k = 0; k < 4; ++k)
    {
        auto s = std::make_shared<sg::Sample>();
        s->name = "tone" + std::to_string(k) + ".wav";
        s->note = 36 + 12 * k;
        s->channels = 2;
        s->sampleRate = sampleRate;
        s->frames = (int) sampleRate * seconds;
        s->data.resize((size_t) s->frames * 2);
        for (int i = 0; i < s->frames; ++i)
        {
            // The two sines sum to at most 11000, which fits int16_t, and 11000 / 32768 is about
            // 0.336, hence the peak of 0.34 below.
            const auto v = (int16_t) (8000.0 * std::sin(0.01 * i * (k + 1)) + 3000.0 * std::sin(0.037 * i));
            s->data[(size_t) i * 2] = s->data[(size_t) i * 2 + 1] = v;
        }
        s->peak = 0.34f;
        // Half a second is kept outside the loop at each end: at 48000 Hz and 4 seconds it runs
        // from frame 24000 to 168000. The length must exceed one second, or the loop is empty.
        s->loopStart = (int) sampleRate / 2;
        s->loopEnd = s->frames - (int) sampleRate / 2;
        map->samples.push_back(s);
    }
    map->index();
    return map;
}

HostRig::HostRig(double sampleRate, int blockSize) : rate(sampleRate), size(blockSize)
{
    (void) hostctl::home(); // the suite's private home folder holds the host's data folder
    processor = std::make_unique<QZDornaProcessor>();
    prepare(sampleRate, blockSize);
}

HostRig::~HostRig()
{
    processor.reset();
    qztest::runPosted(); // lets queued completions find the host gone
}

void HostRig::prepare(double sampleRate, int blockSize)
{
    rate = sampleRate;
    size = blockSize;
    processor->prepareToPlay(sampleRate, blockSize);
    out.setSize(2, std::max(1, blockSize));
}

bool HostRig::load(int lane, const juce::File& bundle)
{
    // A lane that does not play live captures a newly loaded instrument by itself: these tests
    // play the instrument, so the lane is live from the start.
    set(lane == 0 ? "aLive" : "bLive", 1.0f);
    bool done = false, ok = false;
    processor->slots[(size_t) lane].load(describe(bundle), {}, [&](bool good, const juce::String&) {
        ok = good;
        done = true;
    });
    qztest::pumpUntil([&] { return done; }, 20000);
    qztest::pumpFor(50);
    processor->alignLatency();
    // A load that times out leaves ok false; one that succeeds still counts only if no capture is
    // running on the lane.
    ok = ok && !processor->capturers[(size_t) lane].isThreadRunning();
    return ok;
}

void HostRig::set(const juce::String& id, float plain)
{
    auto* p = processor->apvts.getParameter(id);
    jassert(p != nullptr);
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

void HostRig::setSorvel(const juce::String& id, float plain)
{
    auto* p = processor->sorvel->apvts.getParameter(id);
    jassert(p != nullptr);
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

// Sets every parameter whose name matches; an empty lane or an unknown name changes nothing.
void HostRig::setFixture(int lane, const juce::String& name, float normalised)
{
    if (auto* inst = instance(lane))
        for (auto* p : inst->getParameters())
            if (p->getName(64) == name)
                p->setValueNotifyingHost(normalised);
}

juce::AudioPluginInstance* HostRig::instance(int lane)
{
    return processor->slots[(size_t) lane].instance.get();
}

juce::StringArray HostRig::midiLog(int lane)
{
    auto* inst = instance(lane);
    return inst != nullptr ? qztest::fixtureMidiLog(*inst) : juce::StringArray();
}

void HostRig::captureTones(int lane)
{
    // The map and the flag go in before Live goes off, so the lane has its capture by the time it
    // needs it.
    processor->sorvel->setExternalMap(lane, toneMap(rate));
    processor->captured[lane].store(true);
    set(lane == 0 ? "aLive" : "bLive", 0.0f);
}

juce::AudioBuffer<float>& HostRig::block(juce::MidiBuffer& midi, int n)
{
    const int frames = n < 0 ? size : n;
    if (out.getNumSamples() != frames)
        out.setSize(2, frames, false, false, true);
    processor->processBlock(out, midi);
    return out;
}

juce::AudioBuffer<float>& HostRig::block(int n)
{
    juce::MidiBuffer none;
    return block(none, n);
}

void HostRig::run(double seconds)
{
    // Rounds up to whole blocks: 1 second at 48000 Hz in blocks of 512 is 93.75, so 94 run.
    const int blocks = (int) std::ceil(seconds * rate / size);
    for (int b = 0; b < blocks; ++b)
        block();
}
} // namespace qzhost
