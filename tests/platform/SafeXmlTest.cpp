// Checked XML reading: crafted texts that would hang the framework's reader or walk it past
// the end of its text are refused; everything the program writes still reads back.
#include "platform/SafeXml.h"
#include "support/Watchdog.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
// A text that slipped through and made the reader spin ends the run instead of hanging it.
template <typename Fn>
auto withinTimeLimit(Fn&& fn)
{
    const qztest::Watchdog watchdog("XML parse", std::chrono::seconds(10));
    return fn();
}

std::unique_ptr<juce::XmlElement> parseBytes(const std::string& bytes)
{
    return withinTimeLimit([bytes] {
        return qzd::isSafeXmlBytes(bytes.data(), bytes.size())
                   ? qzd::parseXmlSafely(juce::String::fromUTF8(bytes.data(), (int) bytes.size()))
                   : nullptr;
    });
}

std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

juce::String writtenState()
{
    juce::ValueTree tree("QZSorvel");
    tree.setProperty("program", 3, nullptr);
    tree.setProperty("midimap", "1:gSize;7:revMix", nullptr);
    juce::ValueTree extra("EXTRA");
    extra.setProperty("files", juce::String::fromUTF8("/home/u/Città & \"voci\"/<tono>\t\x01.wav"), nullptr);
    extra.setProperty("emoji", juce::String::fromUTF8("\xF0\x9F\x8E\xB9 \xF4\x8F\xBF\xBF"), nullptr);
    tree.appendChild(extra, nullptr);
    for (int i = 0; i < 5; ++i)
        tree.appendChild(juce::ValueTree("PARAM", { { "id", "p" + juce::String(i) }, { "value", 0.25 * i } }), nullptr);
    return tree.createXml()->toString();
}

struct Case
{
    const char* name;
    std::string text;
    bool safe;
};

TEST(SafeXml, CraftedTexts)
{
    const Case cases[] = {
        { "plain element", "<QZSorvel a=\"1\"><PARAM id=\"x\" value=\"0.5\"/></QZSorvel>", true },
        { "declaration, comment and instruction before the root",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><?style x?>\n<a b='2'>t</a>", true },
        { "comment and CDATA inside", "<a><!-- <?x?> --><![CDATA[<?x?>]]>t</a>", true },
        { "text after the root is ignored", "<a/><?x?>junk", true },
        { "instruction then text inside an element", "<QZSorvel><?x?>t</QZSorvel>", false },
        { "instruction then a reference inside an element", "<a><?x?>&amp;</a>", false },
        { "instruction between children", "<a><b/><?x?><b/></a>", false },
        { "unterminated instruction before the root", "<?xml version=\"1.0\"", false },
        { "invalid byte in an instruction", "<?x \xFF?><a/>", false },
        { "lead byte at the very end", "<a>t</a>\xF0", false },
        { "lead byte before the end of an instruction", "<?x\xF0?>", false },
        { "stray continuation byte", "<a>\x80</a>", false },
        { "over-long encoding", "<a>\xC0\xAF</a>", false },
        { "surrogate", "<a>\xED\xA0\x80</a>", false },
        { "beyond U+10FFFF", "<a>\xF4\x90\x80\x80</a>", false },
        { "largest character in UTF-8", "<a>\xF4\x8F\xBF\xBF</a>", true },
        { "largest decimal reference", "<a v=\"&#1114111;\">&#233;</a>", true },
        { "largest hexadecimal reference", "<a>&#x10FFFF;&#X41;</a>", true },
        { "decimal reference past U+10FFFF", "<a>&#1114112;</a>", false },
        { "hexadecimal reference past U+10FFFF", "<a>&#x110000;</a>", false },
        { "over-long decimal reference in an attribute", "<a v=\"&#99999999999;\"/>", false },
        { "over-long hexadecimal reference", "<a>&#xFFFFFFFF;</a>", false },
        { "reference with letters", "<a>&#12ab;</a>", false },
        { "empty reference", "<a>&#;</a>", false },
        { "negative reference", "<a>&#-5;</a>", false },
        { "reference without its semicolon at the end", "<a>&#65", false },
        { "named references", "<a v=\"&lt;&quot;&unknown;\">&gt;&amp;</a>", true },
        { "document type with a recursive entity", "<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><a>&e;</a>", false },
        { "gap after the bracket", "< a/>", false },
        { "bracket inside a start tag", "<a <b>/>", false },
        { "quoted bracket-like text in a start tag", "<a v='x>y/'>t</a>", true },
        { "unterminated comment", "<a><!-- t</a>", false },
        { "unterminated CDATA", "<a><![CDATA[t</a>", false },
        { "end tag with no element open", "</a>", false },
        { "deepest nesting the program allows", nested(256), true },
        { "one level deeper", nested(257), false },
        { "deep enough to exhaust a stack", nested(200000), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qzd::isSafeXmlBytes(c.text.data(), c.text.size()), c.safe);
        if (!c.safe)
        {
            EXPECT_EQ(parseBytes(c.text), nullptr);
        }
    }
    EXPECT_NE(parseBytes(cases[0].text), nullptr);
}

TEST(SafeXml, WhatTheProgramWritesReadsBackUnchanged)
{
    const auto text = writtenState();
    ASSERT_TRUE(qzd::isSafeXmlText(text));
    const auto xml = qzd::parseXmlSafely(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(juce::ValueTree::fromXml(*xml).isEquivalentTo(juce::ValueTree::fromXml(*juce::parseXML(text))));
    EXPECT_EQ(xml->toString(), text);
}

TEST(SafeXml, BinaryBlocksFollowTheFrameworkRules)
{
    juce::MemoryBlock good;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(writtenState()), good);
    const auto* bytes = static_cast<const char*>(good.getData());
    const int size = (int) good.getSize();

    ASSERT_NE(qzd::xmlFromBinarySafely(bytes, size), nullptr);
    EXPECT_EQ(qzd::xmlFromBinarySafely(bytes, size)->toString(), writtenState());

    auto withHeader = [](uint32_t magic, int32_t length, const std::string& text) {
        juce::MemoryBlock b;
        juce::MemoryOutputStream out(b, false);
        out.writeInt((int) magic);
        out.writeInt(length);
        out.write(text.data(), text.size());
        out.flush();
        return b;
    };
    const std::string hang = "<QZSorvel><?x?>t</QZSorvel>";
    const struct
    {
        const char* name;
        juce::MemoryBlock block;
        bool reads;
    } cases[] = {
        { "the instrument's 36-byte hang", withHeader(0x21324356, (int) hang.size() + 1, hang + '\0'), false },
        { "wrong magic number", withHeader(0x21324357, 5, "<a/>"), false },
        { "zero length", withHeader(0x21324356, 0, "<a/>"), false },
        { "negative length", withHeader(0x21324356, -4, "<a/>"), false },
        { "length past the block is cut to the block", withHeader(0x21324356, 1 << 30, "<a/>"), true },
        { "length cuts the text before the bad byte", withHeader(0x21324356, 4, "<a/>\xFF"), true },
        { "bad byte within the length", withHeader(0x21324356, 5, "<a/>\xFF"), false },
        { "zero byte ends the text", withHeader(0x21324356, 12, std::string("<a/>\0<?\xFF", 8)), true },
        { "header only", withHeader(0x21324356, 4, ""), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto xml = withinTimeLimit([&c] { return qzd::xmlFromBinarySafely(c.block.getData(), (int) c.block.getSize()); });
        EXPECT_EQ(xml != nullptr, c.reads);
    }
    EXPECT_EQ(qzd::xmlFromBinarySafely(nullptr, 100), nullptr);
    EXPECT_EQ(qzd::xmlFromBinarySafely(bytes, 8), nullptr);
}

TEST(SafeXml, FilesAreCheckedAsBytes)
{
    const auto dir = juce::File::createTempFile("safexml");
    ASSERT_TRUE(dir.createDirectory());
    const auto file = dir.getChildFile("list.xml");

    EXPECT_EQ(qzd::parseXmlFileSafely(file), nullptr) << "missing";
    ASSERT_TRUE(file.replaceWithData("\xEF\xBB\xBF<KNOWNPLUGINS/>", 19));
    ASSERT_NE(qzd::parseXmlFileSafely(file), nullptr);
    EXPECT_EQ(qzd::parseXmlFileSafely(file)->getTagName(), "KNOWNPLUGINS");
    ASSERT_TRUE(file.replaceWithText("<KNOWNPLUGINS><?x?>t</KNOWNPLUGINS>"));
    EXPECT_EQ(withinTimeLimit([&file] { return qzd::parseXmlFileSafely(file); }), nullptr);
    ASSERT_TRUE(file.replaceWithData("<?x\xF0", 5));
    EXPECT_EQ(qzd::parseXmlFileSafely(file), nullptr);
    dir.deleteRecursively();
}

// Random damage to a text the program writes: whatever the check lets through, the reader
// finishes on, inside its text (the sanitizer build sees any read past the end).
TEST(SafeXml, DamagedTextsNeverHangTheReader)
{
    const auto original = writtenState().toStdString();
    const std::string inserts[] = { "<?x?>", "<?", "?>", "&#", "\xFF", "\xF0", "<", "</", "<!--", "&#x110000;", "\"", "<!DOCTYPE" };
    std::mt19937 rng(22);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round)
    {
        auto text = original;
        const int edits = 1 + (int) (rng() % 4);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = rng() % (text.size() + 1);
            switch (rng() % 4)
            {
                case 0: text.insert(at, inserts[rng() % std::size(inserts)]); break;
                case 1: if (at < text.size()) text[at] = (char) (rng() & 0xFF); break;
                case 2: text.erase(at, rng() % 8); break;
                default: text.resize(at); break;
            }
        }
        if (qzd::isSafeXmlBytes(text.data(), text.size()))
        {
            ++accepted;
            withinTimeLimit([&text] { return qzd::parseXmlSafely(juce::String::fromUTF8(text.data(), (int) text.size())); });
        }
    }
    EXPECT_GT(accepted, 100) << "the damage should leave many texts readable, or the loop proves little";
}
} // namespace
