#pragma once
// The instrument's parameter tree on a bare processor, so the layout and its
// readers can be tested without the instrument itself.
#include "sorvel/ParameterTable.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qztest
{
struct ParamTree
{
    BareProcessor processor;
    juce::AudioProcessorValueTreeState tree { processor, nullptr, "QZSorvel", qzsg::createLayout() };

    juce::RangedAudioParameter& param(const juce::String& id)
    {
        auto* p = tree.getParameter(id);
        if (p == nullptr)
            throw std::runtime_error(("no parameter " + id).toStdString());
        return *p;
    }

    // Sets a plain value the way the instrument's own code does.
    void set(const juce::String& id, float plain)
    {
        auto& p = param(id);
        p.setValueNotifyingHost(p.convertTo0to1(plain));
    }
};
} // namespace qztest
