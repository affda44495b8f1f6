#pragma once
// Crafted XML texts that hang JUCE 7.0.5's reader or walk it past the end of its text, in the
// shape each door of the program takes them: every door's test sends all of them through it.
#include "support/Watchdog.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace qztest
{
struct CraftedXml
{
    const char* name;
    std::string text;
};

inline std::string repeated(const std::string& part, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

// The texts with `root` as their document element (the door's own root, so only the damage
// keeps them out).
inline std::vector<CraftedXml> craftedXml(const std::string& root)
{
    const std::string open = "<" + root + ">", close = "</" + root + ">";
    return {
        { "instruction then text inside the root", open + "<?x?>t" + close },
        { "instruction between children", open + "<b/><?x?><b/>" + close },
        { "an entity swallows the end tag, an instruction and text follow", open + "&b" + close + ";<?p?>t" + close },
        { "an entity swallows a child's end tag", open + "<a>&b</a>;<?p?>t</a>" + close },
        { "an entity in an attribute swallows the quote", "<" + root + " v=\"&b\"/>;<?p?>t" + close },
        { "an entity of markup parsed again", open + "&<b><?x?>t</b>;" + close },
        { "stray continuation bytes in an attribute", "<" + root + " x=\"U\xA3\xA6\"/>" },
        { "stray continuation bytes only", "\x80\xBF\x80\xBF\x80\xBF\x80\xBF" },
        { "lead byte at the very end", "<" + root + "/>\xF0" },
        { "lead byte at the end of an attribute", "<" + root + " x=\"\xF0" },
        { "lead byte inside a comment before the root", "<!--\xF0-->" + open + close },
        { "numeric reference past U+10FFFF", open + "&#x110000;" + close },
        { "document type with a recursive entity", "<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]>" + open + "&e;" + close },
        { "nesting deep enough to exhaust a stack", open + repeated("<a>", 100000) + close },
    };
}

// The framework's binary XML block around a text, as getStateInformation writes it.
inline juce::MemoryBlock binaryXml(const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt((int) text.size() + 1);
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    return block;
}

// A crafted text that got through would spin for ever or grow without end: a door must finish
// each well inside this.
constexpr std::chrono::seconds doorTimeLimit { 20 };
} // namespace qztest
