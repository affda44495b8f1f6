// Starting a lane's capture and taking its result into the Sorvel instrument.
#include "host/QZDornaProcessor.h"

void QZDornaProcessor::capture(int) {}

void QZDornaProcessor::captureDone(int, int, int, const qzd::CaptureResult&) {}
