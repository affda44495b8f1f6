// The eight macros: their targets, resolving them by identity, applying them on the audio
// thread and announcing what they changed; and the last-touched parameter.
#include "host/QZDornaProcessor.h"

juce::Array<juce::AudioProcessorParameter*> QZDornaProcessor::paramsOf(int) const { return {}; }

juce::AudioProcessorParameter* QZDornaProcessor::findParam(int, const juce::String&) const { return nullptr; }

void QZDornaProcessor::resolveTargets(int) {}

void QZDornaProcessor::setTarget(int, int, int, const juce::String&) {}

QZDornaProcessor::Touched QZDornaProcessor::lastTouched() const { return {}; }

juce::String QZDornaProcessor::paramIdentity(const juce::AudioProcessorParameter& p)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(&p))
        if (hosted->getParameterID().isNotEmpty())
            return hosted->getParameterID();
    return "#" + juce::String(p.getParameterIndex());
}

juce::String QZDornaProcessor::kindName(int kind)
{
    switch (kind)
    {
        case kindSorvel: return "Sorvel";
        case kindLaneB: return "Strumento B";
        case kindHost: return "QZ-Dorna";
        case kindLaneA: return "Strumento A";
        default: return {};
    }
}

void QZDornaProcessor::applyMacros(bool, bool) noexcept {}

void QZDornaProcessor::notifyDirtyTargets() {}
