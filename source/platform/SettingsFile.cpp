#include "platform/SettingsFile.h"

#include "platform/SafeXml.h"

#include <cstring>

namespace qzd::settingsFile
{
namespace
{
// Far more than the audio setup and a saved session take; a larger file is not one JUCE wrote.
constexpr juce::int64 maxSettingsBytes = 256 * 1024 * 1024;

// PropertiesFile reads the outer element from the first 8192 bytes before it reads the whole
// file: a character cut at that point must not walk the reader past the end of that part.
constexpr size_t firstReadBytes = 8192;

bool isBinaryForm(const juce::MemoryBlock& bytes)
{
    // The binary and compressed forms, which PropertiesFile tries before XML and the program
    // never writes.
    return bytes.getSize() >= 4 && (std::memcmp(bytes.getData(), "PROP", 4) == 0 || std::memcmp(bytes.getData(), "CPRP", 4) == 0);
}

bool firstReadIsWholeUtf8(const juce::MemoryBlock& bytes)
{
    const auto text = textOfFileBytes(bytes.getData(), std::min(bytes.getSize(), firstReadBytes));
    return isValidUtf8(text.data(), text.size());
}

// Each value as PropertiesFile takes it from its element: the first child element written out
// on one line, else the "val" attribute.
bool valuesAreSafe(const juce::XmlElement& root)
{
    for (auto* e : root.getChildWithTagNameIterator("VALUE"))
    {
        const auto name = e->getStringAttribute("name");
        if (name.isEmpty())
            continue;
        const auto value = e->getFirstChildElement() != nullptr
                               ? e->getFirstChildElement()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : e->getStringAttribute("val");
        if (!isSafeXmlText(value))
            return false;
        if (name == "filterState" && !base64SizeFits(value))
            return false;
    }
    return true;
}
} // namespace

bool isReadable(const juce::File& file)
{
    if (!file.existsAsFile())
        return true;
    const auto size = file.getSize();
    if (size == 0)
        return true;
    juce::MemoryBlock bytes;
    if (size > maxSettingsBytes || !file.loadFileAsData(bytes))
        return false;
    if (bytes.getSize() == 0)
        return true;
    if (isBinaryForm(bytes) || !firstReadIsWholeUtf8(bytes))
        return false;
    const auto xml = parseXmlBytesSafely(bytes.getData(), bytes.getSize());
    return xml != nullptr && xml->hasTagName("PROPERTIES") && valuesAreSafe(*xml);
}

bool setAsideIfUnreadable(const juce::File& file)
{
    if (isReadable(file))
        return false;
    const auto aside = file.getSiblingFile(file.getFileNameWithoutExtension() + "-danneggiato" + file.getFileExtension());
    return file.moveFileTo(aside.getNonexistentSibling(false));
}
} // namespace qzd::settingsFile
