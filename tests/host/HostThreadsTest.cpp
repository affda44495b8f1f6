// The host prepared and saved from a thread of the host's own, as a plug-in shell may do it,
// while the message thread runs the timer, restores sessions, loads and removes lanes and
// renames macros. Under ThreadSanitizer these are the race tests; a deadlock ends the run.
#include "ControlSupport.h"
#include "HostRig.h"
#include "SavedSession.h"
#include "host_editor/QZDornaEditor.h"
#include "platform/SafeXml.h"
#include "support/MessageLoop.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
using qzhost::HostRig;
using qztest::blobOf;
using namespace std::chrono_literals;

// Runs `work` on a thread of its own while the message loop turns (with `alongside` called on
// the message thread between turns); false when it did not finish within the timeout. The loop
// turns on until the thread ends, as the thread's calls wait for it (the watchdog ends a hang).
bool runBeside(const std::function<void()>& work, const std::function<void()>& alongside = {},
               int timeoutMs = 300000)
{
    std::atomic<bool> finished { false };
    std::thread worker([&] {
        work();
        finished = true;
    });
    const bool done = qztest::pumpUntil([&] {
        if (alongside)
            alongside();
        return finished.load();
    }, timeoutMs);
    while (!finished.load())
        qztest::pumpFor(5);
    worker.join();
    return done;
}

std::unique_ptr<juce::XmlElement> savedXml(QZDornaProcessor& host)
{
    return qztest::xmlOf(qztest::saveOf(host));
}

// The plug-in file a saved lane names, or "" when it names none; "?" when its record is damaged.
juce::String savedFile(const juce::XmlElement& session, const char* lane)
{
    const auto* child = session.getChildByName(lane);
    if (child == nullptr)
        return "?";
    if (!child->hasAttribute("desc"))
        return {};
    juce::PluginDescription d;
    const auto xml = qzd::parseXmlSafely(child->getStringAttribute("desc"));
    if (xml == nullptr || !d.loadFromXml(*xml))
        return "?";
    juce::MemoryBlock state;
    if (child->hasAttribute("state") && !state.fromBase64Encoding(child->getStringAttribute("state")))
        return "?";
    return d.fileOrIdentifier;
}

// Whether every saved macro has one of the names it can have: its default or one the test gave.
bool macroNamesWhole(const juce::XmlElement& session)
{
    const auto* macros = session.getChildByName("Macros");
    if (macros == nullptr || macros->getNumChildElements() != QZDornaProcessor::numMacros)
        return false;
    for (int m = 0; m < macros->getNumChildElements(); ++m)
    {
        const auto name = macros->getChildElement(m)->getStringAttribute("name");
        if (name != "MACRO " + juce::String(m + 1) && !(name.startsWith("Nome ") && name.substring(5).containsOnly("0123456789")))
            return false;
    }
    return true;
}

// Two sessions: the fixture in lane A and a plug-in that is gone in lane B (whose record the
// lane keeps), and both lanes empty, so that restoring them in turn sets lane A's state, keeps
// and drops lane B's record, and unloads lane A.
struct Sessions
{
    juce::MemoryBlock both, empty;
    juce::String fixtureFile, missingFile;
};

Sessions makeSessions(QZDornaProcessor& host)
{
    Sessions made;
    const auto fixture = hostctl::synthDescription();
    made.fixtureFile = fixture.fileOrIdentifier;
    made.missingFile = hostctl::home().getChildFile("Sparito.vst3").getFullPathName();
    for (auto* session : { &made.both, &made.empty })
    {
        auto xml = savedXml(host);
        if (xml == nullptr)
            return {};
        for (int lane = 0; lane < 2; ++lane)
        {
            auto* child = xml->getChildByName(lane == 0 ? "A" : "B");
            if (child == nullptr)
                return {};
            child->removeAllAttributes();
            if (session == &made.empty)
                continue;
            auto d = fixture;
            if (lane == 1)
                d.fileOrIdentifier = made.missingFile;
            child->setAttribute("desc", d.createXml()->toString());
            child->setAttribute("state", juce::MemoryBlock("kept", 4).toBase64Encoding());
        }
        *session = blobOf(*xml);
    }
    return made;
}
} // namespace

TEST(HostThreads, PreparingOnAHostThreadWhileTheTimerAlignsLatency)
{
    const qztest::Watchdog watchdog("HostThreads.PreparingOnAHostThreadWhileTheTimerAlignsLatency", 600s);
    HostRig rig;
    auto& host = rig.host();
    ASSERT_TRUE(rig.load(0, qzhost::synthBundle()));
    rig.setFixture(0, "Latency", 0.5f);
    const bool done = runBeside([&] {
        for (int i = 0; i < 30; ++i)
            host.prepareToPlay(i % 2 == 0 ? 96000.0 : 44100.0, 256);
    }, [&] { host.timerCallback(); });
    ASSERT_TRUE(done);
    host.timerCallback();
    EXPECT_EQ(host.sampleRate.load(), 44100.0);
    const int latency = rig.instance(0)->getLatencySamples();
    EXPECT_GT(latency, 0);
    EXPECT_EQ(host.getLatencySamples(), latency);
    EXPECT_EQ(host.midiDelaySamples.load(), latency);
}

TEST(HostThreads, SavingOnAHostThreadWhileRestoresLandOnTheMessageThread)
{
    const qztest::Watchdog watchdog("HostThreads.SavingOnAHostThreadWhileRestoresLandOnTheMessageThread", 600s);
    HostRig rig;
    auto& host = rig.host();
    const auto sessions = makeSessions(host);
    ASSERT_FALSE(sessions.both.isEmpty());
    const juce::MemoryBlock* order[] { &sessions.both, &sessions.empty };

    std::atomic<int> damaged { 0 }, saves { 0 };
    const auto known = [&](const juce::String& file) {
        return file.isEmpty() || file == sessions.fixtureFile || file == sessions.missingFile;
    };
    // Restores from the host's thread post the lanes' part to the message thread, where it lands
    // between the saves that follow.
    const bool done = runBeside([&] {
        for (int round = 0; round < 13; ++round)
        {
            const auto& session = *order[round % 2];
            host.setStateInformation(session.getData(), (int) session.getSize());
            for (int i = 0; i < 20; ++i)
            {
                const auto xml = savedXml(host);
                if (xml == nullptr || !known(savedFile(*xml, "A")) || !known(savedFile(*xml, "B")))
                    ++damaged;
                ++saves;
            }
        }
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(damaged.load(), 0) << "of " << saves.load();
    // The session with both lanes came last: once its restores have run, a save says so.
    ASSERT_TRUE(qztest::pumpUntil([&] { return host.slots[0].instance != nullptr && !host.slots[0].loading; }, 20000));
    const auto last = savedXml(host);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(savedFile(*last, "A"), sessions.fixtureFile);
    EXPECT_EQ(savedFile(*last, "B"), sessions.missingFile);
}

// A hosted VST3 instance takes the message manager's lock inside its own preparation and save,
// so a host thread's call meets the message thread in both directions: this is where a lock of
// the host's own, held across such a call, deadlocks.
TEST(HostThreads, PreparingAndSavingOnAHostThreadWhileTheMessageThreadChangesTheLanesAndMacros)
{
    const qztest::Watchdog watchdog("HostThreads.PreparingAndSavingOnAHostThreadWhileTheMessageThreadChangesTheLanesAndMacros", 600s);
    HostRig rig;
    auto& host = rig.host();
    const auto sessions = makeSessions(host);
    ASSERT_FALSE(sessions.both.isEmpty());
    ASSERT_TRUE(rig.load(0, qzhost::synthBundle()));
    rig.set("bLive", 1.0f); // no automatic capture: the lanes' instances stay the test's
    const auto fixture = hostctl::synthDescription();

    std::unique_ptr<juce::AudioProcessorEditor> editor(host.createEditor());
    ASSERT_NE(editor, nullptr);
    auto* hostEditor = dynamic_cast<QZDornaEditor*>(editor.get());
    ASSERT_NE(hostEditor, nullptr);

    // One change on the message thread for each save, so both sides keep pace whatever the build.
    constexpr int enough = 40;
    std::atomic<int> saves { 0 }, damaged { 0 };
    int turn = 0;
    const auto known = [&](const juce::String& file) {
        return file.isEmpty() || file == sessions.fixtureFile || file == sessions.missingFile;
    };
    const double rates[] { 44100.0, 48000.0, 96000.0 };
    const bool done = runBeside([&] {
        for (int i = 0; i < enough; ++i)
        {
            host.prepareToPlay(rates[i % 3], i % 2 == 0 ? 256 : 64);
            const auto xml = savedXml(host);
            if (xml == nullptr || !xml->hasTagName("QZDorna") || !known(savedFile(*xml, "A"))
                || !known(savedFile(*xml, "B")) || !macroNamesWhole(*xml))
                ++damaged;
            ++saves;
        }
    }, [&] {
        host.timerCallback();
        for (; turn < saves.load(); ++turn)
        {
            switch (turn % 8)
            {
                case 0: host.setStateInformation(sessions.both.getData(), (int) sessions.both.getSize()); break;
                case 2: host.loadSlot(1, fixture, {}); break;
                case 4: host.setStateInformation(sessions.empty.getData(), (int) sessions.empty.getSize()); break;
                case 6: host.unloadSlot(1); break;
                default: break;
            }
            const int m = turn % QZDornaProcessor::numMacros;
            hostEditor->macroNames[(size_t) m].setText("Nome " + juce::String(turn), juce::dontSendNotification);
            hostEditor->renameMacro(m);
        }
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(damaged.load(), 0) << "of " << saves.load();
    EXPECT_GE(turn, enough / 2) << "the message thread changed the lanes and macros between the saves";
    editor.reset();

    // The lanes end as the last restore leaves them, and a save from the host's thread says so.
    host.setStateInformation(sessions.both.getData(), (int) sessions.both.getSize());
    ASSERT_TRUE(qztest::pumpUntil([&] {
        return host.slots[0].instance != nullptr && !host.slots[0].loading && !host.slots[1].loading;
    }, 20000));
    std::unique_ptr<juce::XmlElement> last;
    ASSERT_TRUE(runBeside([&] { last = savedXml(host); }));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(savedFile(*last, "A"), sessions.fixtureFile);
    EXPECT_EQ(savedFile(*last, "B"), sessions.missingFile);
}

// A host thread that the message thread stops and joins while the thread waits to prepare or
// save gives up instead of deadlocking: nothing is prepared and the save is empty, never half.
TEST(HostThreads, AHostThreadStoppedWhileItWaitsGivesUp)
{
    const qztest::Watchdog watchdog("HostThreads.AHostThreadStoppedWhileItWaitsGivesUp", 600s);
    HostRig rig;
    auto& host = rig.host();
    ASSERT_TRUE(rig.load(0, qzhost::synthBundle()));

    struct HostThread : juce::Thread
    {
        explicit HostThread(QZDornaProcessor& h) : juce::Thread("host thread"), host(h) {}
        void run() override
        {
            started = true;
            host.prepareToPlay(22050.0, 64);
            saved.append("stale", 5);
            host.getStateInformation(saved);
        }
        QZDornaProcessor& host;
        juce::MemoryBlock saved;
        std::atomic<bool> started { false };
    } thread(host);

    // The message thread does not turn meanwhile, as when it is stopping the thread.
    ASSERT_TRUE(thread.startThread());
    while (!thread.started.load())
        std::this_thread::yield();
    thread.signalThreadShouldExit();
    ASSERT_TRUE(thread.waitForThreadToExit(60000));
    EXPECT_EQ(host.sampleRate.load(), 48000.0);
    EXPECT_EQ(host.slots[0].instance->getSampleRate(), 48000.0);
    EXPECT_TRUE(thread.saved.isEmpty());

    // The message manager is not left locked: the message thread turns and saves as before.
    EXPECT_TRUE(qztest::runPosted());
    const auto xml = savedXml(host);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(savedFile(*xml, "A"), hostctl::synthDescription().fileOrIdentifier);
}
