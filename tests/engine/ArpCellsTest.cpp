// The arpeggiator's orders, octaves, swing and gate; the cells' rules, evolution, reseeding,
// base note and rows; and the tempo grid both step on.
#include "GeneratorTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

using namespace enginetest;

namespace
{
// The engine gets a raw pointer to the map, so `map` has to stay declared first: it is then built
// before the engine and destroyed after it.
struct Rig
{
    std::shared_ptr<sg::KeyMap> map = mapOf({ sineSample(220.0, 48000, 60) });
    std::unique_ptr<sg::Engine> e = plainEngine(map.get());
};

// Fills the engine's list directly, in arrival order, without going through key events. The notes
// must fit the engine's arrays.
void setArpList(sg::Engine& e, std::vector<int> notes, float velocity = 0.8f)
{
    e.arpCount = (int) notes.size();
    for (size_t i = 0; i < notes.size(); ++i)
    {
        e.arpNotes[i] = notes[i];
        e.arpVelocities[i] = velocity;
    }
}

std::vector<int> notesOf(const std::vector<Logged>& log)
{
    std::vector<int> out;
    for (const auto& entry : log)
        out.push_back(entry.note);
    return out;
}

// Renders until `steps` divisions of `beats` each have passed, starting on a boundary.
void runSteps(sg::Engine& e, int steps, double beats)
{
    // Stops one sample into the last step, so that step has fired and the following one has not.
    // For 16 steps of a quarter beat at 24000 samples a beat this renders 96000 - 6000 + 1 = 90001
    // frames, and step 15 begins at sample 90000. A later render of one division again ends one
    // sample past a boundary.
    renderFrames(e, beatsToSamples(steps * beats) - beatsToSamples(beats) + 1);
}

void setPattern(sg::Engine& e, const std::array<uint16_t, 8>& rows)
{
    sg::CellPattern::Grid grid;
    std::copy(rows.begin(), rows.end(), grid);
    e.cellsPattern.publish(grid);
}

std::array<uint16_t, 8> shown(const sg::Engine& e)
{
    std::array<uint16_t, 8> rows {};
    for (int r = 0; r < 8; ++r)
        rows[(size_t) r] = e.cellsShown[r].load();
    return rows;
}

void cellsOn(sg::Params& p)
{
    p.cellOn = true;
    p.cellDiv = 4; // 1/16: a quarter beat
    p.cellLen = 16;
    p.cellEvery = 1;
    p.cellRule = 0;
    p.scale = 1;
    p.key = 0;
}
} // namespace

TEST(Arpeggiator, OrdersAndOctaves)
{
    struct Case
    {
        const char* name;
        int mode;
        int octaves;
        std::vector<int> arrival;
        std::vector<int> played;
    };
    // `played` runs past the end of the cycle so that the wrap is tested too. Three notes up and
    // down repeat after four steps, 60 64 67 64, with neither end doubled.
    const std::vector<Case> cases {
        { "Su e giu turns without repeating", 2, 1, { 67, 60, 64 }, { 60, 64, 67, 64, 60, 64, 67 } },
        { "Su over two octaves", 0, 2, { 64, 60 }, { 60, 64, 72, 76, 60 } },
        { "Giu", 1, 1, { 60, 67, 64 }, { 67, 64, 60, 67 } },
        { "Come suonate keeps the arrival order", 4, 1, { 67, 60 }, { 67, 60, 67 } },
        { "Accordo alternates the octaves", 5, 2, { 64, 60 }, { 60, 64, 72, 76, 60, 64 } },
        { "Su e giu of one note", 2, 1, { 62 }, { 62, 62, 62 } },
        { "an unknown mode stays on the first note", 9, 2, { 64, 60 }, { 60, 60, 60 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto& p = rig.e->params;
        p.arpOn = true;
        p.arpMode = c.mode;
        p.arpOct = c.octaves;
        p.arpDiv = 4;
        setArpList(*rig.e, c.arrival);
        // Mode 5 plays the whole list on each step, so six expected notes from a list of two take
        // three steps.
        const int steps = c.mode == 5 ? (int) c.played.size() / (int) c.arrival.size() : (int) c.played.size();
        runSteps(*rig.e, steps, 0.25);
        EXPECT_EQ(notesOf(logOf(*rig.e)), c.played);
    }
}

TEST(Arpeggiator, RandomOrderStaysInsideTheOctaves)
{
    Rig rig;
    auto& p = rig.e->params;
    p.arpOn = true;
    p.arpMode = 3;
    p.arpOct = 2;
    setArpList(*rig.e, { 64, 60 });
    // The division is left at the engine's default, which must be a quarter beat for 40 notes to
    // come out. With four equally likely notes, the chance that 40 draws miss one is about 4 *
    // 0.75^40, or 1 in 25000.
    runSteps(*rig.e, 40, 0.25);
    const auto played = notesOf(logOf(*rig.e));
    ASSERT_EQ(played.size(), 40u);
    std::set<int> distinct(played.begin(), played.end());
    EXPECT_EQ(distinct, (std::set<int> { 60, 64, 72, 76 }));
}

TEST(Arpeggiator, EmptyListRestartsThePattern)
{
    Rig rig;
    auto& p = rig.e->params;
    p.arpOn = true;
    setArpList(*rig.e, { 60, 64, 67 });
    runSteps(*rig.e, 2, 0.25);
    rig.e->arpCount = 0;
    // Crosses the third step with nothing to play. That empty step must reset the counter; had it
    // merely been skipped, the next notes would carry on through the pattern instead of starting
    // at 60.
    renderFrames(*rig.e, beatsToSamples(0.25));
    EXPECT_EQ(rig.e->arpCounter, 0u);
    setArpList(*rig.e, { 60, 64, 67 });
    // Half a beat crosses two more boundaries, giving the second 60 and 64.
    renderFrames(*rig.e, beatsToSamples(0.5));
    EXPECT_EQ(notesOf(logOf(*rig.e)), (std::vector<int> { 60, 64, 60, 64 }));
}

TEST(Arpeggiator, SwingDelaysOddStepsAndGateSchedulesTheRelease)
{
    Rig rig;
    auto& p = rig.e->params;
    p.arpOn = true;
    p.arpSwing = 1.0f;
    p.arpGate = 0.5f;
    setArpList(*rig.e, { 60 });
    std::vector<float> l(1), r(1);
    // A single frame is enough to fire step 0. Its release is due after half of a quarter beat, at
    // 0.125.
    rig.e->render(l.data(), r.data(), 1);
    ASSERT_EQ(rig.e->pendingOffs.size(), 1u);
    EXPECT_NEAR(rig.e->pendingOffs[0].beat, 0.125, 1e-12);
    EXPECT_EQ(rig.e->pendingOffs[0].key, 60);

    // Completes exactly one beat, so the step due at beat 1.0 stays out of the log.
    renderFrames(*rig.e, beatsToSamples(1.0) - 1);
    const auto log = logOf(*rig.e);
    ASSERT_EQ(log.size(), 4u);
    const double want[4] = { 0.0, 0.375, 0.5, 0.875 }; // odd steps half a division late
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(log[(size_t) i].beat, want[i], 1e-4);
}

TEST(Arpeggiator, SwitchingOffReleasesTheListBeforeTheBlock)
{
    Rig rig;
    rig.e->params.arpOn = true;
    rig.e->params.arpGate = 4.0f; // longer than the step: the note is still down
    setArpList(*rig.e, { 60 });
    renderFrames(*rig.e, 10);
    ASSERT_EQ(rig.e->countActive(), 1);
    rig.e->params.arpOn = false;
    float none = 0.0f;
    // A block of no frames still has to handle the switch, which shows that the release does not
    // wait for audio to be rendered. Voices may go on fading, so being marked as released is
    // enough.
    rig.e->render(&none, &none, 0);
    EXPECT_EQ(rig.e->arpCount, 0);
    for (const auto& v : rig.e->voices)
        EXPECT_TRUE(!v.isActive() || v.released);
}

// Rows 2 and 4 hold three cells each in columns 4..6. Worked out by hand: the middle cells of
// both bars survive (two neighbours), columns 5 of rows 1 and 5 are born (three), and the
// centre (3, 5) sees six neighbours.
TEST(Cells, OneGenerationOfEachRule)
{
    const std::array<uint16_t, 8> bars { 0, 0, 0x0070, 0, 0x0070, 0, 0, 0 };
    struct Case
    {
        const char* name;
        int rule;
        std::array<uint16_t, 8> next;
    };
    // Bit c of a row is column c: 0x0070 is columns 4 to 6, 0x0020 column 5, 0x0050 columns 4 and
    // 6, 0x0088 columns 3 and 7. In the third case, cell (3, 3) touches just (2, 4) and (4, 4), so
    // it is born with two neighbours.
    const std::vector<Case> cases {
        { "Vita", 0, { 0, 0x0020, 0x0020, 0, 0x0020, 0x0020, 0, 0 } },
        { "Sciame: born with six too", 1, { 0, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0, 0 } },
        { "Semi: nothing survives, born with two", 2, { 0, 0x0050, 0, 0x0088, 0, 0x0050, 0, 0 } },
        { "Ferma", 3, bars },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        cellsOn(rig.e->params);
        rig.e->params.cellRule = c.rule;
        setPattern(*rig.e, bars);
        runSteps(*rig.e, 16, 0.25); // the whole first pass plays the pattern unchanged
        EXPECT_EQ(shown(*rig.e), bars);
        EXPECT_EQ(rig.e->cellColumn.load(), 15);
        // Moves from one sample into column 15 to one sample into column 0 of the second pass,
        // where the new generation appears.
        renderFrames(*rig.e, beatsToSamples(0.25));
        EXPECT_EQ(rig.e->cellColumn.load(), 0);
        EXPECT_EQ(shown(*rig.e), c.next);
    }
}

TEST(Cells, EvolvesEveryFewPasses)
{
    Rig rig;
    cellsOn(rig.e->params);
    rig.e->params.cellEvery = 3;
    // Three cells in a line turn upright and back with a period of two, so each generation is
    // visible as a change of shape.
    const std::array<uint16_t, 8> blinker { 0, 0, 0, 0x0070, 0, 0, 0, 0 };
    const std::array<uint16_t, 8> upright { 0, 0, 0x0020, 0x0020, 0x0020, 0, 0, 0 };
    setPattern(*rig.e, blinker);
    std::vector<std::array<uint16_t, 8>> seen;
    for (int pass = 0; pass < 6; ++pass)
    {
        renderFrames(*rig.e, beatsToSamples(4.0));
        seen.push_back(shown(*rig.e));
    }
    // Column 0 of passes 1..6 counts generations 1..6: the grid moves at 3 and 6.
    EXPECT_EQ(seen, (std::vector<std::array<uint16_t, 8>> { blinker, blinker, upright, upright, upright, blinker }));
}

TEST(Cells, ADyingGridIsReseededWithSixRandomCells)
{
    Rig rig;
    cellsOn(rig.e->params);
    rig.e->params.cellLen = 8;
    setPattern(*rig.e, { 0x0001, 0, 0, 0, 0, 0, 0, 0 }); // a lone cell dies under every rule but Ferma
    const uint32_t state = 0xC0FFEEu;
    rig.e->rng = sg::Rng(state);
    // Eight columns and one more step: the run ends just inside the second pass, when the lone
    // cell has died and the grid has been refilled.
    runSteps(*rig.e, 9, 0.25); // nothing plays, so nothing else draws

    // Repeats the engine's draws from the same state. The order is part of the contract: column
    // first, then row, six times. Cells that coincide merge, so fewer than six may be lit.
    sg::Rng r(state);
    std::array<uint16_t, 8> want {};
    for (int k = 0; k < 6; ++k)
    {
        const int column = (int) (r.next() % 8u);
        const int row = (int) (r.next() % 8u);
        want[(size_t) row] = (uint16_t) (want[(size_t) row] | (1u << column));
    }
    EXPECT_EQ(shown(*rig.e), want);
}

TEST(Cells, RowsPlayScaleDegreesAboveTheBaseNote)
{
    struct Case
    {
        const char* name;
        std::function<void(sg::Engine&)> setup;
        std::vector<int> notes;
    };
    // Rows count steps of a seven-note scale from the base note. With one octave, rows 0, 1 and 7
    // are 0, 2 and 12 semitones up, so base 62 gives 62, 64 and 74. With two octaves the row
    // number is doubled, giving 0, 4 and 24. From 120 the last would be 144, which is held at 127.
    const std::vector<Case> cases {
        { "lowest held key, one octave",
          [](sg::Engine& e) {
              e.keyHeld[70] = true;
              e.keyHeld[62] = true;
          },
          { 62, 64, 74 } },
        { "two octaves skip every other degree",
          [](sg::Engine& e) {
              e.keyHeld[62] = true;
              e.params.cellOct = 2;
          },
          { 62, 66, 86 } },
        { "a key kept by the pedal", [](sg::Engine& e) { e.pedalHeld[65] = true; }, { 65, 67, 77 } },
        { "lowest note of the arp list", [](sg::Engine& e) { setArpList(e, { 67, 64 }); }, { 64, 66, 76 } },
        { "no key: silent", [](sg::Engine&) {}, {} },
        { "no key but free: from 60", [](sg::Engine& e) { e.params.cellFree = true; }, { 60, 62, 72 } },
        { "rows clamp at the top of the keyboard",
          [](sg::Engine& e) {
              e.keyHeld[120] = true;
              e.params.cellOct = 2;
          },
          { 120, 124, 127 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        cellsOn(rig.e->params);
        rig.e->params.cellVel = 0.7f;
        rig.e->params.cellGate = 0.8f;
        // Column 0 is set in rows 0, 1 and 7, so the first frame alone triggers all three notes.
        setPattern(*rig.e, { 0x0001, 0x0001, 0, 0, 0, 0, 0, 0x0001 });
        c.setup(*rig.e);
        renderFrames(*rig.e, 1);
        const auto log = logOf(*rig.e);
        EXPECT_EQ(notesOf(log), c.notes);
        EXPECT_EQ(rig.e->cellColumn.load(), 0);
        for (size_t i = 0; i < log.size(); ++i)
        {
            // Rows above 0 play at 85 percent, and each note may fall up to 15 percent below its
            // level: 0.595 to 0.7 for row 0, about 0.506 to 0.595 for the others.
            const float full = i == 0 ? 0.7f : 0.7f * 0.85f; // row 0 at the full cell velocity
            EXPECT_LE(log[i].velocity, full + 1e-6f);
            EXPECT_GE(log[i].velocity, full * 0.85f - 1e-6f);
        }
        ASSERT_EQ(rig.e->pendingOffs.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i)
        {
            // 0.8 of a quarter beat is 0.2.
            EXPECT_NEAR(rig.e->pendingOffs[i].beat, 0.2, 1e-7); // a float gate
            EXPECT_EQ(rig.e->pendingOffs[i].key, 128 + c.notes[i]); // out of reach of played keys
        }
    }
}

TEST(Cells, ShortGridPlaysOnlyItsColumns)
{
    Rig rig;
    cellsOn(rig.e->params);
    rig.e->params.cellLen = 4;
    // This rule leaves the grid as it is; under the others the isolated cells would die and later
    // passes would not repeat the note.
    rig.e->params.cellRule = 3;
    rig.e->keyHeld[60] = true;
    setPattern(*rig.e, { 0x0101, 0, 0, 0, 0, 0, 0, 0 }); // columns 0 and 8 of row 0
    std::vector<int> columns;
    for (int step = 0; step < 9; ++step)
    {
        // The first frame enters column 0, and each quarter beat after it lands one sample inside
        // the next column.
        renderFrames(*rig.e, step == 0 ? 1 : beatsToSamples(0.25));
        columns.push_back(rig.e->cellColumn.load());
    }
    EXPECT_EQ(columns, (std::vector<int> { 0, 1, 2, 3, 0, 1, 2, 3, 0 }));
    EXPECT_EQ(notesOf(logOf(*rig.e)), (std::vector<int> { 60, 60, 60 })); // column 8 never plays
}

// Steps of every clock fall on exact samples: 120 BPM at 48 kHz is 24000 samples a beat.
TEST(TempoGrid, DivisionsLandOnExactSamples)
{
    struct Case
    {
        int division;
        int samplesPerStep;
    };
    // Out of 24000 samples a beat, 6000 is a quarter beat, 9000 is one and a half times that, and
    // 8000 and 16000 are one and two thirds of a beat.
    const std::vector<Case> cases { { 0, 1500 }, { 2, 2000 }, { 4, 6000 }, { 5, 9000 }, { 6, 8000 }, { 9, 16000 } };
    enum Clock { arp, cells, generator };
    for (const auto& c : cases)
        for (Clock clock : { arp, cells, generator })
        {
            SCOPED_TRACE("division " + std::to_string(c.division) + " clock " + std::to_string(clock));
            Rig rig;
            auto& p = rig.e->params;
            if (clock == arp)
            {
                p.arpOn = true;
                p.arpDiv = c.division;
                setArpList(*rig.e, { 60 });
            }
            else if (clock == cells)
            {
                cellsOn(p);
                p.cellDiv = c.division;
                // Every column of row 0 is lit, so each step makes an event. Six steps stay within
                // the first pass of 16, before the grid can evolve.
                setPattern(*rig.e, { 0xFFFF, 0, 0, 0, 0, 0, 0, 0 });
                rig.e->keyHeld[60] = true;
            }
            else
            {
                steadyGenerator(p);
                p.genDiv = c.division;
                p.genRevDiv = c.division;
                // Set far above the six steps measured.
                p.genReps = 100;
                rig.e->play(60, 0.8f, true, 60);
            }
            std::vector<int> stepsAt;
            std::vector<float> l(1), r(1);
            // Read after play(), so an event counted by the key press itself is not mistaken for a
            // step.
            uint32_t seen = rig.e->eventCount.load();
            for (int i = 0; i < 6 * c.samplesPerStep; ++i)
            {
                // Blocks of one frame tie each event to its exact sample.
                rig.e->render(l.data(), r.data(), 1);
                // Several events on the same sample count as one step.
                if (rig.e->eventCount.load() != seen)
                    stepsAt.push_back(i);
                seen = rig.e->eventCount.load();
            }
            std::vector<int> want;
            for (int k = 0; k < 6; ++k)
                want.push_back(k * c.samplesPerStep);
            EXPECT_EQ(stepsAt, want);
        }
}
