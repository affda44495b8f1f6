// Fuzzes the XML check against the framework's reader: any text the check accepts, the reader
// must finish (libFuzzer's -timeout reports a hang) inside its text (AddressSanitizer reports a
// read past it). The same for a state block handed to a plug-in: the block check, then the
// framework's binary XML reader on it.
#include "platform/SafeXml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    if (size > (size_t) 1 << 20)
        return 0;
    // As JUCE's getXmlFromBinary makes its string: every byte of the length, a zero byte ending it.
    if (qzd::isSafeXmlBytes(text, size))
        juce::parseXML(juce::String::fromUTF8(text, (int) size));
    // The same bytes as the framework's binary form, with the length the block holds.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt((int) size + 1);
    out.write(data, size);
    out.writeByte(0);
    out.flush();
    if (qzd::isSafeStateBlock(block.getData(), block.getSize()))
        juce::parseXML(juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, (int) size + 1));
    return 0;
}
