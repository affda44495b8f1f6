// The host's 33 ms housekeeping on the message thread: touched parameters of the hosted
// instruments, automatic captures, withdrawn captures, macro notifications, latency.
#include "host/QZDornaProcessor.h"

void QZDornaProcessor::timerCallback() {}
