#include "host_editor/ThemeFile.h"

#include "platform/SafeXml.h"

#include <cstring>

namespace qzd::theme
{
namespace
{
// The word with a line end and a little white space around it fits many times over; a larger file is not
// one the program wrote, and reading it whole would only cost time at every opening.
constexpr juce::int64 maxThemeBytes = 256;
} // namespace

juce::File fileIn(const juce::File& dataFolder) { return dataFolder.getChildFile("tema.txt"); }

bool readDark(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxThemeBytes)
        return true;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return true;
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes, maxThemeBytes);
    const auto* raw = static_cast<const char*>(bytes.getData());
    // Text is built only from whole UTF-8 without a zero byte: anything else is not the word.
    if (bytes.isEmpty() || std::memchr(raw, 0, bytes.getSize()) != nullptr || !qzd::isValidUtf8(raw, bytes.getSize()))
        return true;
    return juce::String::fromUTF8(raw, (int) bytes.getSize()).trim() != "chiaro";
}

bool writeChoice(const juce::File& file, bool dark)
{
    return file.replaceWithText(dark ? "scuro" : "chiaro", false, false, nullptr);
}
} // namespace qzd::theme
