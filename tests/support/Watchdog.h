#pragma once
// Ends the test run when the guarded code has not finished in time, so a regression that makes
// a call spin forever fails quickly with a message instead of hanging the suite.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace qztest
{
class Watchdog
{
public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : thread([this, what, limit] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!done.wait_for(lock, limit, [this] { return finished; }))
              {
                  std::fprintf(stderr, "%s did not finish within %lld s\n", what, (long long) limit.count());
                  std::_Exit(1);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread; // last: starts once the rest is built
};
} // namespace qztest
