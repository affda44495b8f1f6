// The VST3 scan over "~/.vst3" of the test's own home folder, with the real fixture bundles:
// what it lists, what it publishes, how it ends, and what it does with a plug-in that
// crashes the process or hangs while it is opened.
#include "HostingSupport.h"
#include "support/MessageLoop.h"
#include "hosting/PluginCatalog.h"
#include "hosting/Vst3Scan.h"

#include <gtest/gtest.h>

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

juce::File guardFile() { return qzd::PluginCatalog::dataDir().getChildFile("scansione-in-corso.txt"); }
juce::File listFile() { return qzd::PluginCatalog::dataDir().getChildFile("strumenti.xml"); }

bool scanAndWait(qzd::PluginCatalog& catalog, int timeoutMs = 30000)
{
    catalog.progress = 0.0f;
    catalog.startThread(juce::Thread::Priority::low);
    return qztest::pumpUntil([&] { return !catalog.isThreadRunning(); }, timeoutMs);
}

juce::String scanName(qzd::PluginCatalog& catalog)
{
    const juce::ScopedLock sl(catalog.lock);
    return catalog.scanName;
}

std::unique_ptr<juce::XmlElement> savedList()
{
    return juce::parseXML(listFile());
}

bool savedListHolds(const juce::String& tag, const juce::String& attribute, const juce::String& value)
{
    auto xml = savedList();
    if (xml == nullptr)
        return false;
    for (auto* e : xml->getChildWithTagNameIterator(tag))
        if (e->getStringAttribute(attribute) == value)
            return true;
    return false;
}
} // namespace

TEST(Vst3Scan, NoVst3FolderEndsAtOnce)
{
    qzhosting::clearHome();
    qzd::PluginCatalog catalog;
    ChangeCounter counter;
    catalog.addChangeListener(&counter);
    listFile().deleteFile();

    ASSERT_TRUE(scanAndWait(catalog));
    qztest::pumpUntil([&] { return counter.changes > 0; }, 2000);
    EXPECT_EQ(catalog.progress.load(), 1.0f);
    EXPECT_TRUE(scanName(catalog).isEmpty());
    EXPECT_TRUE(listFile().existsAsFile());
    EXPECT_EQ(counter.changes, 1);
    catalog.removeChangeListener(&counter);
}

TEST(Vst3Scan, ListsTheBundlesAndSkipsThemWhenUnchanged)
{
    qzhosting::clearHome();
    const auto synth = qzhosting::installBundle(QZ_FIXTURE_SYNTH_SO);
    const auto mono = qzhosting::installBundle(QZ_FIXTURE_MONO_SO);
    qzd::PluginCatalog catalog;
    ChangeCounter counter;
    catalog.addChangeListener(&counter);

    ASSERT_TRUE(scanAndWait(catalog));
    juce::StringArray names;
    for (const auto& d : catalog.instruments())
        names.add(d.name + " " + d.fileOrIdentifier);
    const juce::StringArray expected { "QZ Fixture Mono " + mono.getFullPathName(),
                                       "QZ Fixture Synth " + synth.getFullPathName() };
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(savedListHolds("PLUGIN", "file", synth.getFullPathName()));
    EXPECT_TRUE(savedListHolds("PLUGIN", "file", mono.getFullPathName()));
    EXPECT_TRUE(guardFile().loadFileAsString().trim().isEmpty());

    // a second scan with nothing changed opens nothing: the descriptions keep their time
    const auto before = catalog.list.getTypes();
    juce::Thread::sleep(20);
    ASSERT_TRUE(scanAndWait(catalog));
    const auto after = catalog.list.getTypes();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& d : after)
    {
        for (const auto& b : before)
        {
            if (b.fileOrIdentifier == d.fileOrIdentifier)
            {
                EXPECT_EQ(b.lastInfoUpdateTime, d.lastInfoUpdateTime) << d.name;
            }
        }
    }
    qztest::pumpUntil([&] { return counter.changes >= 2; }, 2000);
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(catalog.progress.load(), 1.0f);
    catalog.removeChangeListener(&counter);
}

TEST(Vst3Scan, GuardFileLeftByACrashBlacklistsBeforeOpening)
{
    qzhosting::clearHome();
    const auto crash = qzhosting::installBundle(QZ_FIXTURE_CRASH_SO);
    const auto synth = qzhosting::installBundle(QZ_FIXTURE_SYNTH_SO);
    qzd::PluginCatalog catalog;
    ASSERT_TRUE(guardFile().replaceWithText(crash.getFullPathName() + "\n", true, true));

    ASSERT_TRUE(scanAndWait(catalog)); // opening the crashing bundle would end this process
    EXPECT_TRUE(catalog.list.getBlacklistedFiles().contains(crash.getFullPathName()));
    EXPECT_TRUE(savedListHolds("BLACKLISTED", "id", crash.getFullPathName()));
    EXPECT_TRUE(savedListHolds("PLUGIN", "file", synth.getFullPathName()));
    EXPECT_TRUE(qzd::PluginCatalog::isBlacklisted(crash.getFullPathName()));
}

// While a plug-in hangs inside the scan, the message thread keeps using the catalogue; a
// second start changes nothing; destroying the catalogue waits for the file being opened
// and the scan still ends with its save.
TEST(Vst3Scan, HangingPluginNeitherBlocksTheCatalogueNorOutlivesIt)
{
    qzhosting::clearHome();
    const auto hang = qzhosting::installBundle(QZ_FIXTURE_HANG_SO);
    auto catalog = std::make_unique<qzd::PluginCatalog>();
    catalog->progress = 0.0f;
    catalog->startThread(juce::Thread::Priority::low);
    ASSERT_TRUE(qztest::pumpUntil([&] { return scanName(*catalog) == hang.getFullPathName(); }, 5000));
    juce::Thread::sleep(200); // well inside the plug-in's three-second sleep

    const auto start = juce::Time::getMillisecondCounterHiRes();
    catalog->refreshAudioUnits();
    (void) catalog->instruments();
    juce::PluginDescription chosen;
    chosen.name = "Chosen";
    chosen.pluginFormatName = "VST3";
    chosen.fileOrIdentifier = "/p/Chosen.vst3";
    chosen.isInstrument = true;
    catalog->addType(chosen);
    catalog->save();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    catalog->progress = 0.25f;
    catalog->startThread(juce::Thread::Priority::low);
    EXPECT_EQ(catalog->progress.load(), 0.25f);
    EXPECT_TRUE(catalog->isThreadRunning());

    catalog.reset();
    EXPECT_TRUE(savedListHolds("PLUGIN", "file", hang.getFullPathName()));
    EXPECT_TRUE(savedListHolds("PLUGIN", "file", "/p/Chosen.vst3"));
    EXPECT_TRUE(guardFile().loadFileAsString().trim().isEmpty());
}

// Started only by CrashSafety below, in a child process that shares this process's home.
TEST(Vst3Scan, DISABLED_ScanInChild)
{
    qzd::PluginCatalog catalog;
    ASSERT_TRUE(scanAndWait(catalog, 60000));
    std::cout << "SCAN-COMPLETE" << std::endl;
}

TEST(Vst3Scan, CrashingPluginIsBlacklistedByTheNextScan)
{
    qzhosting::clearHome();
    const auto synth = qzhosting::installBundle(QZ_FIXTURE_SYNTH_SO);
    const auto crash = qzhosting::installBundle(QZ_FIXTURE_CRASH_SO);
    const auto hang = qzhosting::installBundle(QZ_FIXTURE_HANG_SO);
    const auto mono = qzhosting::installBundle(QZ_FIXTURE_MONO_SO);

    setenv("QZ_HOSTING_CHILD", "1", 1);
    auto runChild = []
    {
        juce::ChildProcess child;
        const auto exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
        if (!child.start(juce::StringArray { exe, "--gtest_also_run_disabled_tests",
                                             "--gtest_filter=Vst3Scan.DISABLED_ScanInChild" }))
            return juce::String("could not start");
        return child.readAllProcessOutput();
    };

    // The queue is walked from its end; whatever its order, the crash ends one run.
    const auto firstRun = runChild();
    EXPECT_FALSE(firstRun.contains("SCAN-COMPLETE")) << firstRun;
    EXPECT_TRUE(guardFile().loadFileAsString().contains(crash.getFullPathName()));

    const auto secondRun = runChild();
    unsetenv("QZ_HOSTING_CHILD");
    EXPECT_TRUE(secondRun.contains("SCAN-COMPLETE")) << secondRun;

    EXPECT_TRUE(savedListHolds("BLACKLISTED", "id", crash.getFullPathName()));
    for (const auto& good : { synth, hang, mono })
        EXPECT_TRUE(savedListHolds("PLUGIN", "file", good.getFullPathName())) << good.getFileName();
    EXPECT_FALSE(savedListHolds("PLUGIN", "file", crash.getFullPathName()));
    EXPECT_FALSE(guardFile().loadFileAsString().contains(crash.getFullPathName()));
}

// A scan still inside a plug-in when its catalogue stops waiting is neither killed nor left
// with freed memory: it finishes on the state it shares, and tells no one.
TEST(Vst3Scan, ScanOutlivingItsWaitKeepsWhatItNeeds)
{
    qzhosting::clearHome();
    const auto hang = qzhosting::installBundle(QZ_FIXTURE_HANG_SO);
    auto state = std::make_shared<qzd::CatalogState>();
    juce::ChangeBroadcaster owner;
    ChangeCounter counter;
    owner.addChangeListener(&counter);
    state->owner = &owner;

    auto scan = std::make_unique<qzd::Vst3Scan>(state);
    scan->startThread(juce::Thread::Priority::low);
    ASSERT_TRUE(qztest::pumpUntil([&]
    {
        const juce::ScopedLock sl(state->lock);
        return state->scanName == hang.getFullPathName();
    }, 5000));
    juce::Thread::sleep(100);

    qzd::Vst3Scan::finish(std::move(scan), 200);
    EXPECT_EQ(state->owner, nullptr);

    std::weak_ptr<qzd::CatalogState> watched = state;
    state.reset();
    EXPECT_FALSE(watched.expired()); // finish returned while the scan still sleeps in the plug-in
    ASSERT_TRUE(qztest::pumpUntil([&] { return watched.expired(); }, 10000));
    ASSERT_TRUE(qztest::runPosted()); // a change message the scan posted before it ended
    EXPECT_EQ(counter.changes, 0);
    EXPECT_TRUE(savedListHolds("PLUGIN", "file", hang.getFullPathName()));
    owner.removeChangeListener(&counter);
}
