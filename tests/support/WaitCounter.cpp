// Replaces the waiting functions of the C library in the test executable with ones that count a
// call made from the executable's own code, then do what the library's would.
#include "support/WaitCounter.h"

#if !defined(QZ_SANITIZED)
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#endif

namespace
{
thread_local int64_t waits = 0;
thread_local bool counting = false;
} // namespace

namespace qztest
{
WaitCounter::WaitCounter() : start(waits), wasCounting(counting) { counting = true; }
WaitCounter::~WaitCounter() { counting = wasCounting; }
int64_t WaitCounter::count() const { return waits - start; }
#if defined(QZ_SANITIZED)
bool WaitCounter::counts() { return false; }
#else
bool WaitCounter::counts() { return true; }
#endif
} // namespace qztest

#if !defined(QZ_SANITIZED)
// The linker's bounds of the executable's code.
extern "C" char __executable_start;
extern "C" char etext;

namespace
{
inline void noteWait(const void* caller) noexcept
{
    const auto* at = static_cast<const char*>(caller);
    if (counting && at >= &__executable_start && at < &etext)
        ++waits;
}

// The library's own function, found once. No guarded static: its guard could wait itself.
template <typename F>
F next(std::atomic<F>& found, const char* name) noexcept
{
    F f = found.load(std::memory_order_acquire);
    if (f == nullptr)
    {
        f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
        found.store(f, std::memory_order_release);
    }
    return f;
}

// While counting, a lock is tried first: true when that took it (the call is done), a wait
// counted when the lock is held elsewhere and the caller goes on to the library's own call.
template <typename Lock>
bool tookAtOnce(Lock* lock, std::atomic<int (*)(Lock*)>& tryFound, const char* tryName, const void* caller) noexcept
{
    if (!counting)
        return false;
    if (next(tryFound, tryName)(lock) == 0)
        return true;
    noteWait(caller);
    return false;
}
} // namespace

#define QZ_FORWARD(F, name)                      \
    static std::atomic<F> found { nullptr };     \
    const auto real = next<F>(found, name)

extern "C"
{
// A lock counts when it is held elsewhere at that moment: the call would wait. (JUCE's VST3
// hosting takes a lock of its own for every MIDI event it hands an instrument; only the thread
// that renders the instance ever takes it, so it never waits, and it is not counted.)
int pthread_mutex_lock(pthread_mutex_t* m) noexcept
{
    QZ_FORWARD(int (*)(pthread_mutex_t*), "pthread_mutex_lock");
    static std::atomic<int (*)(pthread_mutex_t*)> tryFound { nullptr };
    if (tookAtOnce(m, tryFound, "pthread_mutex_trylock", __builtin_return_address(0)))
        return 0;
    return real(m);
}

int pthread_mutex_timedlock(pthread_mutex_t* m, const struct timespec* t) noexcept
{
    QZ_FORWARD(int (*)(pthread_mutex_t*, const struct timespec*), "pthread_mutex_timedlock");
    static std::atomic<int (*)(pthread_mutex_t*)> tryFound { nullptr };
    if (tookAtOnce(m, tryFound, "pthread_mutex_trylock", __builtin_return_address(0)))
        return 0;
    return real(m, t);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* l) noexcept
{
    QZ_FORWARD(int (*)(pthread_rwlock_t*), "pthread_rwlock_rdlock");
    static std::atomic<int (*)(pthread_rwlock_t*)> tryFound { nullptr };
    if (tookAtOnce(l, tryFound, "pthread_rwlock_tryrdlock", __builtin_return_address(0)))
        return 0;
    return real(l);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* l) noexcept
{
    QZ_FORWARD(int (*)(pthread_rwlock_t*), "pthread_rwlock_wrlock");
    static std::atomic<int (*)(pthread_rwlock_t*)> tryFound { nullptr };
    if (tookAtOnce(l, tryFound, "pthread_rwlock_trywrlock", __builtin_return_address(0)))
        return 0;
    return real(l);
}

int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(pthread_cond_t*, pthread_mutex_t*), "pthread_cond_wait");
    return real(c, m);
}

int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*), "pthread_cond_timedwait");
    return real(c, m, t);
}

int pthread_cond_clockwait(pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const struct timespec* t)
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*), "pthread_cond_clockwait");
    return real(c, m, clock, t);
}

int sem_wait(sem_t* s)
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(sem_t*), "sem_wait");
    return real(s);
}

int sem_timedwait(sem_t* s, const struct timespec* t)
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(sem_t*, const struct timespec*), "sem_timedwait");
    return real(s, t);
}

int sched_yield() noexcept
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(), "sched_yield");
    return real();
}

int nanosleep(const struct timespec* t, struct timespec* left)
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(const struct timespec*, struct timespec*), "nanosleep");
    return real(t, left);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* t, struct timespec* left)
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(clockid_t, int, const struct timespec*, struct timespec*), "clock_nanosleep");
    return real(clock, flags, t, left);
}

int usleep(useconds_t us)
{
    noteWait(__builtin_return_address(0));
    QZ_FORWARD(int (*)(useconds_t), "usleep");
    return real(us);
}
}
#endif
