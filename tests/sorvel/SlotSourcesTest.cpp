// The slots' own sample maps: captured maps, user file lists, overrides carried by name and
// the retirement of replaced maps.
#include "SorvelFixture.h"

#include "sorvel/ParamWrites.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

#include <unistd.h>

using namespace sorveltest;

namespace
{
void renderBlocks(QZSorvelProcessor& p, int count)
{
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
        p.processBlock(buffer, midi);
}

bool isRetired(const QZSorvelProcessor& p, const sg::KeyMap* map)
{
    for (const auto& r : p.retired)
        if (r.map.get() == map)
            return true;
    return false;
}

juce::Array<qzsg::UserFile> filesNamed(const juce::StringArray& names)
{
    juce::Array<qzsg::UserFile> files;
    for (const auto& n : names)
        files.add({ "/samples/" + n, -1 });
    return files;
}

struct TempFolder
{
    juce::File root = juce::File::createTempFile("sorvel-folder");
    TempFolder() { root.createDirectory(); }
    ~TempFolder() { root.deleteRecursively(); }
    void add(const juce::String& relative) { root.getChildFile(relative).create(); }

    // A short sine tone as a real 16-bit WAV file.
    juce::File wav(const juce::String& name, double hz)
    {
        const auto file = root.getChildFile(name);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> tone(1, 4800);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample(0, i, 0.5f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
        writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples());
        return file;
    }
};

// Waits until the slot's loader has handed its result to the processor.
void waitForDelivery(QZSorvelProcessor& p, int slot)
{
    ASSERT_TRUE(qztest::pumpUntil([&] { return !p.userLoaders[(size_t) slot]->isBusy(); }, 20000));
}

int indexOf(const QZSorvelProcessor& p, int slot, const std::string& name)
{
    for (const auto& s : p.slotMaps[(size_t) slot]->samples)
        if (s->name == name)
            return s->index;
    return -1;
}
} // namespace

TEST(SorvelSlots, CapturedMapReplacesTheSlotAndClearsItsEdits)
{
    QZSorvelProcessor p;
    p.prepareToPlay(48000.0, 64);
    auto first = makeMap(3);
    p.setExternalMap(1, first);
    p.userFiles[1] = filesNamed({ "a.wav" });
    p.sampleOverrides[2][0][4] = -3.0f;
    p.selectedSample[1] = 2;
    const int changes = p.libraryChanges.load();

    auto second = makeMap(10);
    p.setExternalMap(7, second); // any slot above 0 is slot B
    EXPECT_EQ(p.slotMapPtrs[1].load(), second.get());
    EXPECT_EQ(p.slotMaps[1], second);
    EXPECT_TRUE(p.userFiles[1].isEmpty());
    EXPECT_EQ(p.sampleOverrides[2][0][4].load(), 0.0f);
    EXPECT_EQ(p.selectedSample[1].load(), 0);
    EXPECT_EQ(p.libraryChanges.load(), changes + 1);
    EXPECT_TRUE(isRetired(p, first.get()));

    for (auto empty : { std::shared_ptr<sg::KeyMap>(), std::make_shared<sg::KeyMap>() })
    {
        p.setExternalMap(0, empty);
        EXPECT_EQ(p.slotMapPtrs[0].load(), nullptr);
        EXPECT_EQ(p.slotMaps[0], nullptr);
    }
}

TEST(SorvelSlots, RetiredMapIsFreedAfterThreeBlocksWhenNoVoiceReadsIt)
{
    QZSorvelProcessor p;
    p.prepareToPlay(48000.0, 64);
    auto old = makeMap(2);
    std::weak_ptr<sg::KeyMap> watch = old;
    p.setExternalMap(0, std::move(old));
    renderBlocks(p, 1);
    p.setExternalMap(0, makeMap(2)); // retired at the current counter

    for (int blocks = 1; blocks <= 3; ++blocks)
    {
        renderBlocks(p, 1);
        p.releaseRetiredMaps();
        EXPECT_EQ(watch.expired(), blocks == 3) << blocks << " blocks after retirement";
    }
}

TEST(SorvelSlots, SoundingVoiceKeepsOnlyTheMapItPlays)
{
    QZSorvelProcessor p;
    p.prepareToPlay(48000.0, 64);
    qzsg::setPlainNotifying(p.apvts, "genOn", 0.0f);
    auto played = makeMap(2);
    for (auto& s : played->samples) // long enough to sound through the whole test
        s->frames = 480000, s->data.assign(480000, 1000);
    std::weak_ptr<sg::KeyMap> watchPlayed = played;
    p.setExternalMap(0, std::move(played));
    renderBlocks(p, 1);

    juce::MidiBuffer hold; // a held pad on the first map
    hold.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    juce::AudioBuffer<float> buffer(2, 64);
    p.processBlock(buffer, hold);
    ASSERT_GT(p.activeVoices.load(), 0);

    auto between = makeMap(2);
    std::weak_ptr<sg::KeyMap> watchBetween = between;
    p.setExternalMap(0, std::move(between));
    renderBlocks(p, 1);
    p.setExternalMap(0, makeMap(2));
    renderBlocks(p, 4);
    p.releaseRetiredMaps();
    EXPECT_FALSE(watchPlayed.expired()) << "the held voice still reads it";
    EXPECT_TRUE(watchBetween.expired()) << "no voice ever read it";

    juce::MidiBuffer stop;
    stop.addEvent(juce::MidiMessage::allSoundOff(1), 0);
    p.processBlock(buffer, stop);
    for (int i = 0; i < 2000 && p.activeVoices.load() > 0; ++i)
        renderBlocks(p, 1);
    ASSERT_EQ(p.activeVoices.load(), 0);
    renderBlocks(p, 1);
    p.releaseRetiredMaps();
    EXPECT_TRUE(watchPlayed.expired());
}

TEST(SorvelSlots, ReloadCarriesEditsByNameAndClampsTheSelection)
{
    TempFolder folder;
    const auto kick = folder.wav("kick C5.wav", 523.25), snare = folder.wav("snare C2.wav", 65.4);
    const auto a = folder.wav("a C1.wav", 32.7), b = folder.wav("b C3.wav", 130.8);

    QZSorvelProcessor p;
    p.addUserFiles(0, { kick, snare });
    waitForDelivery(p, 0);
    ASSERT_NE(p.slotMaps[0], nullptr);
    const int kickBefore = indexOf(p, 0, "kick C5.wav");
    p.sampleOverrides[1][0][kickBefore] = -6.0f;
    p.sampleOverrides[1][1][kickBefore] = 10.0f;
    p.sampleOverrides[1][0][indexOf(p, 0, "snare C2.wav")] = 4.0f;
    p.selectedSample[0] = 7;

    // kick stays, snare goes, two new samples sort below it.
    juce::Array<qzsg::UserFile> reload;
    for (const auto& f : { a, b, kick })
        reload.add({ f.getFullPathName(), -1 });
    p.userLoaders[0]->load(reload);
    waitForDelivery(p, 0);
    const int kickAfter = indexOf(p, 0, "kick C5.wav");
    ASSERT_EQ(kickAfter, 2);
    EXPECT_EQ(p.sampleOverrides[1][0][kickAfter].load(), -6.0f);
    EXPECT_EQ(p.sampleOverrides[1][1][kickAfter].load(), 10.0f);
    EXPECT_EQ(p.sampleOverrides[1][0][0].load(), 0.0f);
    EXPECT_EQ(p.sampleOverrides[1][0][1].load(), 0.0f);
    EXPECT_EQ(p.selectedSample[0].load(), 2);

    p.userLoaders[0]->load({});
    waitForDelivery(p, 0);
    EXPECT_EQ(p.slotMaps[0], nullptr);
    EXPECT_TRUE(p.userFiles[0].isEmpty());
    EXPECT_EQ(p.selectedSample[0].load(), 0);
    EXPECT_EQ(p.sampleOverrides[1][0][kickAfter].load(), 0.0f);
}

TEST(SorvelSlots, FilesThatFailToLoadStayListedAsMissing)
{
    TempFolder folder;
    const auto one = folder.wav("one.wav", 440.0), three = folder.wav("three.wav", 220.0);
    QZSorvelProcessor p;
    p.addUserFiles(1, { one, folder.root.getChildFile("gone.wav"), three });
    waitForDelivery(p, 1);
    ASSERT_EQ(p.userFiles[1].size(), 3);
    EXPECT_FALSE(p.userFiles[1][0].missing);
    EXPECT_TRUE(p.userFiles[1][1].missing);
    EXPECT_EQ(p.userFiles[1][1].note, -1);
    EXPECT_FALSE(p.userFiles[1][2].missing);
    EXPECT_GE(p.userFiles[1][2].note, 0); // found for it by the loader
    ASSERT_NE(p.slotMaps[1], nullptr);
    EXPECT_EQ(p.slotMaps[1]->samples.size(), 2u);

    const auto saved = p.extraState().getChildWithProperty("slot", 1);
    EXPECT_EQ(saved.getNumChildren(), 3); // the saved list keeps the missing file
}

TEST(SorvelSlots, CapturedMapCancelsAUserLoadOfThatSlot)
{
    TempFolder folder;
    QZSorvelProcessor p;
    p.addUserFiles(0, { folder.wav("late.wav", 440.0) });
    auto captured = makeMap(4);
    p.setExternalMap(0, captured);
    ASSERT_TRUE(qztest::pumpUntil([&] { return !p.userLoaders[0]->isThreadRunning(); }, 5000));
    ASSERT_TRUE(qztest::runPosted()); // a late delivery, posted before the thread ended, has run now
    EXPECT_EQ(p.slotMaps[0], captured);
    EXPECT_TRUE(p.userFiles[0].isEmpty());
}

TEST(SorvelSlots, RestoredStateReloadsItsListsAndKeepsTheirEdits)
{
    TempFolder folder;
    const auto file = folder.wav("pad.wav", 440.0);
    QZSorvelProcessor a;
    a.addUserFiles(0, { file });
    waitForDelivery(a, 0);
    a.sampleOverrides[1][0][0] = -3.0f;
    juce::MemoryBlock saved;
    a.getStateInformation(saved);

    QZSorvelProcessor b;
    b.setStateInformation(saved.getData(), (int) saved.getSize());
    waitForDelivery(b, 0);
    ASSERT_NE(b.slotMaps[0], nullptr);
    EXPECT_EQ(b.sampleOverrides[1][0][0].load(), -3.0f);
    EXPECT_FALSE(b.keepOverrides[0]);
    juce::MemoryBlock again;
    b.getStateInformation(again);
    EXPECT_EQ(again, saved);

    const int reloads = b.libraryChanges.load();
    b.setStateInformation(saved.getData(), (int) saved.getSize()); // the same list: no reload
    qztest::pumpFor(100);
    EXPECT_EQ(b.libraryChanges.load(), reloads);
}

TEST(SorvelSlots, AddingFilesExtendsTheListAndSwitchesTheSource)
{
    TempFolder folder;
    for (const char* name : { "a.wav", "sub/b.AIFF", "sub/deeper/c.flac", "notes.txt", "d.mp3", "e.ogg", "f.aif" })
        folder.add(name);
    folder.root.getChildFile("sub/deeper/loop").createSymbolicLink(folder.root, true); // a cycle

    QZSorvelProcessor p;
    p.addUserFiles(0, { folder.root, folder.root.getChildFile("notes.txt") });
    const auto& list = p.userLoaders[0]->latestList();
    juce::StringArray names;
    for (const auto& f : list)
        names.add(juce::File(f.path).getFileName());
    names.sort(true);
    EXPECT_EQ(names.joinIntoString(","), "a.wav,b.AIFF,c.flac,d.mp3,e.ogg,f.aif,notes.txt");
    EXPECT_EQ(plain(p, "srcA"), 1.0f);

    p.addUserFiles(1, {});
    EXPECT_EQ(plain(p, "srcB"), 17.0f);
}

TEST(SorvelSlots, ListsStopAtTheirCapacity)
{
    TempFolder folder;
    for (int i = 0; i < 100; ++i)
        folder.add("new" + juce::String(i).paddedLeft('0', 3) + ".wav");

    QZSorvelProcessor p;
    juce::Array<qzsg::UserFile> old;
    for (int i = 0; i < 1000; ++i)
        old.add({ "/old/" + juce::String(i) + ".wav", -1 });
    p.userFiles[0] = old;
    p.addUserFiles(0, { folder.root });
    const auto& list = p.userLoaders[0]->latestList();
    ASSERT_EQ(list.size(), 1024);
    EXPECT_EQ(list[999].path, "/old/999.wav");
    EXPECT_TRUE(list[1000].path.contains("new"));

    // A restored list is held to the same capacity.
    juce::ValueTree extra("EXTRA");
    juce::ValueTree user("USER", { { "slot", 1 } });
    for (int i = 0; i < 1500; ++i)
        user.appendChild(juce::ValueTree("F", { { "path", "/x/" + juce::String(i) } }), nullptr);
    extra.appendChild(user, nullptr);
    p.applyExtraState(extra);
    EXPECT_EQ(p.userLoaders[1]->latestList().size(), 1024);
    EXPECT_EQ(p.userLoaders[1]->latestList()[0].note, -1);
    EXPECT_TRUE(p.keepOverrides[1]);
}

TEST(SorvelSlots, FilesAddedDuringALoadJoinTheListBeingLoaded)
{
    QZSorvelProcessor p;
    p.userFiles[0] = filesNamed({ "done.wav" });
    p.userLoaders[0]->load(filesNamed({ "done.wav", "loading.wav" })); // its result is not in yet
    p.addUserFiles(0, { juce::File("/samples/more.wav") });
    const auto& list = p.userLoaders[0]->latestList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].path, "/samples/loading.wav");
    EXPECT_EQ(list[2].path, "/samples/more.wav");
}

TEST(SorvelSlots, RestoredEditsFollowTheirSampleWhenTheReloadNumbersItAnew)
{
    TempFolder folder;
    const auto high = folder.wav("high C5.wav", 523.25), low = folder.wav("low C3.wav", 130.8);
    QZSorvelProcessor a;
    a.addUserFiles(0, { high, low });
    waitForDelivery(a, 0);
    ASSERT_EQ(indexOf(a, 0, "high C5.wav"), 1);
    a.sampleOverrides[1][0][1] = -9.0f;
    a.sampleOverrides[1][1][1] = 25.0f;
    juce::MemoryBlock saved;
    a.getStateInformation(saved);

    low.deleteFile(); // the reload now numbers "high C5.wav" 0
    QZSorvelProcessor b;
    b.setStateInformation(saved.getData(), (int) saved.getSize());
    waitForDelivery(b, 0);
    ASSERT_EQ(indexOf(b, 0, "high C5.wav"), 0);
    EXPECT_EQ(b.sampleOverrides[1][0][0].load(), -9.0f);
    EXPECT_EQ(b.sampleOverrides[1][1][0].load(), 25.0f);
    EXPECT_EQ(b.sampleOverrides[1][0][1].load(), 0.0f);
    ASSERT_EQ(b.userFiles[0].size(), 2);
    EXPECT_TRUE(b.userFiles[0][1].missing);
}

// The list being loaded is the slot's list from the moment it is asked for: a save before the
// delivery writes it, and a second restore before the delivery is compared with it.
TEST(SorvelSlots, TheListBeingLoadedIsTheOneSavedAndCompared)
{
    TempFolder folder;
    QZSorvelProcessor a;
    a.addUserFiles(0, { folder.wav("uno.wav", 440.0), folder.wav("due.wav", 330.0) });
    waitForDelivery(a, 0);
    const auto twoFiles = stateOf(a);
    const auto noFiles = stateOf(*std::make_unique<QZSorvelProcessor>());

    QZSorvelProcessor b;
    restore(b, twoFiles);
    const auto savedAtOnce = xmlOf(b);
    const auto* user = savedAtOnce->getChildByName("EXTRA")->getChildByAttribute("slot", "0");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getNumChildElements(), 2) << "a save right after a restore wrote the old list";
    waitForDelivery(b, 0);
    EXPECT_EQ(stateOf(b), twoFiles);

    QZSorvelProcessor c;
    restore(c, twoFiles);
    restore(c, noFiles); // before the two files have loaded
    waitForDelivery(c, 0);
    qztest::pumpFor(200);
    EXPECT_EQ(c.slotMaps[0], nullptr);
    EXPECT_TRUE(c.userFiles[0].isEmpty());
    EXPECT_EQ(stateOf(c), noFiles);
}

// A host may save the state from its own thread while lists are asked for, restored and
// delivered on the message thread (the sanitizer build with threads checks the guard).
TEST(SorvelSlots, SavingFromAnotherThreadWhileListsChange)
{
    TempFolder folder;
    const auto file = folder.wav("pad.wav", 440.0);
    QZSorvelProcessor p;
    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, unreadable { 0 };
    std::thread host([&] {
        while (!stop.load())
        {
            juce::MemoryBlock block;
            p.getStateInformation(block);
            if (juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize()) == nullptr)
                ++unreadable;
            ++saves;
        }
    });
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
    {
        if (round % 3 == 2)
            p.setExternalMap(0, makeMap(2));
        else
            p.addUserFiles(0, { file });
        qztest::pumpFor(20);
    }
    waitForDelivery(p, 0);
    stop = true;
    host.join();
    EXPECT_GT(saves.load(), 10);
    EXPECT_EQ(unreadable.load(), 0);
}

// A plug-in host calls setCurrentProgram from its own thread while the tree's timer runs on the
// message thread: the program is kept out of the live tree and written into each saved copy.
TEST(SorvelPresets, ProgramsChosenFromAnotherThreadStayOutOfTheLiveTree)
{
    QZSorvelProcessor p;
    std::atomic<bool> stop { false };
    std::thread host([&] {
        for (int i = 0; !stop.load(); ++i)
            p.setCurrentProgram(i % p.getNumPrograms());
    });
    qztest::pumpFor(500);
    stop = true;
    host.join();
    p.setCurrentProgram(7);
    qztest::pumpFor(50);
    EXPECT_FALSE(p.apvts.state.hasProperty("program"));
    EXPECT_EQ(xmlOf(p)->getIntAttribute("program", -1), 7);

    QZSorvelProcessor fresh;
    EXPECT_FALSE(xmlOf(fresh)->hasAttribute("program"));
    restore(fresh, stateOf(p));
    EXPECT_EQ(fresh.getCurrentProgram(), 7);
    EXPECT_EQ(xmlOf(fresh)->getIntAttribute("program", -1), 7);
}

// A folder search stopped by its entry cap says so in the slot's status; a search that saw the
// whole folder does not. (The 2 s cap ends a search the same way.)
TEST(SorvelSlots, AFolderSearchCutShortByItsCapsIsReported)
{
    TempFolder small, huge;
    small.add("a.wav");
    huge.add("a.wav");
    const auto inside = huge.root.getChildFile("many");
    ASSERT_TRUE(inside.createDirectory());
    for (int i = 0; i <= 100000; ++i) // hard links: cheap to make, and an inode takes some 65000 of them
    {
        const auto original = huge.root.getChildFile("x" + juce::String(i / 50000) + ".txt");
        if (i % 50000 == 0)
        {
            ASSERT_TRUE(original.create());
        }
        ASSERT_EQ(::link(original.getFullPathName().toRawUTF8(),
                         inside.getChildFile("x" + juce::String(i) + ".txt").getFullPathName().toRawUTF8()), 0);
    }

    QZSorvelProcessor p;
    p.addUserFiles(1, { small.root });
    EXPECT_FALSE(p.folderSearchCut[1].load());
    p.addUserFiles(1, { huge.root });
    EXPECT_TRUE(p.folderSearchCut[1].load());
    EXPECT_FALSE(p.folderSearchCut[0].load());
    p.addUserFiles(1, { small.root });
    EXPECT_FALSE(p.folderSearchCut[1].load()) << "the notice is about the last addition only";
}
