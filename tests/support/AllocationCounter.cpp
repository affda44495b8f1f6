// Replaces the global allocation functions of the test executable. Under the sanitizers
// only operator new is replaced (the sanitizer runtime owns malloc).
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Each thread has its own total and switch, so work on other threads does not disturb a count.
// Both start from constants, so no constructor has to run before the first allocation reads them.
thread_local int64_t allocations = 0;
thread_local bool counting = false;

inline void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}

// Asks for at least one byte, because malloc may return null for size 0 and that would be taken
// for a failure here.
void* allocateOrThrow(std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// posix_memalign accepts no alignment smaller than a pointer, so 4 is raised to 8 on a 64-bit
// system. It reports failure through its return value.
void* allocateAligned(std::size_t size, std::size_t alignment)
{
    noteAllocation();
    void* p = nullptr;
    if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace qztest
{
// The total is never reset; a counter remembers where it stood. Restoring the earlier switch lets
// counters nest: when an inner one ends, the outer one goes on counting and includes the inner
// one's allocations.
AllocationCounter::AllocationCounter() : start(allocations), wasCounting(counting) { counting = true; }
AllocationCounter::~AllocationCounter() { counting = wasCounting; }
int64_t AllocationCounter::count() const { return allocations - start; }
} // namespace qztest

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The exception must be caught here, since one leaving a noexcept function ends the program.
    try { return allocateOrThrow(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocateOrThrow(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, (std::size_t) a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, (std::size_t) a); }
// Memory from malloc and from posix_memalign is released by the same free, so every form of delete
// can share it. Releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if !defined(QZ_SANITIZED)
extern "C"
{
// The C library's own entry points; calling malloc from inside its replacement would recurse
// without end.
extern void* __libc_malloc(std::size_t);
extern void* __libc_calloc(std::size_t, std::size_t);
extern void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(n, size);
}
// Counts every call, even one that shrinks a block or leaves it in place.
void* realloc(void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
}
#endif
