/*
 * Passes reads, writes and texts straight through to a target parameter, so a mirror has no value
 * that could drift from the instrument's. Writes are the one path with an order to keep: the guard
 * goes up first, then the target changes, then its listeners hear of it, and the processor's
 * callback sees the guard and stays silent. forwardIds gives the mirrors identifiers that follow
 * the order of the instrument's parameters.
 */
#include "host/ForwardParam.h"

#include <cmath>
#include <set>

namespace qzd
{
// One flag per thread: a change being forwarded on one thread does not mute notifications that
// arrive on another.
bool& ForwardGuard::active() noexcept
{
    thread_local bool flag = false;
    return flag;
}

ForwardParam::ForwardParam(juce::AudioProcessorParameter& t, const juce::String& identifier, const juce::String& namePrefix)
    : target(&t), id(identifier), prefix(namePrefix)
{
}

ForwardParam::~ForwardParam() = default;

float ForwardParam::getValue() const { return target->getValue(); }

void ForwardParam::setValue(float newValue)
{
    // A value that is not finite never reaches the instrument or the listeners of its
    // parameter (its controls among them): the mirror keeps the last finite one.
    if (!std::isfinite(newValue))
        return;
    // Must be alive before the target is touched, because the notification comes back on this same
    // thread while the send is still running.
    const ForwardGuard guard;
    target->setValue(newValue);
    // setValue on a parameter tells no listener by itself, so the instrument's controls would not
    // follow without this call.
    target->sendValueChangedMessageToListeners(newValue);
}

float ForwardParam::getDefaultValue() const { return target->getDefaultValue(); }

juce::String ForwardParam::getName(int maximumStringLength) const
{
    if (maximumStringLength <= 0)
        return {};
    // The target's name alone may fill the limit, so the joined text is cut again: a prefix of 3
    // and a name of 8 under a limit of 8 give 11 characters, then 8.
    return (prefix + target->getName(maximumStringLength)).substring(0, maximumStringLength);
}

juce::String ForwardParam::getLabel() const { return target->getLabel(); }
int ForwardParam::getNumSteps() const { return target->getNumSteps(); }
bool ForwardParam::isDiscrete() const { return target->isDiscrete(); }
bool ForwardParam::isBoolean() const { return target->isBoolean(); }

juce::String ForwardParam::getText(float normalisedValue, int maximumStringLength) const
{
    return target->getText(normalisedValue, maximumStringLength);
}

float ForwardParam::getValueForText(const juce::String& text) const { return target->getValueForText(text); }
bool ForwardParam::isOrientationInverted() const { return target->isOrientationInverted(); }
bool ForwardParam::isAutomatable() const { return target->isAutomatable(); }
bool ForwardParam::isMetaParameter() const { return false; }

juce::AudioProcessorParameter::Category ForwardParam::getCategory() const { return target->getCategory(); }

// The base version builds the text from getValue and getText, both forwarded, so it still shows
// the target's value.
juce::String ForwardParam::getCurrentValueAsText() const
{
    return juce::AudioProcessorParameter::getCurrentValueAsText();
}

juce::StringArray ForwardParam::getAllValueStrings() const { return target->getAllValueStrings(); }
juce::String ForwardParam::getParameterID() const { return id; }

juce::StringArray forwardIds(const juce::Array<juce::AudioProcessorParameter*>& params)
{
    juce::StringArray ids;
    std::set<juce::String> given;
    for (auto* p : params)
    {
        juce::String base;
        if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(p))
            base = hosted->getParameterID();
        if (base.isEmpty())
            base = "#" + juce::String(p->getParameterIndex());
        auto id = "sv_" + base;
        // Two parameters both called "gain", at indexes 0 and 3, become "sv_gain" and "sv_gain_3".
        if (given.count(id) > 0)
            id << "_" << p->getParameterIndex();
        given.insert(id);
        ids.add(id);
    }
    return ids;
}
} // namespace qzd
