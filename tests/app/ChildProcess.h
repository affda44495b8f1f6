#pragma once
// Child processes the application tests start: the program itself, jackd, Xvfb.
#include <sys/types.h>

namespace qztest
{
// Asks a child process to end, waits up to five seconds, then ends it by force. Only the given
// pid is ever signalled, never a group or -1.
void stopChild(pid_t pid);
} // namespace qztest
