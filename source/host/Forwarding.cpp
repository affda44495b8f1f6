// Changes and gestures passed between the instrument's parameters and their mirrors, and the
// record of the parameter the user touched last.
#include "host/QZDornaProcessor.h"

void QZDornaProcessor::audioProcessorParameterChanged(juce::AudioProcessor* p, int index, float value)
{
    if (p != sorvel.get() || qzd::ForwardGuard::active() || index < 0 || index >= (int) forwards.size())
        return;
    // Only notifies: the mirror reads its value from the target, so setting it here would write
    // the same change back into the instrument.
    forwards[(size_t) index]->sendValueChangedMessageToListeners(value);
}

void QZDornaProcessor::audioProcessorChanged(juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) {}

void QZDornaProcessor::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* p, int index)
{
    if (p != sorvel.get() || index < 0 || index >= (int) forwards.size())
        return;
    // Kind and index are stored before the counter moves, so whoever watches the counter finds the
    // new pair in place.
    touchedKind.store(kindSorvel);
    touchedIndex.store(index);
    ++touchedCounter;
    forwards[(size_t) index]->beginChangeGesture();
}

void QZDornaProcessor::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* p, int index)
{
    if (p != sorvel.get() || index < 0 || index >= (int) forwards.size())
        return;
    forwards[(size_t) index]->endChangeGesture();
}

void QZDornaProcessor::parameterValueChanged(int, float) {}

void QZDornaProcessor::parameterGestureChanged(int index, bool starting)
{
    // Only the start of a gesture counts as a touch, and only on the host's own parameters, which
    // come first in the list.
    if (!starting || index < 0 || index >= ownParamCount)
        return;
    auto* p = getParameters()[index];
    // Moving a macro leaves the last touched record as it was, so the parameter touched before it
    // stays selected.
    for (auto* m : macroParams)
        if (p == m)
            return;
    if (!p->isAutomatable())
        return;
    touchedKind.store(kindHost);
    touchedIndex.store(index);
    ++touchedCounter;
}
