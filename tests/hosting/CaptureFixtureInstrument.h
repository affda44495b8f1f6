#pragma once
// Loads one of the project's fixture VST3 instruments for real, sets its switches by
// parameter name (tests/support/FixtureState.h reads back the MIDI it received).
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qztest
{
inline juce::File fixtureBundle(const char* soPath)
{
    return juce::File(soPath).getParentDirectory().getParentDirectory().getParentDirectory();
}

inline std::unique_ptr<juce::AudioPluginInstance> loadFixture(const char* soPath, double rate, int block,
                                                              juce::PluginDescription* described = nullptr)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, fixtureBundle(soPath).getFullPathName());
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], rate, block, error);
    if (instance != nullptr && described != nullptr)
        *described = *found[0];
    return instance;
}

inline juce::AudioProcessorParameter* parameterNamed(juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName(64) == name)
            return param;
    return nullptr;
}

// Sets a parameter by its normalised value (a choice of n entries steps by 1 / (n - 1)).
inline bool setParameter(juce::AudioProcessor& p, const juce::String& name, float normalised)
{
    auto* param = parameterNamed(p, name);
    if (param == nullptr)
        return false;
    param->setValueNotifyingHost(normalised);
    return true;
}

} // namespace qztest
