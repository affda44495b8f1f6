#pragma once
// What a capture run hands back to the message thread: the key map on success,
// otherwise only the Italian text that says why there is none.
#include "engine/Sample.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace qzd
{
struct CaptureResult
{
    std::shared_ptr<sg::KeyMap> map;
    juce::String message;
    bool ok = false;
    int noteCount = 0;
    int sampleCount = 0;
};
} // namespace qzd
