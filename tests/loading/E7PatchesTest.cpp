/*
 * Checks two things shared across the process: the ordered table of E7 patch ids with their
 * display names, and the library holder reached through juce::SharedResourcePointer. The table is
 * compared row by row and by address, since e7Patches() hands out a reference to one object. The
 * holder must count as loaded at once, with no samples and no thread running.
 */
#include "loading/E7Patches.h"
#include "loading/LibraryHolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>
#include <thread>

TEST(E7Patches, TableInOrder)
{
    const std::pair<const char*, const char*> expected[] = {
        { "amber", "E7 Amber" }, { "amber_sustain", "E7 Amber Sustain" }, { "lyra", "E7 Lyra" },
        { "e7_big_pad", "E7 Big Pad" }, { "e7_noise", "E7 Noise" }, { "e7_osc_1", "E7 Osc 1" },
        { "e7_osc_1_rampa", "E7 Osc 1 Rampa" }, { "e7_osc_2_sync", "E7 Osc 2 Sync" },
        { "e7_osc_mix_01", "E7 Osc Mix" }, { "e7_sub_1", "E7 Sub 1" }, { "e7_sub_1_e_2", "E7 Sub 1+2" },
        { "e7_super_saw_lead", "E7 Super Saw Lead" }, { "e7_super_sawkeys", "E7 Super Saw Keys" },
        { "peak_full_osc_1_2_3", "E7 Peak Osc 1+2+3" },
    };
    const auto& table = qzsg::e7Patches();
    // Fatal, because the loop below indexes expected by the table's size.
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_STREQ(table[i].first, expected[i].first);
        EXPECT_STREQ(table[i].second, expected[i].second);
    }
    EXPECT_EQ(&qzsg::e7Patches(), &table);
}

TEST(E7Patches, FirstCallIsSafeFromManyThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> mismatches { 0 };
    const void* first = &qzsg::e7Patches();
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Eight threads compare address and size with what the main thread saw first; the
            // counter is atomic because several may report at once.
            if (&qzsg::e7Patches() != first || qzsg::e7Patches().size() != 14)
                ++mismatches;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(LibraryHolder, SharedHolderIsReadyAndEmpty)
{
    juce::SharedResourcePointer<qzsg::LibraryHolder> holder;
    EXPECT_TRUE(holder->ready.load());
    EXPECT_TRUE(holder->done.load());
    EXPECT_TRUE(holder->library.loaded);
    EXPECT_FALSE(holder->isThreadRunning());
    EXPECT_EQ(holder->getStatus(), "Suoni dagli strumenti A e B di QZ-Dorna");
    EXPECT_TRUE(holder->library.piano.samples.empty());
    EXPECT_TRUE(holder->library.e7.empty());
    EXPECT_TRUE(holder->library.moog.empty());
    EXPECT_TRUE(holder->library.fx.empty());

    // SharedResourcePointer makes the object with the first pointer and keeps it until the last is
    // gone, so both must see one holder.
    juce::SharedResourcePointer<qzsg::LibraryHolder> second;
    EXPECT_EQ(&*holder, &*second);
}
