#include "platform/WellFormedMidi.h"

namespace qzd
{
namespace
{
// Bytes a message with this status byte has, 0 for a status that starts no message of a fixed
// length (system exclusive, its end, and the undefined ones).
int lengthOf(juce::uint8 status) noexcept
{
    if (status < 0xf0)
        return (status & 0xe0) == 0xc0 ? 2 : 3; // program change and channel pressure carry one data byte
    switch (status)
    {
        case 0xf1: case 0xf3: return 2;
        case 0xf2: return 3;
        case 0xf6: case 0xf8: case 0xfa: case 0xfb: case 0xfc: case 0xfe: case 0xff: return 1;
        default: return 0;
    }
}

bool dataBytesOnly(const juce::uint8* data, int size) noexcept
{
    for (int i = 0; i < size; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}
} // namespace

bool isWellFormedMidi(const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 1 || data[0] < 0x80)
        return false;
    if (data[0] == 0xf0)
        return size >= 2 && data[size - 1] == 0xf7 && dataBytesOnly(data + 1, size - 2);
    const int length = lengthOf(data[0]);
    return length > 0 && size == length && dataBytesOnly(data + 1, size - 1);
}
} // namespace qzd
