/*
 * Gives equaliser tests a small parameter tree to act on and a log of what was done to it. The
 * constructor builds the layout, hands it to the tree, which registers the parameters with the
 * bare processor, and only then starts listening. From there on, values and gestures land in one
 * list in the order they happen, so a test can check that a value change lies between a begin and
 * an end. Changes made through the fixture's own setter are logged too.
 */
#pragma once
// A parameter tree with one equaliser's switch and band parameters under the host's identifiers ("aeqOn",
// "aeq3Freq", ...), and a recorder of every gesture and value change on them, in order.
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace qztest
{
// Bands count from 0 in code and from 1 in identifiers: band 2 with "Freq" gives "aeq3Freq".
inline juce::String eqBandId(int band, const char* suffix) { return "aeq" + juce::String(band + 1) + suffix; }

struct EqParamFixture : juce::AudioProcessorParameter::Listener
{
    struct Event
    {
        juce::String id;
        char what; // 'b' begin, 'v' value, 'e' end
    };

    // Must stay above the tree: members are destroyed in reverse order, and the tree refers to
    // this processor and its parameters until it is gone.
    BareProcessor owner;
    std::unique_ptr<juce::AudioProcessorValueTreeState> tree;
    std::vector<Event> events;

    EqParamFixture()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID("aeqOn", 1), "eq", false));
        for (int b = 0; b < 8; ++b)
        {
            layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID(eqBandId(b, "On"), 1), "on", false));
            layout.add(std::make_unique<juce::AudioParameterChoice>(
                juce::ParameterID(eqBandId(b, "Type"), 1), "type",
                juce::StringArray { "CAMPANA", "SCAFFALE BASSI", "SCAFFALE ALTI", "TAGLIO BASSI", "TAGLIO ALTI" }, 0));
            // The interval of 0 means no snapping, and the skew of 0.3 gives low frequencies more
            // of the travel: 1000 Hz sits at (980 / 19980)^0.3, about 0.40 of the range.
            layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID(eqBandId(b, "Freq"), 1), "freq",
                                                                   juce::NormalisableRange<float>(20.0f, 20000.0f, 0.0f, 0.3f),
                                                                   1000.0f));
            layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID(eqBandId(b, "Gain"), 1), "gain",
                                                                   juce::NormalisableRange<float>(-24.0f, 24.0f), 0.0f));
            layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID(eqBandId(b, "Q"), 1), "q",
                                                                   juce::NormalisableRange<float>(0.1f, 12.0f, 0.0f, 0.4f),
                                                                   0.71f));
            // The default is an index, not a slope: 1 selects "24".
            layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID(eqBandId(b, "Slope"), 1), "slope",
                                                                    juce::StringArray { "12", "24", "48" }, 1));
            layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID(eqBandId(b, "Dyn"), 1), "dyn", false));
            layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID(eqBandId(b, "Thr"), 1), "thr",
                                                                   juce::NormalisableRange<float>(-60.0f, 0.0f), -24.0f));
            layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID(eqBandId(b, "Range"), 1), "range",
                                                                   juce::NormalisableRange<float>(-24.0f, 24.0f), -6.0f));
        }
        tree = std::make_unique<juce::AudioProcessorValueTreeState>(owner, nullptr, "T", std::move(layout));
        // Listening starts after the tree exists, because until then the processor does not have
        // these parameters.
        for (auto* p : owner.getParameters())
            p->addListener(this);
    }

    ~EqParamFixture() override
    {
        for (auto* p : owner.getParameters())
            p->removeListener(this);
    }

    juce::RangedAudioParameter* param(const juce::String& id) const { return tree->getParameter(id); }
    juce::RangedAudioParameter* band(int b, const char* suffix) const { return param(eqBandId(b, suffix)); }
    float value(const juce::String& id) const { return tree->getRawParameterValue(id)->load(); }

    // Takes the value in the parameter's own units, or the index for a choice: 3 for a "Type"
    // becomes 3 / 4 = 0.75. The identifier must be one of those built above. It logs a lone 'v'
    // with no gesture around it, even when the value stays the same.
    void set(const juce::String& id, float plain)
    {
        auto* p = param(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    juce::String idOf(int index) const
    {
        // The cast is unchecked and holds because each parameter added above is a ranged one.
        return static_cast<juce::RangedAudioParameter*>(owner.getParameters()[index])->getParameterID();
    }

    void parameterValueChanged(int index, float) override { events.push_back({ idOf(index), 'v' }); }
    void parameterGestureChanged(int index, bool starting) override
    {
        events.push_back({ idOf(index), starting ? 'b' : 'e' });
    }
};
} // namespace qztest
