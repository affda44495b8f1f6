// The instrument's saved state: its structure, the round trip between two instances, the
// MIDI-controller map text, and bad blocks (crafted and mutated) that must restore cleanly
// or change nothing.
#include "SorvelFixture.h"
#include "support/Watchdog.h"

#include <cmath>
#include <random>

using namespace sorveltest;

namespace
{
// A processor moved away from every default it has: parameters, map, program, extra state.
void makeUnusual(QZSorvelProcessor& p)
{
    // Chosen first, so that nothing the program sets can overwrite the values below.
    p.setCurrentProgram(12);
    qzsg::setPlainNotifying(p.apvts, "cutoff", 4321.0f);
    qzsg::setPlainNotifying(p.apvts, "genReps", 9.0f);
    qzsg::setPlainNotifying(p.apvts, "revOn", 0.0f);
    // A fresh instance has controller 1 on morph, so -1 (unmapped) proves that a removed default
    // stays removed after a restore.
    p.ccMap[1] = -1;
    p.ccMap[7] = p.parameterIndex("cutoff");
    p.ccMap[74] = p.parameterIndex("reso");
    p.selectedSample[0] = 3;
    p.selectedSample[1] = 1;
    p.sampleOverrides[0][0][5] = -6.0f;
    // The last index of the last set. 12.5 is also above the 12 to which the crafted case below
    // limits the neighbouring [2][0] values, so the two halves of a set need separate limits.
    p.sampleOverrides[2][1][1023] = 12.5f;
    // Each row gets its own pattern, from 0 for row 0 to 0x7777 for row 7, so swapped rows would
    // show. All eight fit in 16 bits.
    for (int r = 0; r < 8; ++r)
        p.engine.cellsShown[r] = (uint16_t) (0x1111 * r);
}

// A block in the framework's binary XML layout around any text, even text its writer would escape.
juce::MemoryBlock rawBlock(const juce::String& text)
{
    // The length field counts only the text's UTF-8 bytes, not the two leading integers or the
    // closing zero. A text of 27 bytes therefore makes a block of 8 + 27 + 1 = 36 bytes.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt((int) text.getNumBytesAsUTF8());
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    // The stream may grow the block beyond what was written. Flushing trims it to the real size,
    // which has to happen before the return because the stream is still alive then.
    out.flush();
    return block;
}

void renderOneBlock(QZSorvelProcessor& p)
{
    p.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
}

juce::String stateText(QZSorvelProcessor& p)
{
    return xmlOf(p)->toString();
}

// The finite check is needed beside the range check: NaN compares false with both limits and would
// otherwise pass.
bool allParametersFinite(QZSorvelProcessor& p)
{
    for (auto* param : p.getParameters())
        if (!std::isfinite(param->getValue()) || param->getValue() < 0.0f || param->getValue() > 1.0f)
            return false;
    return true;
}
} // namespace

TEST(SorvelState, FreshStateHasItsFixedStructure)
{
    QZSorvelProcessor p;
    const auto xml = xmlOf(p);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "QZSorvel");
    EXPECT_EQ(xml->getStringAttribute("midimap"), "1:morph");
    // The attribute is absent here, and a block without it restores to program 16, as a crafted
    // case below expects.
    EXPECT_FALSE(xml->hasAttribute("program"));
    int params = 0;
    for (auto* child : xml->getChildIterator())
        params += child->hasTagName("PARAM") ? 1 : 0;
    EXPECT_EQ(params, 235);
    // EXTRA has to be the last child, after the parameter rows.
    auto* extra = xml->getChildElement(xml->getNumChildElements() - 1);
    ASSERT_TRUE(extra->hasTagName("EXTRA"));
    EXPECT_EQ(extra->getStringAttribute("cells"), "01010000041000020007200000008080");
    EXPECT_EQ(extra->getIntAttribute("sel0", -1), 0);
    juce::StringArray kids;
    // Sums up each child as tag, number, child count and data. A missing attribute reads as empty
    // text, so one expression serves both the rows with a slot and those with a set: "USER0:0" is
    // slot 0 with no children.
    for (auto* child : extra->getChildIterator())
        kids.add(child->getTagName() + child->getStringAttribute("slot") + child->getStringAttribute("set")
                 + ":" + juce::String(child->getNumChildElements()) + child->getStringAttribute("data"));
    EXPECT_EQ(kids.joinIntoString(","), "USER0:0,USER1:0,OV0:0,OV1:0,OV2:0");
}

TEST(SorvelState, RoundTripThroughAFreshInstanceIsIdentical)
{
    QZSorvelProcessor a;
    makeUnusual(a);
    const auto saved = stateOf(a);

    QZSorvelProcessor b;
    restore(b, saved);
    renderOneBlock(b); // the engine takes the restored cell pattern over when it renders
    EXPECT_EQ(stateText(b), stateText(a));
    EXPECT_EQ(b.getCurrentProgram(), 12);
    EXPECT_EQ(b.ccMap[7].load(), b.parameterIndex("cutoff"));
    EXPECT_EQ(b.ccMap[1].load(), -1);
    // The tolerance covers the conversion of 4321 to a normalised value and back. The loop at the
    // end compares the two instances with each other and can ask for exact equality.
    EXPECT_NEAR(plain(b, "cutoff"), 4321.0f, 0.5f);
    EXPECT_EQ(b.selectedSample[0].load(), 3);
    EXPECT_EQ(b.sampleOverrides[0][0][5].load(), -6.0f);
    EXPECT_EQ(b.sampleOverrides[2][1][1023].load(), 12.5f);
    sg::CellPattern::Grid restored;
    // Read from the pattern the engine holds, not from cellsShown, which makeUnusual wrote. Row 7
    // was 0x1111 * 7 = 0x7777.
    b.engine.cellsPattern.read(restored);
    EXPECT_EQ(restored[7], 0x7777);
    for (auto* raw : a.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*>(raw)->getParameterID();
        EXPECT_EQ(plain(b, id), plain(a, id)) << id;
    }
}

TEST(SorvelState, MidiMapTextIsReadByIdentifier)
{
    struct Case { const char* text; std::vector<std::pair<int, const char*>> mapped; };
    // A later entry for the same controller wins, and entries with a controller outside 0 to 127,
    // an unknown identifier or a missing part are skipped without stopping the rest. The text
    // replaces the whole map: "9x:morph" leaves controller 1 unmapped although a fresh instance
    // has it on morph.
    const Case cases[] = {
        { "", {} },
        { "7:morph;7:cutoff", { { 7, "cutoff" } } },
        { "200:morph;5:nothing;-1:morph;12:cutoff", { { 12, "cutoff" } } },
        { "3morph;;:;3:;4:reso", { { 4, "reso" } } },
        { "0:felt;127:wave", { { 0, "felt" }, { 127, "wave" } } },
        { "9x:morph", { { 9, "morph" } } }, // the number's leading digits count
    };
    for (const auto& c : cases)
    {
        QZSorvelProcessor p;
        auto xml = xmlOf(p);
        xml->setAttribute("midimap", c.text);
        const int counter = p.learnCounter.load();
        restore(p, binaryOf(*xml));
        // Starting from -1 everywhere also checks that controllers the text does not name end up
        // unmapped.
        std::vector<int> expected(128, -1);
        for (const auto& [cc, id] : c.mapped)
            expected[(size_t) cc] = p.parameterIndex(id);
        for (int cc = 0; cc < 128; ++cc)
            ASSERT_EQ(p.ccMap[cc].load(), expected[(size_t) cc]) << c.text << " cc " << cc;
        // One restore advances the counter by exactly one, however many entries the text has.
        EXPECT_EQ(p.learnCounter.load(), counter + 1);
    }
}

TEST(SorvelState, CraftedBlocksRestoreCleanlyOrChangeNothing)
{
    QZSorvelProcessor reference;
    makeUnusual(reference);
    const auto good = xmlOf(reference);

    // Edits a deep copy, so each case starts from the same good state and no edit leaks into the
    // next one.
    auto with = [&](const std::function<void(juce::XmlElement&)>& edit) {
        auto copy = std::make_unique<juce::XmlElement>(*good);
        edit(*copy);
        return binaryOf(*copy);
    };
    // The cast on the last return gives both returns the same type, which the lambda's deduced
    // result needs.
    auto paramNamed = [](juce::XmlElement& xml, const char* id) {
        for (auto* c : xml.getChildIterator())
            if (c->getStringAttribute("id") == id)
                return c;
        return (juce::XmlElement*) nullptr;
    };
    const auto goodBytes = binaryOf(*good);

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        // When false, the state text must be the same before and after the restore; when true, it
        // must differ. The optional check then looks at single values.
        bool changes;
        std::function<void(QZSorvelProcessor&)> check;
    };
    juce::MemoryBlock random(4096);
    juce::Random r(7);
    r.fillBitsRandomly(random.getData(), random.getSize());
    // Well-formed XML in the right binary layout, so only the root tag tells it apart from a state
    // of this instrument.
    juce::XmlElement host("QZDORNA");
    host.setAttribute("sorvel", "x");

    std::vector<Case> cases;
    cases.push_back({ "empty", {}, false, {} });
    cases.push_back({ "truncated", juce::MemoryBlock(goodBytes.getData(), goodBytes.getSize() / 2), false, {} });
    cases.push_back({ "header only", juce::MemoryBlock(goodBytes.getData(), 8), false, {} });
    cases.push_back({ "random bytes", random, false, {} });
    cases.push_back({ "another program's state", binaryOf(host), false, {} });
    cases.push_back({ "plain xml text", juce::MemoryBlock("<QZSorvel/>", 11), false, {} });
    // makeUnusual put reso on controller 74, so "74:reso" is present to be replaced. The bad
    // reference must reach the reader unescaped, hence rawBlock. The rest of the state is good, so
    // a partial restore would show as a change.
    cases.push_back({ "oversized character reference", rawBlock(good->toString(juce::XmlElement::TextFormat().singleLine())
                                                                   .replace("74:reso", "&#99999999999;")),
                      false, {} });
    cases.push_back({ "instruction then text: the 36-byte block that hung the reader",
                      rawBlock("<QZSorvel><?x?>t</QZSorvel>"), false, {} });
    cases.push_back({ "invalid UTF-8 inside an instruction", [] {
                          juce::MemoryBlock b = rawBlock("<QZSorvel><?x  ?></QZSorvel>");
                          // Eight header bytes, then text offset 13: "<QZSorvel>" fills 0 to 9 and
                          // "<?x" 10 to 12, so this hits the first space. 0xF0 opens a four-byte
                          // UTF-8 sequence, but the next byte is a plain space.
                          static_cast<char*>(b.getData())[8 + 13] = (char) 0xF0;
                          return b;
                      }(),
                      false, {} });
    // The root tag is matched without regard to case, so this block restores in full, with program
    // 12.
    cases.push_back({ "tag in another case", with([](auto& x) { x.setTagName("qzsorvel"); }), true,
                      [](auto& p) { EXPECT_EQ(p.getCurrentProgram(), 12); } });
    // Values that are not finite give the parameter's default instead of an end of its range.
    // "-1e999" is too large even for a double and reads as infinite.
    cases.push_back({ "NaN and infinite values", with([&](auto& x) {
                          paramNamed(x, "cutoff")->setAttribute("value", "nan");
                          paramNamed(x, "reso")->setAttribute("value", "inf");
                          paramNamed(x, "felt")->setAttribute("value", "-1e999");
                      }),
                      true, [](auto& p) {
                          EXPECT_EQ(plain(p, "cutoff"), param(p, "cutoff").convertFrom0to1(param(p, "cutoff").getDefaultValue()));
                          EXPECT_EQ(param(p, "reso").getValue(), param(p, "reso").getDefaultValue());
                      } });
    // Finite values out of range go to the nearest end, unlike the infinite ones above. 1e300 fits
    // a double but not a float, so it must be limited before it is narrowed.
    cases.push_back({ "huge values", with([&](auto& x) {
                          paramNamed(x, "cutoff")->setAttribute("value", "1e300");
                          paramNamed(x, "genReps")->setAttribute("value", "-99999999999");
                      }),
                      true, [](auto& p) {
                          EXPECT_EQ(param(p, "cutoff").getValue(), 1.0f);
                          EXPECT_EQ(param(p, "genReps").getValue(), 0.0f);
                      } });
    cases.push_back({ "missing parameters take defaults", with([&](auto& x) { x.removeChildElement(paramNamed(x, "cutoff"), true); }),
                      true, [](auto& p) { EXPECT_EQ(param(p, "cutoff").getValue(), param(p, "cutoff").getDefaultValue()); } });
    // A missing attribute brings back the default map, whereas one that is present replaces it.
    // Controller 7, which the reference had on cutoff, ends up unmapped.
    cases.push_back({ "no midimap gives the default map", with([](auto& x) { x.removeAttribute("midimap"); }), true,
                      [](auto& p) {
                          EXPECT_EQ(p.ccMap[1].load(), p.parameterIndex("morph"));
                          EXPECT_EQ(p.ccMap[7].load(), -1);
                      } });
    // Limited to the last of the 45 programs, index 44; the next case limits -5 to 0.
    cases.push_back({ "program beyond the list", with([](auto& x) { x.setAttribute("program", 999); }), true,
                      [](auto& p) { EXPECT_EQ(p.getCurrentProgram(), 44); } });
    cases.push_back({ "negative program", with([](auto& x) { x.setAttribute("program", "-5"); }), true,
                      [](auto& p) { EXPECT_EQ(p.getCurrentProgram(), 0); } });
    // A missing number is not treated as 0: the instrument goes to program 16.
    cases.push_back({ "no program", with([](auto& x) { x.removeAttribute("program"); }), true,
                      [](auto& p) { EXPECT_EQ(p.getCurrentProgram(), 16); } });
    // The 9 is set on the instance before the restore. The reference held 1 there, so 9 shows that
    // nothing replaced it.
    cases.push_back({ "no extra state keeps selections", with([](auto& x) { x.deleteAllChildElementsWithTagName("EXTRA"); }), true,
                      [](auto& p) { EXPECT_EQ(p.selectedSample[1].load(), 9); } });
    // Each bad value is repaired on its own. Selections are limited to 0 and 1023, and set 77
    // lands in the last set, 2. In the data, NaN becomes 0, 1e40 becomes 12 and -1e40 becomes
    // -100, while the valid -0.5 after them is still read.
    cases.push_back({ "hostile extra values", with([](auto& x) {
                          auto* e = x.getChildByName("EXTRA");
                          e->setAttribute("sel0", "-40");
                          e->setAttribute("sel1", "99999999999999");
                          e->setAttribute("cells", juce::String::repeatedString("z", 32));
                          auto* ov = e->createNewChildElement("OV");
                          ov->setAttribute("set", 77);
                          ov->setAttribute("data", "1:nan:5;2:1e40:-1e40;3:-0.5:0.5");
                      }),
                      true, [](auto& p) {
                          EXPECT_EQ(p.selectedSample[0].load(), 0);
                          EXPECT_EQ(p.selectedSample[1].load(), 1023);
                          EXPECT_EQ(p.sampleOverrides[2][0][1].load(), 0.0f);
                          EXPECT_EQ(p.sampleOverrides[2][0][2].load(), 12.0f);
                          EXPECT_EQ(p.sampleOverrides[2][1][2].load(), -100.0f);
                          EXPECT_EQ(p.sampleOverrides[2][0][3].load(), -0.5f);
                      } });

    for (auto& c : cases)
    {
        QZSorvelProcessor p;
        // Set before the snapshot and different from the reference's 1, so the cases can tell a
        // kept selection from a restored one.
        p.selectedSample[1] = 9;
        const auto before = stateText(p);
        {
            // The inner scope limits the watch to the restore call, so the comparisons after it do
            // not count towards the ten seconds.
            const qztest::Watchdog watchdog(c.what, std::chrono::seconds(10));
            p.setStateInformation(c.block.getData(), (int) c.block.getSize());
        }
        EXPECT_TRUE(allParametersFinite(p)) << c.what;
        if (c.changes)
            EXPECT_NE(stateText(p), before) << c.what;
        else
            EXPECT_EQ(stateText(p), before) << c.what;
        // An empty function tests false, so cases without a check of their own stop here.
        if (c.check)
            c.check(p);
    }
}

// Thousands of deterministic mutations of a valid state: each either changes nothing at all or
// leaves a state that restores to itself.
TEST(SorvelState, MutatedBlocksNeverLeaveAHalfRestoredInstrument)
{
    QZSorvelProcessor reference;
    makeUnusual(reference);
    const auto good = stateOf(reference);
    // The fixed seed repeats the same mutations, so a reported round number can be run again.
    juce::Random random(20261231);

    // One instance serves all rounds, so each block meets whatever state the earlier rounds left.
    // The block itself starts again from the good bytes each time.
    QZSorvelProcessor p;
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock block(good);
        const int edits = 1 + random.nextInt(4);
        for (int e = 0; e < edits; ++e)
        {
            auto* bytes = static_cast<uint8_t*>(block.getData()); // a truncation moves the data
            const int at = random.nextInt((int) block.getSize());
            // Overwrites a byte, writes a character used in numbers and lists, cuts the block, or
            // flips one bit. The second kind often leaves the XML readable, so that damage reaches
            // the value parsing too.
            switch (random.nextInt(4))
            {
                case 0: bytes[at] = (uint8_t) random.nextInt(256); break;
                case 1: bytes[at] = (uint8_t) "0123456789.;:-e"[random.nextInt(15)]; break;
                // At least one byte stays, because the next edit draws a position below the size
                // and needs a positive bound.
                case 2: block.setSize((size_t) juce::jmax(1, at)); break;
                default: bytes[at] ^= (uint8_t) (1 << random.nextInt(8)); break;
            }
            // Leaves the loop over the edits; the breaks above leave only the switch.
            if (block.getSize() < 2)
                break;
        }
        const auto before = stateOf(p);
        p.setStateInformation(block.getData(), (int) block.getSize());
        ASSERT_TRUE(allParametersFinite(p)) << "round " << round;
        ASSERT_GE(p.getCurrentProgram(), 0);
        ASSERT_LT(p.getCurrentProgram(), 45);
        // Each controller is either unmapped (-1) or holds a valid parameter index.
        for (auto& cc : p.ccMap)
            ASSERT_TRUE(cc.load() >= -1 && cc.load() < p.getParameters().size());

        const auto after = stateOf(p);
        // Equal bytes mean that the block was refused or described the state already there; both
        // are allowed.
        if (after == before)
            continue;
        // A restored state is a clean one: restoring it again changes nothing.
        renderOneBlock(p);
        // Taken after a render so that the engine has adopted the restored cells. The second pass
        // renders too, which makes the texts comparable.
        const auto settled = stateText(p);
        restore(p, stateOf(p));
        renderOneBlock(p);
        ASSERT_EQ(stateText(p), settled) << "round " << round;
    }
}

// Every parameter at a random raw value (a switch may hold 0.46, which is "off"), a state saved
// from another such instance restored over it: each parameter reads back the normalised value
// that was saved (a switch too: it keeps the value it was given, 0.673 is on), also where its
// rounded value did not change, while the file still holds each plain value, the one earlier
// versions read.
TEST(SorvelState, RestoreSetsEveryNormalisedValueExactly)
{
    std::mt19937 random(22);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 5; ++round)
    {
        QZSorvelProcessor saved, restored;
        for (auto* p : saved.getParameters())
            p->setValueNotifyingHost(unit(random));
        // The target gets other random values, so a parameter that the restore skipped would keep
        // a wrong one and show.
        for (auto* p : restored.getParameters())
            p->setValueNotifyingHost(unit(random));
        const auto xml = xmlOf(saved);
        restore(restored, binaryOf(*xml));
        int switches = 0;
        for (int i = 0; i < restored.getParameters().size(); ++i)
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*>(restored.getParameters()[i]);
            const auto* row = xml->getChildByAttribute("id", p->getParameterID());
            ASSERT_NE(row, nullptr) << p->getParameterID();
            EXPECT_NEAR(p->getValue(), saved.getParameters()[i]->getValue(), 1e-6f) << p->getParameterID();
            if (dynamic_cast<juce::AudioParameterBool*>(p) != nullptr)
            {
                ++switches;
                // The plain value of a switch is only its side of 0.5: 0.46 is saved as 0 and
                // 0.673 as 1.
                EXPECT_EQ(row->getDoubleAttribute("value"), p->getValue() >= 0.5f ? 1.0 : 0.0) << p->getParameterID();
            }
        }
        // Keeps the switch check from passing unnoticed if the cast stopped matching the switches.
        EXPECT_GT(switches, 40);
        // A switch saves the same again.
        const auto again = xmlOf(restored);
        for (const auto* row : xml->getChildWithTagNameIterator("PARAM"))
            if (row->hasAttribute("norm"))
            {
                const auto* other = again->getChildByAttribute("id", row->getStringAttribute("id"));
                ASSERT_NE(other, nullptr);
                // The false makes the order of the attributes count as well as their values.
                EXPECT_TRUE(other->isEquivalentTo(row, false)) << row->toString() << " saved again as " << other->toString();
            }
    }
}

// A state of an earlier version has only the plain value of a switch: it restores as before.
TEST(SorvelState, ASwitchWithoutItsOwnValueRestoresFromThePlainOne)
{
    QZSorvelProcessor saved, restored;
    saved.apvts.getParameter("lofiOn")->setValueNotifyingHost(0.673f);
    auto xml = xmlOf(saved);
    auto* row = xml->getChildByAttribute("id", "lofiOn");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getDoubleAttribute("value"), 1.0);
    // Without the exact value only the plain 1 is left, so the switch comes back as 1.0 and not as
    // 0.673.
    row->removeAttribute("norm");
    restore(restored, binaryOf(*xml));
    EXPECT_EQ(restored.apvts.getParameter("lofiOn")->getValue(), 1.0f);
    // A saved value on the other side of the plain one is not believed.
    row->setAttribute("value", 0.0);
    // 0.9 means on while the plain value says off, so the plain value wins. The instance still
    // holds 1.0 from the first restore, so reading 0 proves that the second one took effect.
    row->setAttribute("norm", 0.9);
    restore(restored, binaryOf(*xml));
    EXPECT_EQ(restored.apvts.getParameter("lofiOn")->getValue(), 0.0f);
}
