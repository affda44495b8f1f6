// A capture run's result reaching the host on the message thread: a captured map becomes the
// lane's source in the Sorvel instrument, unless the run was automatic and the slot holds the
// user's own files, which only a capture the user asked for may replace.
#include "host/QZDornaProcessor.h"

juce::String QZDornaProcessor::userFilesKeptText(int lane) const
{
    return "Lo slot " + slots[(size_t) lane].letter
           + " tiene i tuoi campioni: la cattura automatica non li sostituisce";
}

void QZDornaProcessor::captureDone(int lane, int swapAtRequest, int touchAtRequest, bool byUser,
                                   const qzd::CaptureResult& result)
{
    lane = lane > 0 ? 1 : 0;
    if (result.map != nullptr && result.ok)
    {
        if (!byUser && sorvel->holdsUserFiles(lane))
            captureStatus[lane] = userFilesKeptText(lane);
        else
        {
            sorvel->setExternalMap(lane, result.map);
            captured[lane].store(true);
            capturedSwap[lane] = swapAtRequest;
            capturedTouch[lane] = touchAtRequest;
            captureStatus[lane] = "Catturato: " + result.message;
        }
    }
    else
        captureStatus[lane] = result.message;
    ++statusCounter;
}
