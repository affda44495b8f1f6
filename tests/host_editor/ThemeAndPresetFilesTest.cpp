/*
 * Checks the theme choice and the preset files directly on disk, without an editor. Each test that
 * touches files works in its own temporary folder, which is removed at the end. Reading is tested
 * mainly with input that must be turned down: an unclear theme file falls back to dark, and a
 * preset that is empty, cut, too large or of another kind gets its own result. Writing is tested
 * by reading the bytes back and by putting a plain file where a folder is needed.
 */
#include "host_editor/HostPresetFiles.h"
#include "host_editor/ThemeFile.h"

#include "support/CraftedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Owns a folder for the length of one test. The destructor deletes it with everything inside, so
// files made through it must not be used after it goes out of scope.
struct TempFolder
{
    // createTempFile only picks an unused name. The constructor has to create the folder itself.
    juce::File dir = juce::File::createTempFile("qzd-files");
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
    juce::File write(const juce::String& name, const void* data, size_t size) const
    {
        auto f = dir.getChildFile(name);
        // Names may hold a subfolder, as in "sub/e.qzdorna", so the parent is created first.
        f.getParentDirectory().createDirectory();
        if (size == 0)
            f.create(); // replaceWithData deletes the file for no bytes
        else
            f.replaceWithData(data, size);
        return f;
    }
    // strlen leaves out the closing zero, so the file holds just the visible text.
    juce::File write(const juce::String& name, const char* text) const { return write(name, text, strlen(text)); }
};

// Makes a small but valid binary state with the given root name. Unlike qztest::binaryXml, which
// takes raw text, it goes through a real XmlElement and is always well formed.
juce::MemoryBlock binaryXml(const char* root)
{
    juce::MemoryBlock m;
    juce::XmlElement xml(root);
    xml.setAttribute("version", 2);
    juce::AudioProcessor::copyXmlToBinary(xml, m);
    return m;
}

TEST(ThemeFile, OnlyTheTrimmedWordChiaroMeansLight)
{
    TempFolder tmp;
    const auto file = qzd::theme::fileIn(tmp.dir);
    EXPECT_TRUE(qzd::theme::readDark(file)) << "no file";
    // Spaces, tabs and line ends around the word are dropped, but capitals, extra signs or a
    // second word make it something else, which means dark.
    const struct
    {
        const char* content;
        bool dark;
    } cases[] = { { "chiaro", false }, { " chiaro\n", false }, { "\tchiaro \r\n", false }, { "Chiaro", true },
                  { "chiaro!", true }, { "", true },          { "scuro", true },         { "chiaro chiaro", true } };
    for (const auto& c : cases)
    {
        // The two false flags and the null line ending make JUCE write the text as it stands, with
        // no byte order mark and with "\r\n" or "\n" unchanged.
        file.replaceWithText(c.content, false, false, nullptr);
        EXPECT_EQ(qzd::theme::readDark(file), c.dark) << '"' << c.content << '"';
    }
    // Bytes that are not whole UTF-8 text are not the word, however they end.
    const struct
    {
        const char* name;
        // Held as a std::string because one case contains a zero byte. Its length of 7 is given by
        // hand, as a plain C string would stop after "chiaro".
        std::string bytes;
    } damaged[] = { { "a lone lead byte", "\xF0" },
                    { "the word with a lead byte after it", "chiaro\xF0" },
                    { "the word with a lead byte and a line end after it", "chiaro\xF0\n" },
                    { "the word after a stray continuation byte", "\xA3chiaro" },
                    { "the word with a zero byte after it", std::string("chiaro\0", 7) } };
    for (const auto& c : damaged)
    {
        // Written as raw bytes, since these are not valid text and must not pass through a
        // juce::String on the way to the file.
        file.replaceWithData(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(qzd::theme::readDark(file)) << c.name;
    }
    // A huge file is not one this program wrote: read as dark without reading it whole.
    file.replaceWithText("chiaro" + juce::String::repeatedString(" ", 100000), false, false, nullptr);
    // Trimmed, the 100006 bytes would be exactly "chiaro" and mean light, so a dark answer shows
    // that the size decided.
    EXPECT_TRUE(qzd::theme::readDark(file));
}

TEST(ThemeFile, WritesTheBareWordAndReportsAFailedWrite)
{
    TempFolder tmp;
    const auto file = qzd::theme::fileIn(tmp.dir);
    ASSERT_TRUE(qzd::theme::writeChoice(file, false));
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    EXPECT_EQ(bytes.toString(), "chiaro");
    // Six bytes leave no room for a byte order mark or a line end.
    EXPECT_EQ(bytes.getSize(), 6u);
    // The second word is shorter than the first, so a write that did not replace the whole file
    // would leave a letter behind.
    ASSERT_TRUE(qzd::theme::writeChoice(file, true));
    bytes.reset();
    file.loadFileAsData(bytes);
    EXPECT_EQ(bytes.toString(), "scuro");

    // The data folder's place taken by a plain file: nothing can be written inside it.
    const auto blocked = tmp.write("not-a-folder", "x").getChildFile("tema.txt");
    EXPECT_FALSE(qzd::theme::writeChoice(blocked, false));
}

TEST(HostPresetFiles, ListsOnlyPresetsDirectlyInTheFolderIgnoringCase)
{
    TempFolder tmp;
    for (const auto* name : { "b.qzdorna", "A.qzdorna", "c.qzdorna", "x.txt", "sub/e.qzdorna" })
        tmp.write(name, "x");
    juce::StringArray names;
    for (const auto& f : qzd::presets::list(tmp.dir))
        names.add(f.getFileNameWithoutExtension());
    EXPECT_EQ(names.joinIntoString(","), "A,b,c");
    // A folder that does not exist yet is the normal state before the first save, and gives an
    // empty list.
    EXPECT_TRUE(qzd::presets::list(tmp.dir.getChildFile("missing")).isEmpty());
}

TEST(HostPresetFiles, TypedNamesAreTrimmedAndMadeLegal)
{
    EXPECT_EQ(qzd::presets::nameFromTyped("  Sera: 1/2  "), "Sera 12");
    EXPECT_EQ(qzd::presets::nameFromTyped("   "), "");
    EXPECT_EQ(qzd::presets::nameFromTyped("Notte"), "Notte");
}

TEST(HostPresetFiles, OnlyBinaryXmlWithTheHostRootIsAHostState)
{
    const auto good = binaryXml("QZDorna");
    EXPECT_TRUE(qzd::presets::isHostState(good.getData(), good.getSize()));
    // The same binary form with a different root must fail, so the root name is checked as well as
    // the header.
    const auto other = binaryXml("QZSorvel");
    EXPECT_FALSE(qzd::presets::isHostState(other.getData(), other.getSize()));
    // The cuts leave nothing, half the 8-byte header, the header alone, half the state, and a
    // state without its last three bytes. The last has a good start and fails only at its end.
    for (size_t cut : { (size_t) 0, (size_t) 4, (size_t) 8, good.getSize() / 2, good.getSize() - 3 })
        EXPECT_FALSE(qzd::presets::isHostState(good.getData(), cut)) << "cut at " << cut;
    const char text[] = "<QZDorna version=\"2\"/>";
    EXPECT_FALSE(qzd::presets::isHostState(text, sizeof(text))) << "plain XML text is not the binary form";
}

TEST(HostPresetFiles, ReadSortsFilesIntoLoadableIgnoredAndRefused)
{
    TempFolder tmp;
    const auto good = binaryXml("QZDorna");
    juce::MemoryBlock out;
    using R = qzd::presets::ReadResult;

    EXPECT_EQ(qzd::presets::read(tmp.write("ok.qzdorna", good.getData(), good.getSize()), out), R::ok);
    // The caller gets the file's bytes unchanged, ready to be handed on as a state.
    EXPECT_EQ(out, good);
    EXPECT_EQ(qzd::presets::read(tmp.write("empty.qzdorna", "", 0), out), R::empty);
    EXPECT_EQ(qzd::presets::read(tmp.write("cut.qzdorna", good.getData(), good.getSize() - 3), out), R::notHostState);
    // The same block is reused from the successful read above, so this shows that a refusal leaves
    // no bytes a caller could load by mistake.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(qzd::presets::read(tmp.dir.getChildFile("gone.qzdorna"), out), R::unreadable);

    // A sparse file past the cap is refused from its size alone.
    const auto huge = tmp.write("huge.qzdorna", "x");
    // Grows the one-byte file to a single byte past the limit, without writing megabytes of data.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), (uintmax_t) qzd::presets::maxPresetBytes + 1);
    EXPECT_EQ(qzd::presets::read(huge, out), R::tooLarge);

    // An empty file is passed over silently, so it has no text. The other refusals name the file;
    // huge only lends its name here.
    EXPECT_TRUE(qzd::presets::refusalText(R::empty, huge).isEmpty());
    EXPECT_TRUE(qzd::presets::refusalText(R::tooLarge, huge).contains("huge.qzdorna"));
    EXPECT_TRUE(qzd::presets::refusalText(R::notHostState, huge).contains("huge.qzdorna"));
}

// Every crafted text as the body of a ".qzdorna" file: the preset door refuses each as no host
// state, inside the time limit, before the reader sees it.
TEST(HostPresetFiles, CraftedFilesAreRefusedBeforeTheReaderSeesThem)
{
    TempFolder tmp;
    using R = qzd::presets::ReadResult;
    juce::MemoryBlock out;
    for (const auto& c : qztest::craftedXml("QZDorna"))
    {
        SCOPED_TRACE(c.name);
        // The block has a proper binary header around the crafted text, so the refusal must come
        // from the text itself.
        const auto block = qztest::binaryXml(c.text);
        const auto file = tmp.write("crafted.qzdorna", block.getData(), block.getSize());
        // Lives for one round of the loop, so the time limit applies to each text and not to all
        // of them together.
        const qztest::Watchdog watchdog(c.name, qztest::doorTimeLimit);
        EXPECT_EQ(qzd::presets::read(file, out), R::notHostState);
        EXPECT_TRUE(out.isEmpty());
    }
    // Stray bytes right after the header, the length counting all of them.
    const std::string stray(21, '\xA6');
    // The size is the 8-byte header, the 21 stray bytes and the closing zero, 30 in all. The
    // temporary block lives until the end of this statement, long enough for the write to use its
    // data.
    auto file = tmp.write("stray.qzdorna", qztest::binaryXml(stray).getData(), stray.size() + 9);
    const qztest::Watchdog watchdog("stray bytes", qztest::doorTimeLimit);
    EXPECT_EQ(qzd::presets::read(file, out), R::notHostState);
}

TEST(HostPresetFiles, WriteCreatesTheFolderAndReportsFailure)
{
    TempFolder tmp;
    const auto data = binaryXml("QZDorna");
    // Neither of the two levels exists yet, so write must create both.
    const auto folder = tmp.dir.getChildFile("QZ-Dorna").getChildFile("Preset");
    ASSERT_TRUE(qzd::presets::write(folder, "Sera 12", data));
    juce::MemoryBlock back;
    folder.getChildFile("Sera 12.qzdorna").loadFileAsData(back);
    EXPECT_EQ(back, data);

    const auto blocked = tmp.write("plain-file", "x").getChildFile("Preset");
    // The parent is a plain file, so the folder cannot be created, and write must return false.
    EXPECT_FALSE(qzd::presets::write(blocked, "Sera 12", data));
    // The folder is writable here, so the empty name alone causes the refusal. Otherwise a file
    // called just ".qzdorna" could appear.
    EXPECT_FALSE(qzd::presets::write(folder, "", data));
}
} // namespace
