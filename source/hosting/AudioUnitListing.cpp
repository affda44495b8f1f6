/*
 * Collects the Audio Unit instruments known to a component registry and puts them into a JUCE
 * plugin list. listAudioUnitInstruments builds plain entries from the registry's description, name
 * and version, describeAudioUnit turns one entry into a JUCE description, and replaceAudioUnits
 * swaps the list's Audio Unit records for the new ones. Text stays as bytes until
 * describeAudioUnit converts it.
 */
#include "hosting/AudioUnitListing.h"

#include <cstring>

namespace qzd
{
namespace
{
constexpr uint32_t isV3Flag = 4;
constexpr size_t nameCapacity = 512;
const juce::String audioUnitFormat = "AudioUnit";
const juce::String ownName = "QZ-Dorna";

std::string identifierOf(const ComponentRegistry::Description& d)
{
    return "AudioUnit:Synths/" + codeText(d.type) + "," + codeText(d.subtype) + "," + codeText(d.manufacturer);
}

// Each byte becomes one character, so codes with bytes above 127 keep their values.
juce::String fromBytes(const std::string& bytes)
{
    juce::String s;
    for (unsigned char c : bytes)
        s += (juce::juce_wchar) c;
    return s;
}

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), (int) text.size());
}

void readName(ComponentRegistry& registry, ComponentRegistry::Component c, QzdAUEntry& e)
{
    char buffer[nameCapacity];
    std::memset(buffer, 0, sizeof(buffer));
    // When the name cannot be read, the entry's name stays empty and the listing puts the
    // identifier in its place.
    if (registry.copyName(c, buffer, sizeof(buffer)))
        splitSystemName(std::string(buffer), e.manufacturer, e.name);
}

void readVersion(ComponentRegistry& registry, ComponentRegistry::Component c, QzdAUEntry& e)
{
    uint32_t v = 0;
    if (registry.getVersion(c, v))
        e.version = versionText(v);
}
} // namespace

// Reads the code from the highest byte down, so 0x61756D75 gives "aumu". A zero byte ends the
// text, and whatever follows it is dropped.
std::string codeText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto byte = (char) ((code >> shift) & 0xff);
        if (byte == 0)
            break;
        text += byte;
    }
    return text;
}

// The major number takes the upper 16 bits and the other two a byte each: 0x00010203 gives
// "1.2.3".
std::string versionText(uint32_t version)
{
    return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xff) + "."
           + std::to_string(version & 0xff);
}

void splitSystemName(const std::string& systemName, std::string& manufacturer, std::string& name)
{
    // Only the first separator counts: "Maker: Synth: Two" gives the manufacturer "Maker" and the
    // name "Synth: Two".
    const auto p = systemName.find(": ");
    if (p == std::string::npos)
    {
        manufacturer.clear();
        name = systemName;
        return;
    }
    manufacturer = systemName.substr(0, p);
    name = systemName.substr(p + 2);
}

juce::Array<QzdAUEntry> listAudioUnitInstruments(ComponentRegistry& registry)
{
    juce::Array<QzdAUEntry> entries;
    for (auto c = registry.findNext(nullptr, musicDeviceType); c != nullptr; c = registry.findNext(c, musicDeviceType))
    {
        ComponentRegistry::Description d;
        if (!registry.getDescription(c, d))
            continue;
        QzdAUEntry e;
        e.identifier = identifierOf(d);
        e.isV3 = (d.flags & isV3Flag) != 0;
        readName(registry, c, e);
        readVersion(registry, c, e);
        if (e.name.empty())
            e.name = e.identifier;
        entries.add(e);
    }
    return entries;
}

juce::PluginDescription describeAudioUnit(const QzdAUEntry& entry)
{
    juce::PluginDescription d;
    d.name = fromUtf8(entry.name);
    d.descriptiveName = d.name;
    d.pluginFormatName = audioUnitFormat;
    d.category = "Synth";
    d.manufacturerName = fromUtf8(entry.manufacturer);
    d.version = fromUtf8(entry.version);
    d.fileOrIdentifier = fromBytes(entry.identifier);
    d.lastFileModTime = juce::Time();
    d.lastInfoUpdateTime = juce::Time();
    // Both ids are derived from the identifier text alone, so a change to how identifierOf spells
    // it changes them too.
    d.deprecatedUid = d.uniqueId = d.fileOrIdentifier.hashCode();
    d.isInstrument = true;
    d.numInputChannels = 0;
    d.numOutputChannels = 2;
    d.hasSharedContainer = false;
    d.hasARAExtension = false;
    return d;
}

void replaceAudioUnits(juce::KnownPluginList& list, const juce::Array<QzdAUEntry>& entries)
{
    // JUCE's getTypes returns a copy, so removing from the list does not disturb this loop. The
    // removal does not depend on entries: an empty array leaves the list without Audio Units.
    for (const auto& d : list.getTypes())
        if (d.pluginFormatName == audioUnitFormat)
            list.removeType(d);

    for (const auto& e : entries)
    {
        const auto d = describeAudioUnit(e);
        // The exact name is compared, so the program does not list itself among its instruments.
        if (d.name != ownName)
            list.addType(d);
    }
}
} // namespace qzd
