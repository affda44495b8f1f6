// The framework's XML reader (JUCE 7.0.5) trusts its text: it walks multi-byte characters by
// their lead byte alone (invalid UTF-8 walks it past the end), it never leaves a processing
// instruction met between an element's children when text follows it, it takes everything up
// to the next ';' after an '&' as the name of an entity (markup included, which it then parses
// again), it turns over-long numeric references into characters that are not characters, it
// expands entities of a document type declaration recursively, and it recurses once per
// nesting level. The check below walks the text the way the reader does, so both agree on
// where each element starts and ends, and refuses all of that before the reader sees it, as
// well as markup the program never writes and whose reading would depend on the reader's
// locale (names that are not ASCII, white space that is not ASCII inside a tag).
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

// Binary XML blocks inside binary XML blocks (a session holds an instrument's state, which
// holds the plug-in's own): deeper than any state the program or a plug-in writes.
constexpr int maxNestedBlocks = 8;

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

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The characters the reader takes into a name, restricted to ASCII: beyond it the reader asks
// the C library, whose answer depends on the locale.
bool isNameChar(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
}

// A character the reader stops at before any element, finding no document: printable ASCII
// that is not markup. Anything else there may be white space to the reader and is looked past.
bool endsTheProlog(char c)
{
    return c > ' ' && c < 0x7F && c != '<';
}

bool matchesIgnoringAsciiCase(const char* text, const char* lowerCase, size_t len)
{
    for (size_t k = 0; k < len; ++k)
    {
        const char c = text[k] >= 'A' && text[k] <= 'Z' ? (char) (text[k] - 'A' + 'a') : text[k];
        if (c != lowerCase[k])
            return false;
    }
    return true;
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

bool namesACharacter(uint32_t value)
{
    return value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// One walk over a text of n bytes of valid UTF-8, following the reader's steps.
class Walk
{
public:
    Walk(const char* text, size_t size) : p(text), n(size) {}

    bool document()
    {
        if (!prolog())
            return false;
        if (i >= n || p[i] != '<')
            return true; // no element: the reader stops and reads nothing
        bool selfClosing = false;
        if (!startTag(selfClosing))
            return false;
        return selfClosing || content();
    }

private:
    bool at(const char* what) const
    {
        const size_t len = std::strlen(what);
        return n - i >= len && std::memcmp(p + i, what, len) == 0;
    }

    // Moves just past the first `what` at or after `from`; false when there is none.
    bool skipPast(size_t from, const char* what)
    {
        const size_t len = std::strlen(what);
        for (size_t j = from; j + len <= n; ++j)
            if (std::memcmp(p + j, what, len) == 0)
            {
                i = j + len;
                return true;
            }
        return false;
    }

    void skipSpace()
    {
        while (i < n && isAsciiSpace(p[i]))
            ++i;
    }

    // Before the first element the reader skips white space, comments and instructions, the
    // declaration among them. Stops at the element's '<', or where the reader would stop.
    bool prolog()
    {
        while (i < n)
        {
            if (at("<!--"))
            {
                if (!skipPast(i + 4, "-->"))
                    return false;
            }
            else if (at("<?"))
            {
                if (!skipPast(i + 2, "?>"))
                    return false;
            }
            else if (p[i] == '<' || endsTheProlog(p[i]))
                return true;
            else
                ++i;
        }
        return true;
    }

    bool name()
    {
        if (i >= n || !(isAsciiLetter(p[i]) || p[i] == '_' || p[i] == ':'))
            return false;
        while (i < n && isNameChar(p[i]))
            ++i;
        return true;
    }

    // At an '&'. The reader knows the five standard names (in any case) and numeric references;
    // any other '&' makes it take everything up to the next ';' as a name, so it is refused.
    bool reference()
    {
        static const char* const named[] = { "amp;", "quot;", "apos;", "lt;", "gt;" };
        for (const char* entity : named)
        {
            const size_t len = std::strlen(entity);
            if (n - i - 1 >= len && matchesIgnoringAsciiCase(p + i + 1, entity, len))
            {
                i += 1 + len;
                return true;
            }
        }
        if (n - i < 2 || p[i + 1] != '#')
            return false;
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
        if (digits == 0 || j >= n || p[j] != ';' || !namesACharacter(value))
            return false;
        i = j + 1;
        return true;
    }

    // A quoted attribute value: references as in text, and no raw '<' (the program escapes it).
    bool quotedValue()
    {
        if (i >= n || (p[i] != '"' && p[i] != '\''))
            return false;
        const char quote = p[i++];
        while (i < n)
        {
            if (p[i] == quote)
            {
                ++i;
                return true;
            }
            if (p[i] == '<')
                return false;
            if (p[i] == '&')
            {
                if (!reference())
                    return false;
            }
            else
                ++i;
        }
        return false;
    }

    // From the '<' of a start tag to just past its '>' or "/>": a name, then name="value" pairs
    // with ASCII white space around them. Inside a tag the reader also skips comments and
    // instructions and stops at the first character it cannot place, which the program never
    // writes: all of that is refused.
    bool startTag(bool& selfClosing)
    {
        ++i;
        if (!name())
            return false;
        for (;;)
        {
            skipSpace();
            if (at("/>"))
            {
                i += 2;
                selfClosing = true;
                return true;
            }
            if (at(">"))
            {
                ++i;
                selfClosing = false;
                return true;
            }
            if (!name())
                return false;
            skipSpace();
            if (!at("="))
                return false;
            ++i;
            skipSpace();
            if (!quotedValue())
                return false;
        }
    }

    // The root's children up to its end tag, where the reader stops. Any end tag closes the
    // innermost open element, as it does for the reader.
    bool content()
    {
        int depth = 1;
        while (i < n)
        {
            if (p[i] == '&')
            {
                if (!reference())
                    return false;
                continue;
            }
            if (p[i] != '<')
            {
                ++i;
                continue;
            }
            if (at("<!--"))
            {
                if (!skipPast(i + 4, "-->"))
                    return false;
            }
            else if (at("<![CDATA["))
            {
                if (!skipPast(i + 9, "]]>"))
                    return false;
            }
            else if (at("</"))
            {
                if (!skipPast(i + 2, ">"))
                    return false;
                if (--depth == 0)
                    return true;
            }
            else
            {
                if (depth >= maxNesting)
                    return false;
                bool selfClosing = false;
                if (!startTag(selfClosing)) // an instruction among the children ends here too
                    return false;
                if (!selfClosing)
                    ++depth;
            }
        }
        return true; // unfinished elements are the reader's own error, and a safe one
    }

    const char* p;
    size_t n;
    size_t i = 0;
};

bool blockIsSafe(const void* data, size_t size, int depth);

// Every binary XML block written into the element's attributes or text, at any depth.
bool nestedBlocksAreSafe(const juce::XmlElement& element, int depth)
{
    auto valueIsSafe = [depth](const juce::String& value) {
        juce::MemoryBlock block;
        if (!decodeBase64Block(value, block) || block.getSize() < 4
            || juce::ByteOrder::littleEndianInt(block.getData()) != magicXmlNumber)
            return true;
        return depth < maxNestedBlocks && blockIsSafe(block.getData(), block.getSize(), depth + 1);
    };
    if (element.isTextElement())
        return valueIsSafe(element.getText());
    for (int a = 0; a < element.getNumAttributes(); ++a)
        if (!valueIsSafe(element.getAttributeValue(a)))
            return false;
    for (auto* child : element.getChildIterator())
        if (!nestedBlocksAreSafe(*child, depth))
            return false;
    return true;
}

// The text of a binary XML block as the framework reads it: the length cut to the block and
// at the first zero byte. False when the block holds no text.
bool binaryText(const void* data, size_t size, const char*& text, size_t& length)
{
    if (data == nullptr || size <= 8 || size > (size_t) std::numeric_limits<int>::max()
        || juce::ByteOrder::littleEndianInt(data) != magicXmlNumber)
        return false;
    const auto stringLength = (int) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (stringLength <= 0)
        return false;
    text = static_cast<const char*>(data) + 8;
    length = textLength(text, (size_t) juce::jmin((int) size - 8, stringLength));
    return true;
}

bool blockIsSafe(const void* data, size_t size, int depth)
{
    const char* text = nullptr;
    size_t length = 0;
    if (!binaryText(data, size, text, length))
        return true; // no reader of the framework's binary XML parses it
    if (!isSafeXmlBytes(text, length))
        return false;
    const auto xml = juce::parseXML(juce::String::fromUTF8(text, (int) length));
    return xml == nullptr || nestedBlocksAreSafe(*xml, depth);
}
} // namespace

bool isSafeXmlBytes(const char* bytes, size_t size)
{
    if (bytes == nullptr)
        return false;
    const size_t n = textLength(bytes, size);
    return validUtf8(reinterpret_cast<const unsigned char*>(bytes), n) && Walk(bytes, n).document();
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
    const char* text = nullptr;
    size_t length = 0;
    if (size <= 0 || !binaryText(data, (size_t) size, text, length) || !isSafeXmlBytes(text, length))
        return {};
    return juce::parseXML(juce::String::fromUTF8(text, (int) length));
}

bool base64SizeFits(const juce::String& text)
{
    const int dot = text.indexOfChar('.');
    if (dot < 0)
        return true; // the decoder refuses it without allocating
    // The declared size read as the decoder reads it, against what the characters after the dot hold.
    const int declared = text.substring(0, dot).getIntValue();
    const auto capacity = ((juce::int64) text.length() - dot - 1) * 6 / 8 + 1;
    return declared >= 0 && (juce::int64) declared <= capacity;
}

bool decodeBase64Block(const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();
    if (!base64SizeFits(text) || !out.fromBase64Encoding(text))
    {
        out.reset();
        return false;
    }
    return true;
}

bool isSafeStateBlock(const void* data, size_t size)
{
    return blockIsSafe(data, size, 0);
}

std::string_view textOfFileBytes(const void* data, size_t size)
{
    if (data == nullptr)
        return {};
    auto* text = static_cast<const char*>(data);
    size_t n = textLength(text, size);
    if (n >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) // a byte order mark, as the reader allows
        text += 3, n -= 3;
    return { text, n };
}

std::unique_ptr<juce::XmlElement> parseXmlBytesSafely(const void* data, size_t size)
{
    const auto text = textOfFileBytes(data, size);
    if (text.empty() || text.size() > (size_t) std::numeric_limits<int>::max() || !isSafeXmlBytes(text.data(), text.size()))
        return {};
    return juce::parseXML(juce::String::fromUTF8(text.data(), (int) text.size()));
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes) || bytes.getSize() == 0)
        return {};
    return parseXmlBytesSafely(bytes.getData(), bytes.getSize());
}
} // namespace qzd
