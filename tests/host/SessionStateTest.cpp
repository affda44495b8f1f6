// The session saved by one host and restored by another, with the fixture instruments in both
// lanes; states that must change nothing or be brought into range; lanes whose instrument
// cannot be restored keep their record; and a plug-in that crashes the program while it is
// restored is not loaded again at the next start.
#include "ControlSupport.h"
#include "SavedSession.h"
#include "host/RestoreGuard.h"
#include "platform/SafeXml.h"
#include "support/CraftedXml.h"
#include "support/FixtureState.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace
{
using qztest::blobOf;
using qztest::saveOf;
using qztest::xmlOf;

// Returning does not mean the lanes are loaded: an instrument restored anew finishes its load on
// the message loop, so tests that need it pump until lanesSettled.
void restore(QZDornaProcessor& host, const juce::MemoryBlock& block)
{
    host.setStateInformation(block.getData(), (int) block.getSize());
}

// Settled means finished, not successful. A lane that refused its plug-in is also no longer
// loading, so tests check the instance or the status afterwards.
bool lanesSettled(QZDornaProcessor& host)
{
    return !host.slots[0].loading && !host.slots[1].loading;
}

// Renders one 256-sample block with a note-on of velocity 100 at sample 0. For note 64 the fixture
// logs "on 64 100 @0", the text the round trip looks for. This calls the instrument directly, so
// fullSession holds the slot's lock around it.
void playNote(juce::AudioPluginInstance& instance, int note)
{
    // At least two channels, so an instrument reporting no or one output channel still gets a
    // stereo buffer.
    juce::AudioBuffer<float> buffer(std::max(2, instance.getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
    instance.processBlock(buffer, midi);
}

// Every own parameter finite and inside its range, the macros' ranges and the editor values
// inside theirs.
void expectSane(QZDornaProcessor& host)
{
    // The host's own parameters are the first ownParamCount entries of the list; the loop stops
    // there and leaves whatever follows unchecked.
    const auto& own = host.getParameters();
    for (int i = 0; i < host.ownParamCount; ++i)
    {
        const float v = own[i]->getValue();
        EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << i;
    }
    // lo and hi are checked separately and not against each other: an inverted range, with lo
    // above hi, is valid.
    for (const auto& m : host.macros)
        for (const auto& t : m.targets)
        {
            EXPECT_TRUE(t.lo >= 0.0f && t.lo <= 1.0f);
            EXPECT_TRUE(t.hi >= 0.0f && t.hi <= 1.0f);
        }
    EXPECT_TRUE(host.page.load() >= 0 && host.page.load() <= 4);
    EXPECT_TRUE(host.shownEq.load() >= 0 && host.shownEq.load() <= 2);
    EXPECT_TRUE(host.selectedMacro.load() >= 0 && host.selectedMacro.load() <= 7);
}

// A session with the fixture in both lanes (both live, so nothing is captured), a MIDI log in
// lane A's instrument, changed parameters, macros with targets and the editor's values.
juce::MemoryBlock fullSession(QZDornaProcessor& host)
{
    // Both Live switches go on before the loads, because loading into a lane that is not live can
    // start an automatic capture into its Sorvel slot.
    host.prepareToPlay(48000.0, 256);
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    hostctl::setPlain(host.apvts, "bLive", 1.0f);
    EXPECT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    EXPECT_TRUE(hostctl::loadAndWait(host, 1, hostctl::synthDescription()));
    {
        // The instance belongs to the slot, so the slot's lock is held while it renders; the inner
        // scope releases it before anything else touches the host.
        const juce::ScopedLock sl(host.slots[0].lock);
        playNote(*host.slots[0].instance, 64);
    }
    // Gives lane B a state that differs from lane A's, so swapped lane states would not pass for a
    // correct restore.
    hostctl::setHosted(*host.slots[1].instance, "Level", 0.8f);
    // every own parameter away from its default, the lanes staying live
    juce::Random random(274);
    // The seed is fixed, so each run saves the same values and a failure can be repeated.
    const auto& own = host.getParameters();
    for (int i = 0; i < host.ownParamCount; ++i)
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(own[i]);
            p != nullptr && p->getParameterID() != "aLive" && p->getParameterID() != "bLive")
            p->setValueNotifyingHost(random.nextFloat());
    // Written after the random sweep, which would otherwise overwrite them. The round trip reads
    // some of these known values back.
    hostctl::setPlain(host.apvts, "aGain", -6.5f);
    hostctl::setPlain(host.apvts, "bPan", 40.0f);
    hostctl::setPlain(host.apvts, "macro3", 0.3f);
    host.sorvel->apvts.getParameter("morph")->setValueNotifyingHost(0.7f);

    host.setTarget(0, 0, QZDornaProcessor::kindHost, "aPan");
    // The target's id is taken from the loaded instance, so this has to follow the load of lane A.
    host.setTarget(0, 1, QZDornaProcessor::kindLaneA, hostctl::hostedId(*host.slots[0].instance, "Level"));
    host.setTarget(4, 2, QZDornaProcessor::kindSorvel, "morph");
    {
        // Ranges and names are written under macroLock. 0.25 and 0.75 are exact in binary floating
        // point, so the round trip can compare them for equality instead of within a tolerance.
        const juce::SpinLock::ScopedLockType sl(host.macroLock);
        host.macros[0].targets[0].lo = 0.25f;
        host.macros[0].targets[0].hi = 0.75f;
        host.macros[4].name = "Apertura";
    }
    // Each value is inside the range expectSane accepts and is not zero, so a field left out of
    // the session would show after the restore.
    host.page.store(3);
    host.shownEq.store(2);
    host.selectedMacro.store(5);
    host.presetName = "Serata";
    return saveOf(host);
}
} // namespace

TEST(HostSession, RoundTripAcrossInstancesGivesTheSameBytes)
{
    QZDornaProcessor first;
    const auto saved = fullSession(first);
    auto xml = xmlOf(saved);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getIntAttribute("version"), 2);

    // A second host that has loaded nothing: whatever it holds after the restore came from the
    // bytes or from its own defaults. The first host stays alive beside it.
    QZDornaProcessor second;
    restore(second, saved);
    // The limit is in milliseconds. The instance checks that follow are assertions because later
    // lines dereference both pointers; the status is printed to say why a lane stayed empty.
    ASSERT_TRUE(qztest::pumpUntil([&] { return lanesSettled(second); }, 20000));
    ASSERT_NE(second.slots[0].instance, nullptr) << second.slots[0].status;
    ASSERT_NE(second.slots[1].instance, nullptr) << second.slots[1].status;

    // No note is played in the second host, so this entry in the log can only have come with the
    // instrument's saved state.
    EXPECT_TRUE(qztest::fixtureMidiLog(*second.slots[0].instance).contains("on 64 100 @0"));
    // The parameter stores a normalised 0 to 1 value. Converting -6.5 there and back may lose a
    // little precision, hence the tolerance.
    EXPECT_NEAR(second.apvts.getParameter("aGain")->convertFrom0to1(second.apvts.getParameter("aGain")->getValue()),
                -6.5f, 1.0e-4f);
    EXPECT_NEAR(second.sorvel->apvts.getParameter("morph")->getValue(), 0.7f, 1.0e-6f);
    EXPECT_EQ(second.macros[0].targets[0].lo, 0.25f);
    EXPECT_EQ(second.macros[0].targets[0].hi, 0.75f);
    EXPECT_NE(second.macros[0].targets[1].param, nullptr); // re-resolved in the new instance
    EXPECT_EQ(second.macros[4].name, "Apertura");
    EXPECT_EQ(second.page.load(), 3);
    EXPECT_EQ(second.shownEq.load(), 2);
    EXPECT_EQ(second.selectedMacro.load(), 5);
    EXPECT_EQ(second.presetName, "Serata");

    // Comparing whole blocks also covers fields not checked one by one above. Both sessions are
    // printed as XML on a mismatch, since raw bytes would say little.
    const auto again = saveOf(second);
    EXPECT_TRUE(again == saved) << xmlOf(again)->toString() << "\n----\n" << xml->toString();
}

TEST(HostSession, PartialMacrosAndAVersionOneState)
{
    QZDornaProcessor host;
    // Gives the seventh macro a target before saving. Its record is cut from the session below, so
    // the restore has to clear this target rather than leave it in place.
    host.setTarget(6, 0, QZDornaProcessor::kindHost, "aPan");
    auto xml = xmlOf(saveOf(host));
    ASSERT_NE(xml, nullptr);
    auto* macros = xml->getChildByName("Macros");
    // Removes the child at index 3 until three are left, so macros 0 to 2 keep their records and 3
    // to 7 have none.
    while (macros->getNumChildElements() > 3)
        macros->removeChildElement(macros->getChildElement(3), true);
    macros->getChildElement(0)->setAttribute("name", "Uno");

    restore(host, blobOf(*xml));
    EXPECT_EQ(host.macros[0].name, "Uno");
    // A macro without a record goes back to its defaults, even on a host that had it set. Names
    // count from one: m = 3 gives "MACRO 4".
    for (int m = 3; m < 8; ++m)
    {
        EXPECT_EQ(host.macros[(size_t) m].name, "MACRO " + juce::String(m + 1));
        for (const auto& t : host.macros[(size_t) m].targets)
        {
            EXPECT_EQ(t.kind, 0);
            EXPECT_EQ(t.lo, 0.0f);
            EXPECT_EQ(t.hi, 1.0f);
            EXPECT_EQ(t.param, nullptr);
        }
    }

    // version 1 leaves lane A alone, even when its record asks to empty it
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    // An instrument has to be in the lane first, or its survival below would prove nothing.
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    auto old = xmlOf(saveOf(host));
    // A session without a version attribute counts as version 1. A lane record without attributes
    // is how an empty lane is saved, so in a current session this one would ask for lane A to be
    // emptied.
    old->removeAttribute("version");
    old->getChildByName("A")->removeAllAttributes();
    restore(host, blobOf(*old));
    // Gives a removal that was only queued by the restore the time to run before the instance is
    // checked.
    qztest::pumpFor(100);
    EXPECT_NE(host.slots[0].instance, nullptr);
}

TEST(HostSession, StatesThatAreNotSessionsChangeNothing)
{
    QZDornaProcessor host;
    // A value away from the default, so that a rejected state which still reset the parameters
    // would change the saved bytes.
    hostctl::setPlain(host.apvts, "aGain", -3.0f);
    const auto before = saveOf(host);

    juce::MemoryBlock notXml("just some bytes", 15);
    juce::MemoryBlock otherRoot;
    // Well-formed binary XML that differs only in its root tag: this one and the lower-case copy
    // below show that the name must match exactly, case included.
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("QZSorvel"), otherRoot);
    auto lowerCase = xmlOf(before);
    lowerCase->setTagName("qzdorna");
    // The first case is an empty block, with no data and size zero. One host goes through them
    // all, and after each it must still save the bytes taken at the start.
    const juce::MemoryBlock cases[] { {}, notXml, otherRoot, blobOf(*lowerCase) };
    for (const auto& bad : cases)
    {
        restore(host, bad);
        EXPECT_TRUE(saveOf(host) == before);
    }
}

TEST(HostSession, CraftedValuesAreRejectedOrBroughtIntoRange)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aGain", -3.0f);
    hostctl::setPlain(host.apvts, "bPan", 20.0f);
    host.setTarget(0, 0, QZDornaProcessor::kindHost, "aPan");
    // Kept as the unchanged original: each case edits a copy, so one case's damage does not reach
    // the next.
    const auto base = xmlOf(saveOf(host));

    // craft damages a copy of the base session; check then looks at the host that restored it.
    struct Case
    {
        const char* what;
        std::function<void(juce::XmlElement&)> craft;
        std::function<void(QZDornaProcessor&)> check;
    };
    // Converts the normalised value back to the parameter's own units, so checks can be written as
    // -3 or 20.
    auto plain = [](QZDornaProcessor& h, const char* id)
    {
        auto* p = h.apvts.getParameter(id);
        return p->convertFrom0to1(p->getValue());
    };
    // Macro 0, target 0. The record is there because the base session was saved with that target
    // set to aPan.
    auto target = [](juce::XmlElement& x) { return x.getChildByName("Macros")->getChildElement(0)->getChildElement(0); };
    // The two large numbers take different paths. 1e300 exceeds the largest float, about 3.4e38,
    // so it cannot become a finite float and bPan stays at 20; 1e30 still fits and is limited to
    // bPan's maximum, 100. For a target, lo = 2.5 becomes 1 and hi = -1 becomes 0, and the pair is
    // not swapped. Non-finite lo and hi fall back to 0 and 1 instead of keeping what the host had.
    const std::vector<Case> cases {
        { "NaN parameter keeps its value",
          [](juce::XmlElement& x) { x.getChildByName("Params")->setAttribute("aGain", "nan"); },
          [&](QZDornaProcessor& h) { EXPECT_NEAR(plain(h, "aGain"), -3.0f, 1.0e-4f); } },
        { "infinite parameter keeps its value",
          [](juce::XmlElement& x) { x.getChildByName("Params")->setAttribute("bPan", "-inf"); },
          [&](QZDornaProcessor& h) { EXPECT_NEAR(plain(h, "bPan"), 20.0f, 1.0e-3f); } },
        { "a value beyond float keeps its value",
          [](juce::XmlElement& x) { x.getChildByName("Params")->setAttribute("bPan", "1e300"); },
          [&](QZDornaProcessor& h) { EXPECT_NEAR(plain(h, "bPan"), 20.0f, 1.0e-3f); } },
        { "a huge finite value is brought into range",
          [](juce::XmlElement& x) { x.getChildByName("Params")->setAttribute("bPan", "1e30"); },
          [&](QZDornaProcessor& h) { EXPECT_NEAR(plain(h, "bPan"), 100.0f, 1.0e-3f); } },
        { "NaN macro knob keeps its value",
          [](juce::XmlElement& x) { x.getChildByName("Params")->setAttribute("macro2", "nan"); },
          [&](QZDornaProcessor& h) { EXPECT_EQ(h.macroParams[1]->get(), 0.0f); } },
        { "page, eq and macro are clamped",
          [](juce::XmlElement& x) { x.setAttribute("page", 99); x.setAttribute("eq", -5); x.setAttribute("macro", 1000); },
          [&](QZDornaProcessor& h) { EXPECT_EQ(h.page.load(), 4); EXPECT_EQ(h.shownEq.load(), 0); EXPECT_EQ(h.selectedMacro.load(), 7); } },
        { "lo and hi are clamped, lo above hi stays inverted",
          [&](juce::XmlElement& x) { target(x)->setAttribute("lo", 2.5); target(x)->setAttribute("hi", -1.0); },
          [&](QZDornaProcessor& h) { EXPECT_EQ(h.macros[0].targets[0].lo, 1.0f); EXPECT_EQ(h.macros[0].targets[0].hi, 0.0f); } },
        { "non-finite lo and hi take their defaults",
          [&](juce::XmlElement& x) { target(x)->setAttribute("lo", "nan"); target(x)->setAttribute("hi", "inf"); },
          [&](QZDornaProcessor& h) { EXPECT_EQ(h.macros[0].targets[0].lo, 0.0f); EXPECT_EQ(h.macros[0].targets[0].hi, 1.0f); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same starting values as the base session. A rejected parameter keeps what this host
        // held before the restore, so without these two lines the checks would meet the defaults.
        QZDornaProcessor fresh;
        hostctl::setPlain(fresh.apvts, "aGain", -3.0f);
        hostctl::setPlain(fresh.apvts, "bPan", 20.0f);
        auto crafted = std::make_unique<juce::XmlElement>(*base);
        c.craft(*crafted);
        restore(fresh, blobOf(*crafted));
        c.check(fresh);
        expectSane(fresh);
    }
}

// Descriptions a restore must not open: the lane stays empty, says why, and the next save
// writes its record back unchanged until the user loads or removes an instrument there.
TEST(HostSession, UnrestorableLanesKeepTheirRecord)
{
    const auto fixture = hostctl::synthDescription();
    // An existing file with .vst3 in the middle of its name but .txt at the end, so it is turned
    // down for what it is and not for being absent.
    auto notVst3 = hostctl::home().getChildFile("strumento.vst3.txt");
    notVst3.replaceWithText("not a plug-in");
    // The folder really exists, so this case gets past the missing-file reason and reaches the
    // blacklist.
    auto blacklisted = hostctl::home().getChildFile("Escluso.vst3");
    blacklisted.createDirectory();

    struct Case
    {
        const char* what;
        juce::String file;
        const char* statusEnd;
    };
    // statusEnd is the end of the message shown for the lane. The first three cases share one
    // reason; the last must name the earlier search that excluded the plug-in.
    const Case cases[] {
        { "missing file", hostctl::home().getChildFile("Sparito.vst3").getFullPathName(), "file del plug-in non trovato" },
        { "relative path", "plugins/QZ Fixture Synth.vst3", "file del plug-in non trovato" },
        { "not a VST3 bundle", notVst3.getFullPathName(), "file del plug-in non trovato" },
        { "blacklisted", blacklisted.getFullPathName(), "durante una ricerca" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QZDornaProcessor host;
        {
            // The catalogue is shared between hosts, so its list is changed under its lock.
            // Repeating this each round does no harm: JUCE's list ignores an entry it already has.
            const juce::ScopedLock sl(host.catalog->lock);
            host.catalog->list.addToBlacklist(blacklisted.getFullPathName());
        }
        auto session = xmlOf(saveOf(host));
        // Only the path changes. The description keeps the fixture's name, which is why each
        // status begins with QZ Fixture Synth.
        auto d = fixture;
        d.fileOrIdentifier = c.file;
        auto* lane = session->getChildByName("A");
        lane->setAttribute("desc", d.createXml()->toString());
        lane->setAttribute("state", "3.Cxb");
        restore(host, blobOf(*session));
        // Time for a load to appear, if one had been started after all.
        qztest::pumpFor(100);

        EXPECT_EQ(host.slots[0].instance, nullptr);
        EXPECT_TRUE(host.slots[0].status.startsWith("Non riesco a caricare QZ Fixture Synth: ")) << host.slots[0].status;
        EXPECT_TRUE(host.slots[0].status.endsWith(c.statusEnd)) << host.slots[0].status;
        // Both attributes are compared as text: the record has to be carried through the save as
        // it came, although no instrument ever held it.
        auto resaved = xmlOf(saveOf(host));
        EXPECT_EQ(resaved->getChildByName("A")->getStringAttribute("desc"), lane->getStringAttribute("desc"));
        EXPECT_EQ(resaved->getChildByName("A")->getStringAttribute("state"), "3.Cxb");

        host.unloadSlot(0); // the user removes the lane's instrument: the record goes
        EXPECT_EQ(xmlOf(saveOf(host))->getChildByName("A")->getNumAttributes(), 0);
    }
    {
        // Held while locked: a temporary pointer may be the catalogue's last and free its lock.
        const juce::SharedResourcePointer<qzd::PluginCatalog> catalog;
        // The blacklist outlives the hosts of this test through the shared catalogue and its list
        // file, so it is emptied for the tests that follow.
        const juce::ScopedLock sl(catalog->lock);
        catalog->list.clearBlacklistedFiles();
    }
}

TEST(HostSession, RestoringTheSamePluginAppliesItsStateInPlace)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(host, 0, hostctl::synthDescription()));
    hostctl::setHosted(*host.slots[0].instance, "Level", 0.2f);
    const auto saved = saveOf(host);
    hostctl::setHosted(*host.slots[0].instance, "Level", 0.9f);
    // The raw pointer is kept for its identity: the same address after the restore means the
    // instrument was not replaced.
    auto* instance = host.slots[0].instance.get();
    const int swaps = host.slots[0].swapCount.load();

    // Nothing is pumped before the checks, so the state must be applied by the time the call
    // returns. An in-place restore also raises swapCount by one, and the level goes from 0.9 back
    // to the saved 0.2.
    restore(host, saved);
    EXPECT_EQ(host.slots[0].instance.get(), instance);
    EXPECT_EQ(host.slots[0].swapCount.load(), swaps + 1);
    auto state = qztest::fixtureState(*instance);
    ASSERT_NE(state, nullptr);
    EXPECT_NEAR(state->getDoubleAttribute("level"), 0.2, 1.0e-6);
}

// Deterministic mutations of a real session's text: nothing crashes, and whatever is applied
// leaves every value finite and in range.
TEST(HostSession, MutatedSessionsLeaveEverythingInRange)
{
    QZDornaProcessor host;
    host.setTarget(0, 0, QZDornaProcessor::kindHost, "aPan");
    host.setTarget(1, 1, QZDornaProcessor::kindSorvel, "morph");
    const auto text = xmlOf(saveOf(host))->toString(juce::XmlElement::TextFormat().singleLine());
    // Characters likely to matter to a reader: digits, signs and exponents, the letters of nan and
    // inf, and XML's own punctuation. The last index is left out of the draw below because it is
    // the string's terminating zero.
    const char alphabet[] = "0123456789.-+eEnaif\"<>/= x";
    juce::Random random(20261231);
    for (int round = 0; round < 300; ++round)
    {
        auto mutated = text;
        // One to six edits, since nextInt(6) gives 0 to 5.
        const int edits = 1 + random.nextInt(6);
        for (int e = 0; e < edits; ++e)
        {
            // Each edit replaces a single character, so the length stays the same and the index
            // drawn remains valid for the next edit.
            const int at = random.nextInt(mutated.length());
            const juce::juce_wchar c = (juce::juce_wchar) alphabet[random.nextInt((int) sizeof(alphabet) - 1)];
            mutated = mutated.substring(0, at) + juce::String::charToString(c) + mutated.substring(at + 1);
        }
        // The same host takes all 300 rounds, so accepted changes build up and each round starts
        // from what the earlier ones left.
        restore(host, qztest::binaryXml(mutated.toStdString()));
        expectSane(host);
        // Stops at the first failing round and prints its text, which is enough to replay the case
        // alone.
        if (HasFailure())
        {
            std::cout << "round " << round << ": " << mutated << std::endl;
            break;
        }
    }
    qztest::pumpFor(50);
}

// Every crafted text as a whole session: refused before the reader sees it, inside the time
// limit, and nothing changes.
TEST(HostSession, CraftedSessionsChangeNothing)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "aGain", -3.0f);
    // Something outside the parameters, so the comparison also notices a session that was applied
    // in part.
    host.presetName = "Serata";
    const auto before = saveOf(host);
    for (const auto& c : qztest::craftedXml("QZDorna"))
    {
        SCOPED_TRACE(c.name);
        {
            // The limit covers the restore and what it leaves on the message loop. The scope ends
            // before the comparison, whose save is not timed.
            const qztest::Watchdog watchdog(c.name, qztest::doorTimeLimit);
            restore(host, qztest::binaryXml(c.text));
            qztest::pumpFor(5);
        }
        EXPECT_TRUE(saveOf(host) == before);
    }
}

// A lane's saved instrument state is parsed by JUCE's VST3 wrapper as binary XML when it is
// handed over, and the plug-in's own state inside it by the plug-in: a state that would hang
// either reader, or make the wrapper allocate what its text declares, is not handed over,
// whether the instrument is loaded anew or already in the lane.
TEST(HostSession, ALaneStateThatWouldHangItsReaderIsNotHandedOver)
{
    QZDornaProcessor first;
    first.prepareToPlay(48000.0, 256);
    hostctl::setPlain(first.apvts, "aLive", 1.0f);
    ASSERT_TRUE(hostctl::loadAndWait(first, 0, hostctl::synthDescription()));
    // 0.2 goes into the session and serves as a marker: a lane showing it later has received a
    // saved state.
    hostctl::setHosted(*first.slots[0].instance, "Level", 0.2f);
    const auto session = xmlOf(saveOf(first));
    ASSERT_NE(session, nullptr);

    // The state is nested: this base64 text goes inside the wrapper's XML, which is itself encoded
    // into the lane's state attribute. It carries level 0.2 too, so having been applied would be
    // visible.
    const auto componentHang = qztest::binaryXml("<FIXTURE level=\"0.2\"><?x?>t</FIXTURE>").toBase64Encoding();
    const struct
    {
        const char* name;
        std::string wrapperText;
    } cases[] = {
        { "instruction then text in the wrapper's state", "<VST3PluginState><?x?>t</VST3PluginState>" },
        { "an entity swallowing the wrapper's end tag", "<VST3PluginState>&b</VST3PluginState>;<?p?>t</VST3PluginState>" },
        { "stray bytes in the wrapper's state", "<VST3PluginState x=\"U\xA3\xA6\"/>" },
        { "the plug-in's own state hangs its reader",
          "<VST3PluginState><IComponent>" + componentHang.toStdString() + "</IComponent></VST3PluginState>" },
        { "a component state declaring two gigabytes",
          "<VST3PluginState><IComponent>2147483647.abcd</IComponent></VST3PluginState>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lane's desc stays valid and only its state is replaced, so the instrument can load
        // while its state is refused.
        auto crafted = std::make_unique<juce::XmlElement>(*session);
        crafted->getChildByName("A")->setAttribute("state", qztest::binaryXml(c.wrapperText).toBase64Encoding());
        const auto block = blobOf(*crafted);
        // Built after the crafted block and alive to the end of the round, so both the new load
        // and the in-place restore count towards the limit.
        const qztest::Watchdog watchdog(c.name, qztest::doorTimeLimit);

        QZDornaProcessor fresh;
        fresh.prepareToPlay(48000.0, 256);
        restore(fresh, block);
        ASSERT_TRUE(qztest::pumpUntil([&] { return lanesSettled(fresh); }, 20000));
        ASSERT_NE(fresh.slots[0].instance, nullptr) << "the instrument loads, with its own defaults";
        const auto state = qztest::fixtureState(*fresh.slots[0].instance);
        ASSERT_NE(state, nullptr);
        // Refusing the state must not refuse the instrument: it is present, but without the marker
        // level.
        EXPECT_NE(state->getDoubleAttribute("level"), 0.2);

        // A third value, neither the saved 0.2 nor a default brought by a new instance, so the
        // last check shows the running instrument was left alone.
        hostctl::setHosted(*first.slots[0].instance, "Level", 0.9f);
        const int swaps = first.slots[0].swapCount.load();
        restore(first, block); // the same instrument: restored in place, or here not at all
        qztest::pumpFor(20);
        // A restore in place would have added one to swapCount, as
        // RestoringTheSamePluginAppliesItsStateInPlace shows; an equal count means no state was
        // applied.
        EXPECT_EQ(first.slots[0].swapCount.load(), swaps);
        EXPECT_NEAR(qztest::fixtureState(*first.slots[0].instance)->getDoubleAttribute("level"), 0.9, 1.0e-6);
    }
}

//==============================================================================
namespace
{
// The parent writes the first file for the child to restore; the child writes the second after its
// restore for the parent to read.
juce::File sessionFile() { return hostctl::home().getChildFile("sessione.bin"); }
juce::File sessionAfterFile() { return hostctl::home().getChildFile("sessione-dopo.bin"); }
} // namespace

// Started only by the crash-guard test below, in a child process that shares this home folder.
TEST(HostSession, DISABLED_RestoreInChild)
{
    juce::MemoryBlock session;
    ASSERT_TRUE(sessionFile().loadFileAsData(session));
    QZDornaProcessor host;
    restore(host, session);
    // The result is not checked here: whatever happened to the lanes, the child goes on to save
    // and report, and the parent judges.
    qztest::pumpUntil([&] { return lanesSettled(host); }, 10000);
    qztest::pumpFor(100);
    const auto after = saveOf(host);
    sessionAfterFile().replaceWithData(after.getData(), after.getSize());
    // Reached only if the process survived the restore, so the parent reads the marker's absence
    // as a crash.
    std::cout << "RESTORE-DONE status=" << host.slots[0].status << std::endl;
}

TEST(HostSession, APluginThatCrashesItsRestoreIsBlacklistedAtTheNextStart)
{
    const auto crash = hostctl::crashDescription();
    juce::String descText;
    {
        // The inner scope destroys this host before a child starts, leaving just the file on disk.
        // The crashing plug-in is written into the record and not loaded in this process.
        QZDornaProcessor host;
        auto session = xmlOf(saveOf(host));
        descText = crash.createXml()->toString();
        session->getChildByName("A")->setAttribute("desc", descText);
        session->getChildByName("A")->setAttribute("state", "0.");
        const auto blob = blobOf(*session);
        ASSERT_TRUE(sessionFile().replaceWithData(blob.getData(), blob.getSize()));
    }
    // Clears what an earlier run may have left, so a file or guard entry found later comes from
    // the children below.
    sessionAfterFile().deleteFile();
    qzd::restoreGuard::file().deleteFile();

    // Child processes inherit the environment, so the variable is set before the first run and
    // removed after the second.
    setenv("QZ_HOST_TEST_CHILD", "1", 1);
    // Runs this same executable with a filter for the one disabled test, which gtest skips without
    // the extra flag. Reading all the output waits for the child to finish, so the two runs do not
    // overlap.
    auto runChild = []
    {
        juce::ChildProcess child;
        const auto exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
        if (!child.start(juce::StringArray { exe, "--gtest_also_run_disabled_tests",
                                             "--gtest_filter=HostSession.DISABLED_RestoreInChild" }))
            return juce::String("could not start");
        return child.readAllProcessOutput();
    };

    // The first child dies inside the restore: the marker is missing and the guard file still
    // names the plug-in, which is what the next start goes by.
    const auto firstRun = runChild();
    EXPECT_FALSE(firstRun.contains("RESTORE-DONE")) << firstRun;
    EXPECT_TRUE(qzd::restoreGuard::file().loadFileAsString().contains(crash.fileOrIdentifier));

    // The second child restores the same session but finds the guard's entry, so it refuses the
    // plug-in and reaches the marker with the reason in the status.
    const auto secondRun = runChild();
    unsetenv("QZ_HOST_TEST_CHILD");
    EXPECT_TRUE(secondRun.contains("RESTORE-DONE status=Non riesco a caricare QZ Fixture Crash: ha fatto chiudere "
                                   "il programma durante il ripristino"))
        << secondRun;
    // The entry has moved from the guard file to the catalogue's blacklist. The list is read from
    // disk because the child changed it in its own process.
    EXPECT_FALSE(qzd::restoreGuard::file().loadFileAsString().contains(crash.fileOrIdentifier));
    const auto list = juce::parseXML(qzd::PluginCatalog::dataDir().getChildFile("strumenti.xml"));
    ASSERT_NE(list, nullptr);
    bool blacklisted = false;
    for (auto* e : list->getChildWithTagNameIterator("BLACKLISTED"))
        blacklisted = blacklisted || e->getStringAttribute("id") == crash.fileOrIdentifier;
    EXPECT_TRUE(blacklisted);

    // Only the second child got as far as writing this file. It shows that a lane refused for a
    // crash also keeps its description and state.
    juce::MemoryBlock after;
    ASSERT_TRUE(sessionAfterFile().loadFileAsData(after));
    auto saved = xmlOf(after);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getChildByName("A")->getStringAttribute("desc"), descText);
    EXPECT_EQ(saved->getChildByName("A")->getStringAttribute("state"), "0.");
}

TEST(HostSession, ALaneStillLoadingSavesWhatIsBeingLoaded)
{
    QZDornaProcessor host;
    hostctl::setPlain(host.apvts, "bLive", 1.0f);
    juce::MemoryBlock state("plug-in state", 13);
    // The load is only started here; its state is arbitrary bytes, as the save has to repeat them
    // without asking the instrument.
    host.loadSlot(1, hostctl::synthDescription(), state);
    // A precondition: had the load already finished, the save below would describe the loaded
    // instrument and not the pending one.
    ASSERT_TRUE(host.slots[1].loading);
    auto saved = xmlOf(saveOf(host));
    auto* lane = saved->getChildByName("B");
    // The description is XML text held in an attribute, so it is parsed a second time before its
    // path can be compared.
    auto d = qzd::parseXmlSafely(lane->getStringAttribute("desc"));
    ASSERT_NE(d, nullptr);
    juce::PluginDescription described;
    ASSERT_TRUE(described.loadFromXml(*d));
    EXPECT_EQ(described.fileOrIdentifier, hostctl::synthDescription().fileOrIdentifier);
    EXPECT_EQ(lane->getStringAttribute("state"), state.toBase64Encoding());
    EXPECT_EQ(saved->getChildByName("A")->getNumAttributes(), 0);
    // Lets the pending load end before the host is destroyed. Whether it succeeded does not matter
    // to this test.
    qztest::pumpUntil([&] { return !host.slots[1].loading; }, 20000);
}
