#pragma once
// Records every change gesture of a processor's parameters (begin, change, end), so a test can
// say "one click is one complete gesture". GestureTree is a small parameter tree of the test's
// own with a recorder on it; GestureRecorder listens to any processor.
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/BareProcessor.h"

#include <vector>

namespace qztest
{
class GestureRecorder : private juce::AudioProcessorListener
{
public:
    struct Event
    {
        enum Kind { begin, change, end };
        Kind kind;
        juce::String id;
        float value; // normalised, for changes
    };

    explicit GestureRecorder(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~GestureRecorder() override { processor.removeListener(this); }

    const std::vector<Event>& events() const { return log; }
    void clear() { log.clear(); }

    // Complete begin ... end gestures of `id`, counted only when the whole log is balanced.
    int completeGestures(const juce::String& id) const
    {
        int open = 0, complete = 0;
        for (const auto& e : log)
        {
            if (e.id != id)
                continue;
            if (e.kind == Event::begin && open++ != 0)
                return -1; // a gesture began inside another
            if (e.kind == Event::end)
            {
                if (--open != 0)
                    return -1;
                ++complete;
            }
        }
        return open == 0 ? complete : -1;
    }

    int changes(const juce::String& id) const
    {
        int n = 0;
        for (const auto& e : log)
            n += e.id == id && e.kind == Event::change ? 1 : 0;
        return n;
    }

    // Changes of `id` that came outside any of its gestures.
    int changesOutsideGestures(const juce::String& id) const
    {
        int open = 0, stray = 0;
        for (const auto& e : log)
        {
            if (e.id != id)
                continue;
            open += e.kind == Event::begin ? 1 : e.kind == Event::end ? -1 : 0;
            stray += e.kind == Event::change && open <= 0 ? 1 : 0;
        }
        return stray;
    }

    // The log as text ("begin x, change x 0.5, end x"), for failure messages.
    juce::String describe() const
    {
        juce::StringArray parts;
        for (const auto& e : log)
            parts.add(e.kind == Event::begin ? "begin " + e.id
                      : e.kind == Event::end ? "end " + e.id
                                             : "change " + e.id + " " + juce::String(e.value));
        return parts.joinIntoString(", ");
    }

private:
    juce::String idOf(int index) const
    {
        const auto& params = processor.getParameters();
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*>(params[index]))
            return p->getParameterID();
        return juce::String(index);
    }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        log.push_back({Event::change, idOf(index), value});
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        log.push_back({Event::begin, idOf(index), 0.0f});
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        log.push_back({Event::end, idOf(index), 0.0f});
    }

    juce::AudioProcessor& processor;
    std::vector<Event> log;
};

class GestureTree
{
public:
    explicit GestureTree(juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree(processor, nullptr, "TEST", std::move(layout)), recorder(processor)
    {
    }

    juce::RangedAudioParameter& param(const juce::String& id) { return *tree.getParameter(id); }

    // The parameter's value in its own units.
    float value(const juce::String& id) { return param(id).convertFrom0to1(param(id).getValue()); }

    // Sets a value in the parameter's own units, outside any gesture.
    void set(const juce::String& id, float plain)
    {
        param(id).setValueNotifyingHost(param(id).convertTo0to1(plain));
    }

    BareProcessor processor;
    juce::AudioProcessorValueTreeState tree;
    GestureRecorder recorder;
};
} // namespace qztest
