#pragma once
// What the audio thread leaves for the editors to draw: a peak meter that holds the largest
// value since the editor last took it, and a ring of recent mono samples. Every element is an
// atomic written and read relaxed, so an editor reading while a block writes sees each sample
// either old or new, never a torn or undefined value.
#include <atomic>
#include <cstddef>

namespace sg
{
class PeakMeter
{
public:
    // Audio thread: keeps peak when it is above what the meter holds (a value that is not a
    // number counts for nothing).
    void raise(float peak) noexcept
    {
        float held = value.load(std::memory_order_relaxed);
        while (peak > held && !value.compare_exchange_weak(held, peak, std::memory_order_relaxed))
        {
        }
    }

    // Editor: the largest value raised since the last take, and the meter starts again from 0.
    float take() noexcept { return value.exchange(0.0f, std::memory_order_relaxed); }

    // What the meter holds, leaving it as it is.
    float held() const noexcept { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<float> value { 0.0f };
};

// Size samples (a power of two) and the position of the next write, published after the samples.
template <int Size>
struct DisplayRing
{
    static_assert(Size > 0 && (Size & (Size - 1)) == 0, "the ring's size is a power of two");
    static constexpr int size = Size;

    // Audio thread: the mono mix of a stereo block.
    void writeMono(const float* left, const float* right, int n) noexcept
    {
        int w = write.load(std::memory_order_relaxed);
        for (int j = 0; j < n; ++j)
        {
            data[w].store((left[j] + right[j]) * 0.5f, std::memory_order_relaxed);
            w = (w + 1) & (Size - 1);
        }
        write.store(w, std::memory_order_release);
    }

    // Audio thread: n samples of silence.
    void writeSilence(int n) noexcept
    {
        int w = write.load(std::memory_order_relaxed);
        for (int j = 0; j < n; ++j)
        {
            data[w].store(0.0f, std::memory_order_relaxed);
            w = (w + 1) & (Size - 1);
        }
        write.store(w, std::memory_order_release);
    }

    // Audio thread: a copy of the newest n samples of another ring of this size whose next write
    // is at fromWrite (a count that may run past the size: it is published as it is, and readers
    // take it modulo the size).
    template <typename Source>
    void copyNewest(const Source& from, int fromWrite, int n) noexcept
    {
        for (int i = n > Size ? n - Size : 0; i < n; ++i)
        {
            const int at = (fromWrite - n + i) & (Size - 1);
            data[at].store(from[(std::size_t) at], std::memory_order_relaxed);
        }
        write.store(fromWrite, std::memory_order_release);
    }

    // Editor: the whole ring into out (Size samples, ring order); returns the write position,
    // read before the samples, so the samples behind it are at least as new as it says.
    int copyTo(float* out) const noexcept
    {
        const int w = write.load(std::memory_order_acquire);
        for (int i = 0; i < Size; ++i)
            out[i] = data[i].load(std::memory_order_relaxed);
        return w;
    }

    std::atomic<float> data[Size] {};
    std::atomic<int> write { 0 };
};
} // namespace sg
