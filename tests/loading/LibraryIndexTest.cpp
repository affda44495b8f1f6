/*
 * These tests follow the index from JSON text to the list of decode jobs. readLibraryIndex turns a
 * file into a var that holds an object, or no object when the text is refused, and libraryJobs
 * flattens that object into jobs in a fixed order, leaving out entries it cannot accept. No audio
 * file is ever written, because a job carries just a path and numbers. Sample lengths are not
 * known at this stage, so loop points are not yet checked against them.
 */
#include "loading/LibraryIndex.h"

#include <gtest/gtest.h>

namespace
{
using Job = qzsg::LibraryHolder::Job;

class LibraryIndexTest : public ::testing::Test
{
protected:
    juce::File dir = juce::File::createTempFile("qz-index");
    void SetUp() override { ASSERT_TRUE(dir.createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }

    // Goes through a real file because readLibraryIndex takes one; each call overwrites the text
    // of the call before.
    juce::var parse(const juce::String& text)
    {
        const auto f = dir.getChildFile("libreria.json");
        f.replaceWithText(text);
        return qzsg::readLibraryIndex(f);
    }
};

TEST_F(LibraryIndexTest, OnlyAJsonObjectIsReadable)
{
    // Some of these are valid JSON, such as 42 and the array, but without an object at the top
    // there are no sections to look up.
    for (const char* text : { "", "[1, 2]", "{\"piano\": [", "not json", "42" })
        EXPECT_EQ(parse(text).getDynamicObject(), nullptr) << text;
    EXPECT_NE(parse("{}").getDynamicObject(), nullptr);
    // A missing file gives the same answer as unreadable text, so callers need a single check.
    EXPECT_EQ(qzsg::readLibraryIndex(dir.getChildFile("missing.json")).getDynamicObject(), nullptr);
}

TEST_F(LibraryIndexTest, JobsInLibraryOrderWithTheirGains)
{
    // The sections are written in reverse on purpose: jobs must come out as piano, effects, E7,
    // Moog and sub whatever the order in the file. Unknown patch names, a value that is not an
    // array and extra keys are skipped, and the text "loud" counts as a gain of 0 dB.
    const auto index = parse(R"({
        "gain": { "e7:lyra": -3, "e7:amber": "loud", "moog:osc1_w2": 1.5, "moog:sub": -120 },
        "moog": { "sub": [ { "file": "sub.wav" } ], "osc1_w9": [ { "file": "ignored.wav" } ],
                  "osc1_w2": [ { "file": "w2.wav" } ], "osc1_w0": "not an array" },
        "e7": { "lyra": { "takes": [ { "file": "lyra.wav" } ] }, "unknown": { "takes": [ { "file": "x.wav" } ] },
                "amber": { "takes": [ { "file": "amber1.wav" }, { "file": "amber2.wav" } ] },
                "peak_full_osc_1_2_3": { "takes": [ { "file": "peak/peak.wav" } ] } },
        "pianofx": [ { "file": "fx1.wav" } ],
        "piano": [ { "file": "p60.wav", "note": 60.9, "cents": 12.5, "velLo": 10, "velHi": 90, "rank": 1,
                     "layers": 3, "loopStart": 100, "loopEnd": 5000, "noteOff": 7000 }, { "file": "plain.wav" } ],
        "extra": 1
    })");
    ASSERT_NE(index.getDynamicObject(), nullptr);
    const auto jobs = qzsg::libraryJobs(index, dir);

    // For groups 2 and 3 the index is the fixed slot of the patch, not a running count: lyra stays
    // 2 with nothing in slot 1. Piano and effects jobs all carry 0 here. Only those two groups get
    // the start offset of 192.
    struct Expect { const char* file; int group; int index; float gainDb; int startOffset; };
    const Expect expected[] = {
        { "p60.wav", 0, 0, 0.0f, 192 },   { "plain.wav", 0, 0, 0.0f, 192 }, { "fx1.wav", 1, 0, 0.0f, 192 },
        { "amber1.wav", 2, 0, 0.0f, 0 },  { "amber2.wav", 2, 0, 0.0f, 0 }, { "lyra.wav", 2, 2, -3.0f, 0 },
        { "peak/peak.wav", 2, 13, 0.0f, 0 }, { "w2.wav", 3, 2, 1.5f, 0 },  { "sub.wav", 4, 0, -120.0f, 0 },
    };
    // An ASSERT, since the loop below indexes both lists by the same k and would run past the
    // shorter one.
    ASSERT_EQ(jobs.size(), std::size(expected));
    for (size_t k = 0; k < jobs.size(); ++k)
    {
        SCOPED_TRACE(expected[k].file);
        EXPECT_EQ(jobs[k].path, dir.getChildFile(expected[k].file).getFullPathName());
        EXPECT_EQ(jobs[k].group, expected[k].group);
        EXPECT_EQ(jobs[k].index, expected[k].index);
        EXPECT_FLOAT_EQ(jobs[k].gainDb, expected[k].gainDb);
        EXPECT_EQ(jobs[k].startOffset, expected[k].startOffset);
    }

    const auto& p = jobs[0];
    // The fraction is cut off, not rounded: 60.9 gives 60.
    EXPECT_EQ(p.note, 60);
    EXPECT_FLOAT_EQ(p.cents, 12.5f);
    EXPECT_EQ(p.velLo, 10);
    EXPECT_EQ(p.velHi, 90);
    EXPECT_EQ(p.rank, 1);
    EXPECT_EQ(p.layers, 3);
    EXPECT_EQ(p.loopStart, 100);
    EXPECT_EQ(p.loopEnd, 5000);
    EXPECT_EQ(p.noteOff, 7000);

    // An entry with nothing but a file gets note 60, the full velocity range 1 to 127 and a single
    // layer. A value of -1 means no loop or no release point, as 0 would be a real frame.
    const auto& defaults = jobs[1];
    EXPECT_EQ(defaults.note, 60);
    EXPECT_EQ(defaults.velLo, 1);
    EXPECT_EQ(defaults.velHi, 127);
    EXPECT_EQ(defaults.rank, 0);
    EXPECT_EQ(defaults.layers, 1);
    EXPECT_EQ(defaults.loopStart, -1);
    EXPECT_EQ(defaults.loopEnd, -1);
    EXPECT_EQ(defaults.noteOff, -1);
    EXPECT_EQ(defaults.cents, 0.0f);
}

TEST_F(LibraryIndexTest, HugeNumbersStayInRange)
{
    // Converting a double outside the range of int is undefined in C++, so such values are clamped
    // first. Loop points and rank are clamped and kept, unlike the note or cents values refused in
    // the next test; repairPoints later drops a loop with such an end.
    const auto index = parse(R"({ "piano": [ { "file": "a.wav", "loopEnd": -1e300, "rank": 99999999999 } ] })");
    const auto jobs = qzsg::libraryJobs(index, dir);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].loopEnd, std::numeric_limits<int>::min());
    EXPECT_EQ(jobs[0].rank, std::numeric_limits<int>::max());
}
// Entries the loader must not run: facts no sample may keep, gains that are not corrections,
// and files outside the library folder. Each is left out; the one sound entry stays.
TEST_F(LibraryIndexTest, AbsurdEntriesAndOutsideFilesAreLeftOut)
{
    // Notes must lie in 0 to 127 and velocities in 1 to 127 with the low one not above the high
    // one. Paths are judged by where they end up, so "a/../../outside.wav" is refused although it
    // starts inside the folder.
    const char* refused[] = {
        R"("note": -1)", R"("note": 128)", R"("note": 1e300)", R"("cents": 1200.5)", R"("cents": -1e300)",
        R"("cents": 1e40)", R"("velLo": 0)", R"("velHi": 128)", R"("velLo": 90, "velHi": 10)",
        R"("velHi": 99999999999)", R"("file": "")", R"("file": "../outside.wav")", R"("file": "a/../../outside.wav")",
        R"("file": "/etc/hostname")", R"("file": "~/outside.wav")",
    };
    for (const char* members : refused)
    {
        SCOPED_TRACE(members);
        // The cases that set "file" repeat a key already in the object and rely on the later value
        // replacing x.wav.
        auto text = juce::String(R"({ "piano": [ { "file": "kept.wav" }, { "file": "x.wav", )") + members + " } ] }";
        const auto jobs = qzsg::libraryJobs(parse(text), dir);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].path, dir.getChildFile("kept.wav").getFullPathName());
    }

    // A gain that is too high drops the jobs of its own patch only; lyra has no gain entry and
    // stays in each case.
    for (const char* gain : { "1e300", "40.5", "-1e300" })
    {
        SCOPED_TRACE(gain);
        const auto text = juce::String(R"({ "gain": { "e7:amber": )") + gain
                        + R"( }, "e7": { "amber": { "takes": [ { "file": "a.wav" } ] }, "lyra": { "takes": [ { "file": "l.wav" } ] } } })";
        const auto jobs = qzsg::libraryJobs(parse(text), dir);
        const bool silenced = juce::String(gain).startsWith("-");
        ASSERT_EQ(jobs.size(), silenced ? 2u : 1u); // a very low gain silences, as any gain of -100 dB or less
        // Amber comes before lyra in the job order, so the last job is l.wav whether or not amber
        // was dropped.
        EXPECT_EQ(jobs.back().path, dir.getChildFile("l.wav").getFullPathName());
    }
}

// The framework's JSON reader overflows on long integers and exponents and recurses per level:
// such text never reaches it. Ordinary numbers of every form still read.
TEST_F(LibraryIndexTest, UnboundedJsonTextIsUnreadable)
{
    // A hundred nested arrays, which the case below places inside an object for one more level.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // The largest 64-bit integer has 19 digits, so any number of 18 digits fits, while
    // 9223372036854775808 is one too many. Digits inside a string are text and have no such limit.
    // The zero byte case gives its length, 11, because a string built from the literal alone would
    // end before that byte.
    const struct
    {
        const char* what;
        std::string text;
        bool readable;
    } cases[] = {
        { "18-digit integer", R"({ "piano": [ { "rank": -999999999999999999 } ] })", true },
        { "long fraction and exponents", R"({ "a": 0.12345678901234567890123456789, "b": 1e300, "c": 2.5E-3000 })", true },
        { "digits inside strings", R"({ "file": "123456789012345678901234567890" })", true },
        { "19-digit integer", R"({ "piano": [ { "note": 9223372036854775808 } ] })", false },
        { "long integer before a fraction", R"({ "a": 123456789012345678901234567890.5 })", false },
        { "five-digit exponent", R"({ "a": 1e99999 })", false },
        { "exponent past int", R"({ "a": 1.0e-99999999999 })", false },
        { "nesting past the limit", "{ \"a\": " + deep + " }", false },
        { "invalid UTF-8 in a string", "{ \"file\": \"\xFF\" }", false },
        { "zero byte", std::string("{ \"a\": 1 }\0 ", 11), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto f = dir.getChildFile("libreria.json");
        // Written as raw bytes, since going through juce::String as parse does would not carry the
        // zero byte and the invalid UTF-8 to the file unchanged.
        ASSERT_TRUE(f.replaceWithData(c.text.data(), c.text.size()));
        EXPECT_EQ(qzsg::readLibraryIndex(f).getDynamicObject() != nullptr, c.readable);
    }
}
} // namespace
