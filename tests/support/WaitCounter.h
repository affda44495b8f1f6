#pragma once
// Counts, on the calling thread while an instance is alive, the waits that the program's own
// code (the test executable, with the project's library and JUCE's modules linked in) starts: a
// lock held elsewhere at that moment, a condition or semaphore wait, a sleep, a yield (a spin
// lock that found its lock taken). A hosted plug-in's own library is not the program's code and
// is not counted. Counts only in the normal build: the sanitizers own these functions there.
#include <cstdint>

namespace qztest
{
class WaitCounter
{
public:
    WaitCounter();
    ~WaitCounter();
    int64_t count() const;
    // False where nothing can be counted (a sanitizer build).
    static bool counts();

    WaitCounter(const WaitCounter&) = delete;
    WaitCounter& operator=(const WaitCounter&) = delete;

private:
    int64_t start;
    bool wasCounting;
};
} // namespace qztest
