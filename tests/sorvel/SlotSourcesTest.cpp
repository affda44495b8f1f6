// The slots' own sample maps: captured maps, user file lists, overrides carried by name and
// the retirement of replaced maps.
#include "SorvelFixture.h"

#include "support/MessageLoop.h"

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

// Delivers a load result as the slot loader would, once its thread has ended.
void deliver(QZSorvelProcessor& p, int slot, std::shared_ptr<sg::KeyMap> map, juce::Array<qzsg::UserFile> loaded)
{
    auto& loader = *p.userLoaders[(size_t) slot];
    ASSERT_TRUE(qztest::pumpUntil([&] { return !loader.isBusy(); }, 5000));
    loader.onDone(std::move(map), std::move(loaded));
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
};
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
    auto played = makeMap(2);
    std::weak_ptr<sg::KeyMap> watchPlayed = played;
    p.setExternalMap(0, std::move(played));

    auto& voice = p.engine.voices[5]; // a held pad started while the first map was in place
    voice.ampEnv.stage = 3;
    voice.serial = 77;
    renderBlocks(p, 1);

    auto between = makeMap(2);
    std::weak_ptr<sg::KeyMap> watchBetween = between;
    p.setExternalMap(0, std::move(between));
    renderBlocks(p, 1);
    p.setExternalMap(0, makeMap(2));
    renderBlocks(p, 4);
    p.releaseRetiredMaps();
    EXPECT_FALSE(watchPlayed.expired()) << "the voice still reads it";
    EXPECT_TRUE(watchBetween.expired()) << "no voice ever read it";

    voice.ampEnv.stage = 0;
    renderBlocks(p, 1);
    p.releaseRetiredMaps();
    EXPECT_TRUE(watchPlayed.expired());
}

TEST(SorvelSlots, CompletionCarriesEditsByNameAndClampsTheSelection)
{
    QZSorvelProcessor p;
    p.userLoaders[0]->load(filesNamed({ "kick.wav", "snare.wav" }));
    deliver(p, 0, makeMap({ "kick.wav", "snare.wav" }), filesNamed({ "kick.wav", "snare.wav" }));
    ASSERT_EQ(p.slotMaps[0]->samples[0]->name, "kick.wav");
    p.sampleOverrides[1][0][0] = -6.0f;
    p.sampleOverrides[1][1][0] = 10.0f;
    p.sampleOverrides[1][0][1] = 4.0f;
    p.selectedSample[0] = 7;

    // kick.wav moves to index 2; snare.wav is gone; the rest are new.
    p.userLoaders[0]->load(filesNamed({ "a.wav", "b.wav", "kick.wav" }));
    deliver(p, 0, makeMap({ "a.wav", "b.wav", "kick.wav" }), filesNamed({ "a.wav", "b.wav", "kick.wav" }));
    EXPECT_EQ(p.sampleOverrides[1][0][2].load(), -6.0f);
    EXPECT_EQ(p.sampleOverrides[1][1][2].load(), 10.0f);
    EXPECT_EQ(p.sampleOverrides[1][0][0].load(), 0.0f);
    EXPECT_EQ(p.sampleOverrides[1][0][1].load(), 0.0f);
    EXPECT_EQ(p.selectedSample[0].load(), 2);

    p.userLoaders[0]->load({});
    deliver(p, 0, std::make_shared<sg::KeyMap>(), {});
    EXPECT_EQ(p.slotMaps[0], nullptr);
    EXPECT_EQ(p.selectedSample[0].load(), 0);
    EXPECT_EQ(p.sampleOverrides[1][0][2].load(), 0.0f);
}

TEST(SorvelSlots, FilesThatFailToLoadStayListedAsMissing)
{
    QZSorvelProcessor p;
    const auto wanted = filesNamed({ "one.wav", "gone.wav", "three.wav" });
    p.userLoaders[1]->load(wanted);
    auto loaded = filesNamed({ "one.wav", "three.wav" });
    loaded.getReference(1).note = 64;
    deliver(p, 1, makeMap({ "one.wav", "three.wav" }), loaded);
    ASSERT_EQ(p.userFiles[1].size(), 3);
    EXPECT_FALSE(p.userFiles[1][0].missing);
    EXPECT_TRUE(p.userFiles[1][1].missing);
    EXPECT_EQ(p.userFiles[1][2].note, 64);
    EXPECT_EQ(p.slotMaps[1]->samples.size(), 2u);

    const auto extra = p.extraState().getChildWithProperty("slot", 1);
    EXPECT_EQ(extra.getNumChildren(), 3); // the saved list keeps the missing file
}

TEST(SorvelSlots, CapturedMapCancelsAUserLoadOfThatSlot)
{
    QZSorvelProcessor p;
    p.userLoaders[0]->load(filesNamed({ "late.wav" }));
    auto captured = makeMap(4);
    p.setExternalMap(0, captured);
    deliver(p, 0, makeMap({ "late.wav" }), filesNamed({ "late.wav" })); // the abandoned run's result
    EXPECT_EQ(p.slotMaps[0], captured);
    EXPECT_TRUE(p.userFiles[0].isEmpty());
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
    p.userLoaders[0]->load(filesNamed({ "done.wav", "loading.wav" }));
    p.addUserFiles(0, { juce::File("/samples/more.wav") });
    const auto& list = p.userLoaders[0]->latestList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].path, "/samples/loading.wav");
    EXPECT_EQ(list[2].path, "/samples/more.wav");
}
