#pragma once
// The cell pattern that the editor's grid and a restore hand to the audio thread: eight rows of
// sixteen cells behind a sequence count, odd while a writer is in the middle. Writers (any thread
// but the audio thread) take turns through the count; the audio thread never waits: a pattern it
// finds half written it takes at its next block.
#include <atomic>
#include <cstdint>
#include <thread>

namespace sg
{
class CellPattern
{
public:
    static constexpr int rows = 8;
    using Grid = uint16_t[rows];

    // Any thread but the audio thread.
    void publish(const Grid& grid) noexcept
    {
        uint32_t s = sequence.load(std::memory_order_relaxed);
        while ((s & 1u) != 0 || !sequence.compare_exchange_weak(s, s + 1, std::memory_order_acquire,
                                                                std::memory_order_relaxed))
        {
            std::this_thread::yield(); // another writer is between its two counts
            s = sequence.load(std::memory_order_relaxed);
        }
        // Each row is released after the odd count: a reader that meets a new row sees the count move.
        for (int r = 0; r < rows; ++r)
            cells[r].store(grid[r], std::memory_order_release);
        sequence.store(s + 2, std::memory_order_release);
    }

    // Audio thread: true, with the whole pattern in out, when a pattern was published after the
    // one numbered `seen` (which becomes this one's number); false and out untouched otherwise.
    bool take(uint32_t& seen, Grid& out) const noexcept
    {
        const uint32_t number = sequence.load(std::memory_order_acquire);
        if (number == seen || !readWhole(number, out))
            return false;
        seen = number;
        return true;
    }

    // Any thread but the audio thread: the pattern published last.
    void read(Grid& out) const noexcept
    {
        while (!readWhole(sequence.load(std::memory_order_acquire), out))
            std::this_thread::yield();
    }

    // How many patterns were published so far.
    uint32_t published() const noexcept { return sequence.load(std::memory_order_acquire) / 2u; }

private:
    // The rows as they stood at count `number`, when no writer was in the middle of them.
    bool readWhole(uint32_t number, Grid& out) const noexcept
    {
        if ((number & 1u) != 0)
            return false;
        Grid got;
        for (int r = 0; r < rows; ++r)
            got[r] = cells[r].load(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) != number)
            return false;
        for (int r = 0; r < rows; ++r)
            out[r] = got[r];
        return true;
    }

    std::atomic<uint16_t> cells[rows] {};
    std::atomic<uint32_t> sequence { 0 };
};
} // namespace sg
