// Checked XML reading: crafted texts that would hang the framework's reader or walk it past
// the end of its text are refused; everything the program writes still reads back.
#include "platform/SafeXml.h"
#include "support/CraftedXml.h"
#include "support/Watchdog.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{
// A text that slipped through and made the reader spin ends the run instead of hanging it.
template <typename Fn>
auto withinTimeLimit(Fn&& fn)
{
    // The watchdog needs a name so that it lives until the function returns; an unnamed temporary
    // would be destroyed before fn ran, and nothing would time the parse.
    const qztest::Watchdog watchdog("XML parse", std::chrono::seconds(10));
    return fn();
}

// Runs the byte check first and hands the text to the reader only if it passes, so a null result
// means either a refusal or a text in which the reader found no document. Tests that care which
// one it was ask isSafeXmlBytes directly.
std::unique_ptr<juce::XmlElement> parseBytes(const std::string& bytes)
{
    return withinTimeLimit([bytes] {
        return qzd::isSafeXmlBytes(bytes.data(), bytes.size())
                   ? qzd::parseXmlSafely(juce::String::fromUTF8(bytes.data(), (int) bytes.size()))
                   : nullptr;
    });
}

// Builds depth elements, each inside the one before: 2 gives <a><a></a></a>, so the number passed
// is exactly the deepest level reached.
std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

// Builds the same tree on every call, so tests can compare two separate results as text. Its
// properties and children give the writer escapes, long characters and repeated elements to deal
// with.
juce::String writtenState()
{
    juce::ValueTree tree("QZSorvel");
    tree.setProperty("program", 3, nullptr);
    tree.setProperty("midimap", "1:gSize;7:revMix", nullptr);
    juce::ValueTree extra("EXTRA");
    // Puts the characters that need escaping in an attribute side by side: ampersand, quotes,
    // angle brackets, a tab and control character 1, next to a two-byte letter.
    extra.setProperty("files", juce::String::fromUTF8("/home/u/Città & \"voci\"/<tono>\t\x01.wav"), nullptr);
    // Both characters take four bytes in UTF-8. The second, F4 8F BF BF, is U+10FFFF, the last
    // code point there is, so a limit set one too low would refuse a text the program itself
    // writes.
    extra.setProperty("emoji", juce::String::fromUTF8("\xF0\x9F\x8E\xB9 \xF4\x8F\xBF\xBF"), nullptr);
    tree.appendChild(extra, nullptr);
    for (int i = 0; i < 5; ++i)
        tree.appendChild(juce::ValueTree("PARAM", { { "id", "p" + juce::String(i) }, { "value", 0.25 * i } }), nullptr);
    return tree.createXml()->toString();
}

// One text and the answer expected from the check. A true value says only that the reader may be
// given the text, not that it finds a document there: the "hello" row is safe on those terms.
struct Case
{
    const char* name;
    std::string text;
    bool safe;
};

// Each text goes through the check alone and then through check and reader together. Refused texts
// must come back null; accepted ones must only finish within the time limit, because some of them
// hold no document.
TEST(SafeXml, CraftedTexts)
{
    // Many rows sit in pairs on either side of a limit. Reference 1114111 is 0x10FFFF and passes
    // while 1114112 is refused; F4 8F BF BF passes while F4 90 80 80, which would be U+110000,
    // does not; 256 nested elements pass and 257 do not. Moving a limit in the check means moving
    // both rows of its pair.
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
        { "standard named references", "<a v=\"&lt;&quot;&apos;\">&gt;&amp;</a>", true },
        { "standard names in any case, as the reader takes them", "<a v=\"&LT;&Quot;\">&AMP;</a>", true },
        { "unknown named reference", "<a v=\"&unknown;\"/>", false },
        { "ampersand that starts no reference", "<a>fish & chips</a>", false },
        { "standard name without its semicolon", "<a>&amp </a>", false },
        { "reference naming no character", "<a>&#0;</a>", false },
        { "reference naming a surrogate", "<a>&#xD800;</a>", false },
        { "control character written as a reference", "<a>&#1;&#9;</a>", true },
        { "document type with a recursive entity", "<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><a>&e;</a>", false },
        { "gap after the bracket", "< a/>", false },
        { "text before any element: the reader finds no document", "hello <a><?x?>t</a>", true },
        { "white space and control characters before the root", "\x01 \t\r\n<a/>", true },
        { "a character the reader's locale may take for white space, then the hang",
          "\xE2\x80\x83<a><?x?>t</a>", false },
        { "name that is not ASCII", "<\xC3\xA9/>", false },
        { "name ending in a letter that is not ASCII", "<a\xC3\xA9 b=\"1\"/>", false },
        { "name starting with a digit", "<1a/>", false },
        { "attribute without quotes", "<a b=c>t</a>", false },
        { "attribute without a value", "<a b>t</a>", false },
        { "attributes with no space between", "<a b=\"1\"c='2'/>", true },
        { "white space around the equals sign", "<a b = \"1\" />", true },
        { "comment inside a start tag", "<a <!-- x --> b=\"1\"/>", false },
        { "slash not closing the tag", "<a / >t</a>", false },
        { "anything up to the end tag's bracket", "<a><b></b junk?></a>", true },
        { "text after the root is not read", "<a/>&b;<?x?>t", true },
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
        // The size is passed along with the pointer, so the check has to stop at the count given.
        // The rows that end in a lead byte depend on this.
        EXPECT_EQ(qzd::isSafeXmlBytes(c.text.data(), c.text.size()), c.safe);
        if (!c.safe)
        {
            EXPECT_EQ(parseBytes(c.text), nullptr);
        }
        else
        {
            parseBytes(c.text); // whatever it reads, the reader finishes
        }
    }
    // The loop would also pass if parseBytes returned null for everything, since accepted texts
    // have their result ignored. This line shows that a plain document really reaches the reader
    // and comes back.
    EXPECT_NE(parseBytes(cases[0].text), nullptr);
    // These shared texts are built around the root name given. Only the check sees them here; the
    // reader is never started on them.
    for (const auto& c : qztest::craftedXml("KNOWNPLUGINS"))
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(qzd::isSafeXmlBytes(c.text.data(), c.text.size()));
    }
}

// Compares the checked path with the framework's own reader on the same text: both must give
// equivalent trees, and writing the checked result out again must give the same text, character
// for character. A check that altered the text on its way to the reader would fail here.
TEST(SafeXml, WhatTheProgramWritesReadsBackUnchanged)
{
    const auto text = writtenState();
    ASSERT_TRUE(qzd::isSafeXmlText(text));
    const auto xml = qzd::parseXmlSafely(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(juce::ValueTree::fromXml(*xml).isEquivalentTo(juce::ValueTree::fromXml(*juce::parseXML(text))));
    EXPECT_EQ(xml->toString(), text);
}

// A block is a four-byte magic number, a four-byte length and then the text. The test first reads
// a block the framework made, then blocks whose header and text disagree.
TEST(SafeXml, BinaryBlocksFollowTheFrameworkRules)
{
    juce::MemoryBlock good;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(writtenState()), good);
    const auto* bytes = static_cast<const char*>(good.getData());
    const int size = (int) good.getSize();

    // Stops the test on null, because the next line dereferences the result of the same call.
    ASSERT_NE(qzd::xmlFromBinarySafely(bytes, size), nullptr);
    EXPECT_EQ(qzd::xmlFromBinarySafely(bytes, size)->toString(), writtenState());

    // Writes the magic number and the length exactly as given, without comparing them with the
    // text, so a row can declare more or fewer bytes than it holds. writeInt stores both in
    // little-endian order.
    auto withHeader = [](uint32_t magic, int32_t length, const std::string& text) {
        juce::MemoryBlock b;
        juce::MemoryOutputStream out(b, false);
        out.writeInt((int) magic);
        out.writeInt(length);
        out.write(text.data(), text.size());
        // The stream lets the block grow beyond what was written and trims it on flush. Without
        // this the returned block could carry spare bytes at its end, and its size would no longer
        // be the one the row means to test.
        out.flush();
        return b;
    };
    // 27 characters; with the 8 header bytes and a closing zero they make the 36 bytes named in
    // the first row, whose length field is 28.
    const std::string hang = "<QZSorvel><?x?>t</QZSorvel>";
    // The declared length decides which bytes count. With "<a/>" and a bad byte after it, length 4
    // leaves the bad byte out and the block reads, while length 5 takes it in and the block is
    // refused. In the zero-byte row the explicit count of 8 keeps what follows the zero, which a
    // plain literal would lose.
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
    // A null pointer is refused whatever size comes with it, and a block of 8 bytes is refused
    // because the header uses them all and leaves no text.
    EXPECT_EQ(qzd::xmlFromBinarySafely(nullptr, 100), nullptr);
    EXPECT_EQ(qzd::xmlFromBinarySafely(bytes, 8), nullptr);
}

// Takes one path through four states: missing, valid with a byte order mark, holding a text that
// hangs the reader, and cut inside a character. Only the second may give a document.
TEST(SafeXml, FilesAreCheckedAsBytes)
{
    // createTempFile only picks an unused path, so the folder has to be created before a file can
    // be written in it.
    const auto dir = juce::File::createTempFile("safexml");
    ASSERT_TRUE(dir.createDirectory());
    const auto file = dir.getChildFile("list.xml");

    EXPECT_EQ(qzd::parseXmlFileSafely(file), nullptr) << "missing";
    ASSERT_TRUE(file.replaceWithData("\xEF\xBB\xBF<KNOWNPLUGINS/>", 19));
    ASSERT_NE(qzd::parseXmlFileSafely(file), nullptr);
    EXPECT_EQ(qzd::parseXmlFileSafely(file)->getTagName(), "KNOWNPLUGINS");
    ASSERT_TRUE(file.replaceWithText("<KNOWNPLUGINS><?x?>t</KNOWNPLUGINS>"));
    EXPECT_EQ(withinTimeLimit([&file] { return qzd::parseXmlFileSafely(file); }), nullptr);
    // F0 announces a character of four bytes, but the file does not hold the three continuation
    // bytes that should follow.
    ASSERT_TRUE(file.replaceWithData("<?x\xF0", 5));
    EXPECT_EQ(qzd::parseXmlFileSafely(file), nullptr);
    dir.deleteRecursively();
}

// Texts the program's writers produce: a state with nested texts, the catalogue's list and the
// application's settings with the audio setup inside.
std::vector<std::string> writtenTexts()
{
    // The damage test takes these texts in turn, so each must pass the check undamaged; that test
    // asserts it before it starts.
    std::vector<std::string> texts { writtenState().toStdString() };

    juce::KnownPluginList list;
    juce::PluginDescription d;
    // The name needs escaping and holds a two-byte letter, so the list's text contains references
    // and multi-byte characters that damage can cut in half.
    d.name = juce::String::fromUTF8("Synth & \"Pads\" <\xC3\xA8>");
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = "/usr/lib/vst3/Synth.vst3";
    d.isInstrument = true;
    list.addType(d);
    list.addToBlacklist("/usr/lib/vst3/Crash.vst3");
    texts.push_back(list.createXml()->toString().toStdString());

    juce::XmlElement settings("PROPERTIES");
    auto* audio = settings.createNewChildElement("VALUE");
    audio->setAttribute("name", "audioSetup");
    auto* setup = audio->createNewChildElement("DEVICESETUP");
    setup->setAttribute("deviceType", "JACK");
    setup->setAttribute("audioOutputDeviceName", "system");
    auto* state = settings.createNewChildElement("VALUE");
    state->setAttribute("name", "filterState");
    juce::MemoryBlock session;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(writtenState()), session);
    // The session goes in as base64, giving one long attribute value, whereas the audio setup
    // above is a nested element. Damage can therefore land in either form.
    state->setAttribute("val", session.toBase64Encoding());
    texts.push_back(settings.toString().toStdString());
    return texts;
}

// Random damage to texts the program writes, made of the pieces the reader treats specially:
// whatever the check lets through, the reader finishes on, inside its text (the sanitizer
// build sees any read past the end). A regression that lets a hanging text through ends the
// run through the watchdog instead of hanging it.
TEST(SafeXml, DamagedTextsNeverHangTheReader)
{
    const auto originals = writtenTexts();
    for (const auto& text : originals)
        ASSERT_TRUE(qzd::isSafeXmlBytes(text.data(), text.size())) << text;

    const std::string inserts[] = { "<?x?>", "<?", "?>", "&#", "&", ";", "&b", "&amp;", "&lt;", "&#65;", "&#x",
                                    "\xFF", "\xF0", "\xA3\xA6", "\xC3\xA9", "<", "</", ">", "/>", "<a>", "</a>",
                                    "<!--", "-->", "<![CDATA[", "]]>", "&#x110000;", "\"", "'", "=", " ",
                                    "<!DOCTYPE", "t" };
    // The fixed seed gives the same sequence of damage on each run, so a failing round can be
    // reached again. Adding a call to rng, or removing one, changes every text after it.
    std::mt19937 rng(22);
    int accepted = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto timeBound = std::chrono::seconds(90); // the sanitizer build is several times slower
    int round = 0;
    // Ends at 30000 rounds or at the time bound, whichever comes first. A slow build therefore
    // tests fewer texts, and the checks after the loop use the number of rounds really run.
    for (; round < 30000 && std::chrono::steady_clock::now() - started < timeBound; ++round)
    {
        auto text = originals[(size_t) round % originals.size()];
        const int edits = 1 + (int) (rng() % 6);
        for (int e = 0; e < edits; ++e)
        {
            // The position runs from 0 to the size inclusive. The added one allows an insertion at
            // the very end and avoids a division by zero once earlier edits have emptied the text.
            const size_t at = rng() % (text.size() + 1);
            // Two of the five values insert a piece; one each overwrites a byte, erases up to 7
            // bytes or cuts the end off. The overwrite has to test the position, since it may be
            // one past the last byte; erase accepts that position and stops at the end of the
            // text.
            switch (rng() % 5)
            {
                case 0:
                case 1: text.insert(at, inserts[rng() % std::size(inserts)]); break;
                case 2: if (at < text.size()) text[at] = (char) (rng() & 0xFF); break;
                case 3: text.erase(at, rng() % 8); break;
                // Keeps everything before the position and none, a quarter, half or three quarters
                // of the rest: for 100 bytes, position 20 and a draw of 1, the new size is 20 + 80
                // * 1 / 4 = 40.
                default: text.resize(at + (text.size() - at) * (rng() % 4) / 4); break;
            }
        }
        if (qzd::isSafeXmlBytes(text.data(), text.size()))
        {
            ++accepted;
            const qztest::Watchdog watchdog("XML parse of a damaged text the check accepted", std::chrono::seconds(10));
            // Calls the framework's reader directly, so the byte check above is the only thing
            // standing before it. The result is dropped, as a damaged text may well give null.
            juce::parseXML(juce::String::fromUTF8(text.data(), (int) text.size()));
        }
    }
    // After all 30000 rounds more than 3000 texts must have been accepted. A check that refused
    // nearly everything would never hang the reader, and would otherwise pass.
    EXPECT_GT(accepted, round / 10) << "the damage should leave many texts readable, or the loop proves little";
    EXPECT_GT(round, 1000) << "too few rounds inside the time bound";
}

// A state handed to a plug-in is checked to the bottom: a binary XML block written in base64
// into another block's attribute or text is checked as well, however deep.
TEST(SafeXml, NestedStateBlocksAreCheckedAtAnyDepth)
{
    // Puts a block in base64 inside a new XML element, as child text or as an attribute, and turns
    // that element into a binary block again. The result can be wrapped in its turn, which is how
    // the deeper cases are built.
    auto wrap = [](const juce::MemoryBlock& inner, bool asText) {
        juce::XmlElement outer("VST3PluginState");
        if (asText)
            outer.createNewChildElement("IComponent")->addTextElement(inner.toBase64Encoding());
        else
            outer.setAttribute("state", inner.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(outer, block);
        return block;
    };
    auto safe = [](const juce::MemoryBlock& b) { return qzd::isSafeStateBlock(b.getData(), b.getSize()); };

    const auto good = qztest::binaryXml("<FIXTURE a=\"0.5\"><MIDILOG>90 3c 64</MIDILOG></FIXTURE>");
    const auto hang = qztest::binaryXml("<FIXTURE><?x?>t</FIXTURE>");
    // A3 and A6 are continuation bytes with no lead byte before them, so this block fails on its
    // encoding, while the one above fails on its instruction.
    const auto overRead = qztest::binaryXml("<FIXTURE x=\"U\xA3\xA6\"/>");
    EXPECT_TRUE(safe(good));
    EXPECT_TRUE(safe(wrap(good, true)));
    EXPECT_TRUE(safe(wrap(wrap(good, false), true)));
    for (const auto* bad : { &hang, &overRead })
    {
        EXPECT_FALSE(safe(*bad));
        EXPECT_FALSE(safe(wrap(*bad, true)));
        EXPECT_FALSE(safe(wrap(*bad, false)));
        // Three layers, alternating text and attribute, so a check that followed only one of the
        // two forms would miss the bad block.
        EXPECT_FALSE(safe(wrap(wrap(wrap(*bad, true), false), true)));
    }
    // The innermost block is accepted on its own, so a refusal after 12 layers can come only from
    // the depth. Each layer makes the data about a third larger, since base64 carries 6 bits in a
    // character.
    juce::MemoryBlock deep = good;
    for (int i = 0; i < 12; ++i)
        deep = wrap(deep, true);
    EXPECT_FALSE(safe(deep)) << "deeper than any state is written";

    static constexpr char opaqueBytes[] = "\x01\x02\x03 not XML";
    // Leaves out the literal's closing zero, so the block holds only the bytes written above.
    const juce::MemoryBlock opaque(opaqueBytes, sizeof(opaqueBytes) - 1);
    EXPECT_TRUE(safe(opaque)) << "a plug-in's own format is not the framework's to parse";
    EXPECT_TRUE(qzd::isSafeStateBlock(nullptr, 0));
}

// The framework's base64 text starts with the decoded size in decimal and a dot. The size must be
// compared with the characters that follow before decoding, because the decoder allocates what the
// number says.
TEST(SafeXml, Base64BlocksDeclareSizesTheirTextHolds)
{
    juce::MemoryBlock original("state bytes", 11);
    const auto written = original.toBase64Encoding();
    const struct
    {
        const char* name;
        juce::String text;
        bool fits;
    } cases[] = {
        { "what the framework writes", written, true },
        { "empty block", juce::MemoryBlock().toBase64Encoding(), true },
        { "no size at all: the decoder refuses it", "abcd", true },
        { "negative size", "-1.abcd", false },
        { "size past what an int holds, read as the decoder reads it", "99999999999.abcd", false },
        { "two gigabytes from four characters", "2147483647.abcd", false },
        { "a size the characters hold", "3.abcd", true },
        { "one byte more than they hold", "5.abcd", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qzd::base64SizeFits(c.text), c.fits);
    }
    juce::MemoryBlock decoded;
    ASSERT_TRUE(qzd::decodeBase64Block(written, decoded));
    EXPECT_EQ(decoded, original);
    // The block still holds the 11 bytes decoded above, so finding it empty afterwards shows that
    // a refusal clears the output and leaves no old state behind.
    EXPECT_FALSE(qzd::decodeBase64Block("2147483647.abcd", decoded));
    EXPECT_TRUE(decoded.isEmpty());
}
} // namespace
