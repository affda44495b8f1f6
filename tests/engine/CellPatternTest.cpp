#include "engine/CellPattern.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
void publishRows(sg::CellPattern& pattern, uint16_t value)
{
    sg::CellPattern::Grid grid;
    for (auto& row : grid)
        row = value;
    pattern.publish(grid);
}

bool whole(const sg::CellPattern::Grid& grid)
{
    for (auto row : grid)
        if (row != grid[0])
            return false;
    return true;
}
} // namespace

TEST(CellPattern, TakesEachNewPatternOnceAndNothingElse)
{
    sg::CellPattern pattern;
    uint32_t seen = 0;
    sg::CellPattern::Grid out { 7, 7, 7, 7, 7, 7, 7, 7 };
    EXPECT_FALSE(pattern.take(seen, out)); // nothing published yet
    EXPECT_EQ(out[0], 7);

    publishRows(pattern, 1);
    publishRows(pattern, 2);
    EXPECT_EQ(pattern.published(), 2u);
    ASSERT_TRUE(pattern.take(seen, out));
    EXPECT_EQ(out[5], 2); // only the last one counts
    EXPECT_FALSE(pattern.take(seen, out));

    publishRows(pattern, 2); // the same rows again are still a new pattern
    EXPECT_TRUE(pattern.take(seen, out));
    sg::CellPattern::Grid read;
    pattern.read(read);
    EXPECT_EQ(read[7], 2);
}

// Two writers (the grid on the message thread, a restore on a host thread) and the audio thread:
// every pattern the audio thread takes is one a writer published whole, and it ends with the last.
TEST(CellPattern, TheAudioThreadNeverTakesAHalfWrittenPattern)
{
    sg::CellPattern pattern;
    constexpr int perWriter = 5000;
    std::atomic<int> writersLeft { 2 };
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&pattern, &writersLeft, w]
        {
            for (int i = 0; i < perWriter; ++i)
            {
                publishRows(pattern, (uint16_t) (w * 0x8000 + i));
                std::this_thread::yield(); // edits come between blocks, not all at once
            }
            --writersLeft;
        });

    uint32_t seen = 0;
    int taken = 0, torn = 0;
    sg::CellPattern::Grid out {};
    while (writersLeft.load() > 0)
        if (pattern.take(seen, out))
        {
            ++taken;
            torn += whole(out) ? 0 : 1;
        }
    for (auto& t : writers)
        t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(pattern.published(), 2u * perWriter);
    pattern.take(seen, out);
    EXPECT_TRUE(whole(out));
    EXPECT_TRUE(out[0] == perWriter - 1 || out[0] == 0x8000 + perWriter - 1) << out[0];
    EXPECT_FALSE(pattern.take(seen, out));
}
