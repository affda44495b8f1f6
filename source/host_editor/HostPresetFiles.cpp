/*
 * Finds, checks, reads and writes host presets, which are plugin states stored as .qzdorna files
 * in one folder under the user's music directory. Reading passes through size limits and a format
 * check before any data is handed out, and each refusal has its own result, which refusalText
 * turns into a message or an empty string. Nothing is kept between calls.
 */
#include "host_editor/HostPresetFiles.h"

#include "host_editor/Utf8.h"
#include "platform/SafeXml.h"

#include <limits>

namespace qzd::presets
{
// Builds the path without creating it; write() makes the folder when needed.
juce::File folder()
{
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory).getChildFile("QZ-Dorna").getChildFile("Preset");
}

juce::Array<juce::File> list(const juce::File& dir)
{
    juce::Array<juce::File> files;
    if (!dir.isDirectory())
        return files;
    files = dir.findChildFiles(juce::File::findFiles, false, "*.qzdorna");
    // The file system's order is case-sensitive here; the menu lists names as a person reads them.
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        // Whole paths are compared, but the search isn't recursive, so the shared folder part
        // cancels out and the file names decide.
        return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0;
    });
    return files;
}

// Trims the ends and drops characters that file names can't hold: "Bass A/B" becomes "Bass AB".
juce::String nameFromTyped(const juce::String& typed) { return juce::File::createLegalFileName(typed.trim()); }

bool isHostState(const void* data, size_t size)
{
    // The framework's binary XML: a 32-bit magic, a 32-bit text length, then the UTF-8 text.
    constexpr juce::uint32 magic = 0x21324356;
    // Eight header bytes and at least one of text; this also keeps size - 8 below from wrapping.
    if (data == nullptr || size < 9)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != magic)
        return false;
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt(bytes + 4);
    // The stated length must fit the data: a 100-byte file may claim up to 92. The upper limit
    // protects the cast to int.
    if (textLength == 0 || textLength > size - 8 || size > (size_t) std::numeric_limits<int>::max())
        return false;
    // Checked as the session restore checks it: a file that would hang the reader is no host state.
    const auto root = qzd::xmlFromBinarySafely(data, (int) size);
    return root != nullptr && root->hasTagName("QZDorna");
}

ReadResult read(const juce::File& file, juce::MemoryBlock& out)
{
    // Cleared first, so no earlier content survives a refusal.
    out.reset();
    if (!file.existsAsFile())
        return ReadResult::unreadable;
    const auto size = file.getSize();
    // Tested before loading, so an oversized file never enters memory.
    if (size > maxPresetBytes)
        return ReadResult::tooLarge;
    if (size == 0)
        return ReadResult::empty;
    if (!file.loadFileAsData(out))
        return ReadResult::unreadable;
    if (out.isEmpty())
        return ReadResult::empty;
    if (!isHostState(out.getData(), out.getSize()))
    {
        out.reset();
        return ReadResult::notHostState;
    }
    return ReadResult::ok;
}

bool write(const juce::File& dir, const juce::String& name, const juce::MemoryBlock& data)
{
    if (name.isEmpty() || !dir.createDirectory())
        return false;
    // The data goes to a temporary file that then replaces the target, so a failed write leaves an
    // earlier preset intact.
    return dir.getChildFile(name + ".qzdorna").replaceWithData(data.getData(), data.getSize());
}

juce::String refusalText(ReadResult r, const juce::File& file)
{
    switch (r)
    {
    case ReadResult::tooLarge:
        return utf8("Il file \"") + file.getFileName() + utf8("\" è troppo grande per essere un preset di QZ-Dorna.");
    case ReadResult::notHostState:
        return utf8("Il file \"") + file.getFileName() + utf8("\" non è un preset di QZ-Dorna valido: non ho cambiato niente.");
    case ReadResult::ok:
    case ReadResult::unreadable:
    case ReadResult::empty:
        break;
    }
    // An empty text tells loadPresetFile to show no message.
    return {};
}
} // namespace qzd::presets
