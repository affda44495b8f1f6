#pragma once
// Counts heap allocations made on the calling thread while an instance is alive, so a
// test can assert that a block of audio processing allocates nothing.
#include <cstdint>

namespace qztest
{
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    int64_t count() const;

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

private:
    int64_t start;
    bool wasCounting;
};
} // namespace qztest
