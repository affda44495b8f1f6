/*
 * Ends one child process, first by SIGTERM, then by SIGKILL, and collects its exit status.
 */
#include "ChildProcess.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest
{
void stopChild(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 5000; waited += 50)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        juce::Thread::sleep(50);
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, hence the wait without timeout.
    waitpid(pid, &status, 0);
}
} // namespace qztest
