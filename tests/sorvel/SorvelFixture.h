/*
 * Builds silent sample maps and moves a processor's state between live parameters, XML and the
 * binary block. A test can take the XML, edit it, pack it again and restore it through the
 * processor's own state calls. The helpers keep no state of their own.
 */
#pragma once
// Shared helpers of the instrument's tests: small sample maps, parameter access by identifier
// and the saved state as bytes.
#include "sorvel/ParamWrites.h"
#include "sorvel/SorvelProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sorveltest
{
// Notes run upwards from the given one without a limit: three names from 60 take 60, 61 and 62.
inline std::shared_ptr<sg::KeyMap> makeMap(const std::vector<std::string>& names, int note = 60)
{
    auto map = std::make_shared<sg::KeyMap>();
    map->name = "test";
    for (const auto& name : names)
    {
        auto s = std::make_shared<sg::Sample>();
        s->name = name;
        s->note = note++;
        s->frames = 4800;
        s->data.assign(4800, 0);
        map->samples.push_back(s);
    }
    // Runs after the loop so that it sees the full list.
    map->index();
    return map;
}

inline std::shared_ptr<sg::KeyMap> makeMap(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("s" + std::to_string(i) + ".wav");
    return makeMap(names);
}

inline juce::RangedAudioParameter& param(QZSorvelProcessor& p, const juce::String& id)
{
    auto* r = p.apvts.getParameter(id);
    EXPECT_NE(r, nullptr) << id;
    return *r;
}

// Converts the normalised 0 to 1 value through the parameter's own range.
inline float plain(QZSorvelProcessor& p, const juce::String& id)
{
    auto& r = param(p, id);
    return r.convertFrom0to1(r.getValue());
}

inline juce::MemoryBlock stateOf(QZSorvelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// Null when the saved block holds no readable XML.
inline std::unique_ptr<juce::XmlElement> xmlOf(QZSorvelProcessor& p)
{
    const auto block = stateOf(p);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock binaryOf(const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}

inline void restore(QZSorvelProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), (int) block.getSize());
}

// Normalised values of every parameter, in list order.
inline std::vector<float> parameterValues(QZSorvelProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameters())
        v.push_back(param->getValue());
    return v;
}
} // namespace sorveltest
