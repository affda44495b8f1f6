// The framework's XML reader (JUCE 7.0.5) trusts its text: it walks multi-byte characters by
// their lead byte alone (invalid UTF-8 walks it past the end), it never leaves a processing
// instruction met between an element's children when text follows it, it turns over-long
// numeric character references into characters that are not characters, it expands entities
// of a document type declaration recursively, and it recurses once per nesting level. None of
// that occurs in text this program writes, so such text is refused here, before parsing.
#include "platform/SafeXml.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace qzd
{
namespace
{
// Deeper than anything the program writes (a session nests a few levels), shallow enough that
// the reader's recursion never comes near the end of a thread's stack.
constexpr int maxNesting = 256;

constexpr uint32_t magicXmlNumber = 0x21324356; // the framework's binary XML block

size_t textLength(const char* bytes, size_t size)
{
    const void* zero = std::memchr(bytes, 0, size);
    return zero == nullptr ? size : (size_t) (static_cast<const char*>(zero) - bytes);
}

// Strict UTF-8: no stray or missing continuation bytes, no over-long forms, no surrogates,
// nothing beyond U+10FFFF.
bool validUtf8(const unsigned char* p, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const unsigned c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0)
            extra = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, cp = c & 0x07, min = 0x10000;
        else
            return false;
        if (n - i <= (size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned cc = p[i + (size_t) k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}

bool startsWith(const char* p, size_t n, size_t i, const char* what)
{
    const size_t len = std::strlen(what);
    return n - i >= len && std::memcmp(p + i, what, len) == 0;
}

// Index just past the first `what` at or after i, or 0 when there is none.
size_t skipPast(const char* p, size_t n, size_t i, const char* what)
{
    const size_t len = std::strlen(what);
    for (; i + len <= n; ++i)
        if (std::memcmp(p + i, what, len) == 0)
            return i + len;
    return 0;
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// At an '&': a numeric reference must be digits and a ';' naming at most U+10FFFF, with at most
// seven decimal or six hexadecimal digits. Named references are left to the reader, which
// handles the five standard ones and keeps any other as text.
bool checkReference(const char* p, size_t n, size_t& i)
{
    if (!startsWith(p, n, i, "&#"))
    {
        ++i;
        return true;
    }
    size_t j = i + 2;
    const bool hex = j < n && (p[j] == 'x' || p[j] == 'X');
    if (hex)
        ++j;
    const int maxDigits = hex ? 6 : 7;
    uint32_t value = 0;
    int digits = 0;
    for (; j < n; ++j)
    {
        const int d = digitValue(p[j], hex);
        if (d < 0)
            break;
        if (++digits > maxDigits)
            return false;
        value = value * (hex ? 16u : 10u) + (uint32_t) d;
    }
    if (digits == 0 || j >= n || p[j] != ';' || value > 0x10FFFF)
        return false;
    i = j + 1;
    return true;
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (unsigned char) c >= 0x80;
}

// From just after the '<' of a start tag to just past its '>': quoted values may hold anything
// but a raw '<'; outside quotes a '<' is refused, as the reader would take it for markup.
bool scanStartTag(const char* p, size_t n, size_t& i, bool& selfClosing)
{
    char quote = 0;
    for (; i < n; ++i)
    {
        const char c = p[i];
        if (c == '<')
            return false;
        if (c == '&' && quote != 0)
        {
            if (!checkReference(p, n, i))
                return false;
            --i;
            continue;
        }
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
        {
            selfClosing = p[i - 1] == '/';
            ++i;
            return true;
        }
    }
    return false;
}

bool scanDocument(const char* p, size_t n)
{
    int depth = 0;
    bool rootSeen = false;
    size_t i = 0;
    while (i < n)
    {
        if (p[i] == '&')
        {
            if (!checkReference(p, n, i))
                return false;
            continue;
        }
        if (p[i] != '<')
        {
            ++i;
            continue;
        }
        if (startsWith(p, n, i, "<!--"))
        {
            if ((i = skipPast(p, n, i + 4, "-->")) == 0)
                return false;
        }
        else if (startsWith(p, n, i, "<![CDATA["))
        {
            if (depth == 0 || (i = skipPast(p, n, i + 9, "]]>")) == 0)
                return false;
        }
        else if (startsWith(p, n, i, "<?"))
        {
            if (rootSeen || (i = skipPast(p, n, i + 2, "?>")) == 0)
                return false;
        }
        else if (startsWith(p, n, i, "</"))
        {
            if (depth == 0 || (i = skipPast(p, n, i + 2, ">")) == 0)
                return false;
            if (--depth == 0)
                return true; // the reader stops at the root's end tag
        }
        else
        {
            if (i + 1 >= n || !isNameStart(p[i + 1]))
                return false;
            rootSeen = true;
            if (++depth > maxNesting)
                return false;
            bool selfClosing = false;
            ++i;
            if (!scanStartTag(p, n, i, selfClosing))
                return false;
            if (selfClosing && --depth == 0)
                return true;
        }
    }
    return true; // unfinished elements are the reader's own error, and a safe one
}
} // namespace

bool isSafeXmlBytes(const char* bytes, size_t size)
{
    if (bytes == nullptr)
        return false;
    const size_t n = textLength(bytes, size);
    return validUtf8(reinterpret_cast<const unsigned char*>(bytes), n) && scanDocument(bytes, n);
}

bool isValidUtf8(const char* bytes, size_t size)
{
    return bytes != nullptr && validUtf8(reinterpret_cast<const unsigned char*>(bytes), size);
}

bool isSafeXmlText(const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    return isSafeXmlBytes(raw, std::strlen(raw));
}

std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::String& text)
{
    if (!isSafeXmlText(text))
        return {};
    return juce::parseXML(text);
}

std::unique_ptr<juce::XmlElement> xmlFromBinarySafely(const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt(data) != magicXmlNumber)
        return {};
    const auto stringLength = (int) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (stringLength <= 0)
        return {};
    const auto* text = static_cast<const char*>(data) + 8;
    const size_t n = textLength(text, (size_t) juce::jmin(size - 8, stringLength));
    if (!isSafeXmlBytes(text, n))
        return {};
    return juce::parseXML(juce::String::fromUTF8(text, (int) n));
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes) || bytes.getSize() == 0)
        return {};
    auto* text = static_cast<const char*>(bytes.getData());
    size_t n = textLength(text, bytes.getSize());
    if (n >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) // a byte order mark, as the reader allows
        text += 3, n -= 3;
    if (n == 0 || n > (size_t) std::numeric_limits<int>::max() || !isSafeXmlBytes(text, n))
        return {};
    return juce::parseXML(juce::String::fromUTF8(text, (int) n));
}
} // namespace qzd
