// The built application against a real audio server with no sound card: a private JACK server
// with the dummy driver, the application started on it through its settings file, a MIDI note
// sent from a JACK client of the test and the application's output recorded by the same client.
#include "AppOnScreen.h"
#include "JackHarness.h"

#include "host/QZDornaProcessor.h"
#include "support/MessageLoop.h"
#include "widgets/Palette.h"

#include "support/Needs.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>

namespace
{
constexpr int rate = 48000;
constexpr int period = 512;

// Waits for the application's JACK ports: its audio outputs and its MIDI input.
bool waitForPorts(qztest::JackProbe& probe, juce::StringArray& outs, juce::String& midiIn)
{
    for (int waited = 0; waited < 30000; waited += 200)
    {
        // A client that has just gone may still hold the plain name for a moment: JACK then
        // numbers the new one.
        outs = probe.ports("^QZ-Dorna(-[0-9]+)?:out_", JackPortIsOutput);
        const auto midi = probe.ports("^QZ-Dorna MIDI(-[0-9]+)?:midi_in", JackPortIsInput);
        if (outs.size() >= 2 && midi.size() == 1)
        {
            midiIn = midi[0];
            return true;
        }
        juce::Thread::sleep(200);
    }
    return false;
}

double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt(sum / (double) (to - from)) : 0.0;
}

// The number of upward zero crossings per second over a stretch: the pitch of a clean tone.
double crossingRate(const std::vector<float>& x, size_t from, size_t to, int sampleRate)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            ++crossings;
    return crossings * (double) sampleRate / (double) (to - from);
}

// A session with the fixture instrument in lane A, played live, made by the host itself in
// this process (with the private HOME, so the program's files go there).
juce::String sessionWithFixtureInLaneA(const juce::File& home)
{
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> found;
    vst3.findAllTypesForFile(found, juce::File(QZ_FIXTURE_SYNTH_SO).getParentDirectory().getParentDirectory()
                                        .getParentDirectory().getFullPathName());
    if (found.isEmpty())
        return {};
    juce::MemoryBlock state;
    {
        QZDornaProcessor host;
        host.loadSlot(0, *found[0], {});
        if (!qztest::pumpUntil([&] { return host.slots[0].instance != nullptr; }, 10000))
            return {};
        for (auto* p : host.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p); withId && withId->paramID == "aLive")
                withId->setValueNotifyingHost(1.0f);
        // The default sound's delay and reverb would carry the note on for seconds: without them
        // what follows the note-off is the instrument's own short release.
        for (const char* effect : { "dlyOn", "revOn" })
            if (auto* p = host.sorvel->apvts.getParameter(effect))
                p->setValueNotifyingHost(0.0f);
        host.getStateInformation(state);
    }
    return state.toBase64Encoding();
}

bool allFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}
} // namespace

// Each case: a private HOME with the shell's settings, the application started on the test's
// JACK server, and the test's client wired to its MIDI input and audio outputs.
class ApplicationOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QZ_NEEDS(std::getenv("DISPLAY") != nullptr) << "no X display (the test command starts Xvfb)";
        auto& server = qztest::JackServer::shared(rate, period);
        QZ_NEEDS(server.running()) << "no JACK server for this test: " << server.failure();
        ASSERT_TRUE(home.createDirectory());
        qzui::col::applyTheme(true); // a fresh HOME has no theme file: the dark set
    }

    void TearDown() override
    {
        app.reset();
        home.deleteRecursively();
    }

    void startAndConnect(const juce::String& session, qztest::JackProbe& probe)
    {
        ASSERT_TRUE(qztest::writeJackSettings(home, rate, period, session));
        app = std::make_unique<qztest::RunningApp>(home, juce::SystemStats::getEnvironmentVariable("DISPLAY", {}));
        ASSERT_TRUE(app->started());
        ASSERT_TRUE(probe.open("qz-probe"));
        juce::StringArray outs;
        juce::String midiIn;
        ASSERT_TRUE(waitForPorts(probe, outs, midiIn)) << "the application never showed its JACK ports";
        ASSERT_TRUE(probe.connect(probe.midiPortName(), midiIn));
        ASSERT_TRUE(probe.connect(outs[0], probe.inputPortName(0)));
        ASSERT_TRUE(probe.connect(outs[1], probe.inputPortName(1)));
    }

    static bool waitForRestoredLane()
    {
        const qztest::XDriver x(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}));
        const auto window = x.waitForWindow("QZ-Dorna", 60000);
        if (!window)
            return false;
        const qztest::EditorOnScreen editor(window.bounds);
        if (!qztest::waitForMixPage(x, editor, 30000))
            return false;
        const auto& r = qztest::mixCapturePill;
        const auto pill = editor.area(r.getX(), r.getY(), r.getWidth(), r.getHeight());
        return qztest::waitUntil([&] { return qztest::capturePillShows(x.grab(pill), editor.scale(), "CATTURA", false, true); },
                                 60000);
    }

    juce::TemporaryFile homeDir;
    const juce::File home = homeDir.getFile();
    std::unique_ptr<qztest::RunningApp> app;
};

TEST_F(ApplicationOnJack, PlaysIntoTheServerAndTakesMidiFromIt)
{
    qztest::JackProbe probe(3.0);
    startAndConnect({}, probe);
    if (HasFatalFailure())
        return;

    // A note held from 0.5 s to 1.5 s, on channel 1: with no instrument nothing sounds.
    probe.start({ { rate / 2, { 0x90, 69, 100 } }, { rate * 3 / 2, { 0x80, 69, 0 } } });
    ASSERT_TRUE(probe.waitUntilDone(20000)) << "the server stopped running the test's client";
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE(allFinite(probe.channel(c)));
        EXPECT_LT(rms(probe.channel(c), 0, probe.channel(c).size()), 1.0e-4);
    }
}

TEST_F(ApplicationOnJack, PlaysTheLaneInstrumentAtTheNotesPitchWhileTheNoteIsHeld)
{
    const auto session = sessionWithFixtureInLaneA(home);
    ASSERT_TRUE(session.isNotEmpty()) << "the host could not load the fixture instrument";
    qztest::JackProbe probe(8.0);
    startAndConnect(session, probe);
    if (HasFatalFailure())
        return;
    // The session's lane restore runs after start-up: the lane is ready once it holds its
    // instrument again, which its capture pill on the mix page shows by being enabled (a lane
    // that plays live is not captured by itself, so the pill offers a capture).
    ASSERT_TRUE(waitForRestoredLane()) << "the restored lane never showed its instrument";

    // A4 held from 0.5 s to 1.5 s, then 6.5 s of listening.
    probe.start({ { rate / 2, { 0x90, 69, 100 } }, { rate * 3 / 2, { 0x80, 69, 0 } } });
    ASSERT_TRUE(probe.waitUntilDone(20000)) << "the server stopped running the test's client";

    const auto& left = probe.channel(0);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(allFinite(probe.channel(c)));
    const auto at = [](double seconds) { return (size_t) (seconds * rate); };
    const double held = rms(left, at(0.7), at(1.4));
    EXPECT_GT(held, 0.1) << "the note did not sound";
    EXPECT_NEAR(crossingRate(left, at(0.7), at(1.4), rate), 440.0, 440.0 * 0.01);
    EXPECT_NEAR(crossingRate(probe.channel(1), at(0.7), at(1.4), rate), 440.0, 440.0 * 0.01);
    EXPECT_LT(rms(left, 0, at(0.4)), 1.0e-4) << "sound before the note";
    // The instrument stops at the note-off: a few tens of milliseconds of release, then silence.
    EXPECT_LT(rms(left, at(1.7), at(2.7)), held * 1.0e-3) << "the note went on after its note-off";
    EXPECT_LT(rms(left, at(7.0), at(8.0)), held * 1.0e-3) << "the sound never died away";
}
