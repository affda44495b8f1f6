#pragma once
// Turns the Audio Unit instruments of the component registry into plug-in descriptions
// without opening any of them, and makes a plug-in list hold exactly those Audio Units.
#include "platform/ComponentRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace qzd
{
// One component found, kept only while a listing runs. Byte strings: the identifier holds
// raw code bytes, the name and maker are UTF-8.
struct QzdAUEntry
{
    std::string identifier;
    std::string name;
    std::string manufacturer;
    std::string version;
    bool isV3 = false;
};

constexpr uint32_t musicDeviceType = 0x61756D75; // 'aumu'

// Four bytes, most significant first, ending early at the first zero byte.
std::string codeText(uint32_t code);

// "major.minor.revision" of a packed version value.
std::string versionText(uint32_t version);

// Splits a system name at its first ": " into maker and name.
void splitSystemName(const std::string& systemName, std::string& manufacturer, std::string& name);

juce::Array<QzdAUEntry> listAudioUnitInstruments(ComponentRegistry& registry);

juce::PluginDescription describeAudioUnit(const QzdAUEntry& entry);

// Removes every Audio Unit description from the list, then adds one per entry (the
// program's own name excepted). Other formats and the blacklist stay as they are.
void replaceAudioUnits(juce::KnownPluginList& list, const juce::Array<QzdAUEntry>& entries);
} // namespace qzd
