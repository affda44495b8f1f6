// The arpeggiator over the arp list and the cellular pattern sequencer. Both step once per
// division of the beat; a step index that differs from the last one handled plays.
#include "engine/Engine.h"

#include "engine/StepMath.h"
#include "engine/Tables.h"

#include <algorithm>
#include <cmath>

namespace sg
{
namespace
{
constexpr int kCellRows = 8;
constexpr int kReseedCells = 6;
constexpr int ruleVita = 0, ruleSciame = 1, ruleSemi = 2, ruleFerma = 3;

namespace arpMode { enum : int { up = 0, down = 1, upDown = 2, random = 3, asPlayed = 4, chord = 5 }; }

// Insertion sort by note: stable, so equal notes keep the order in which they arrived.
void sortByNote(int* notes, float* velocities, int count) noexcept
{
    for (int i = 1; i < count; ++i)
    {
        const int note = notes[i];
        const float velocity = velocities[i];
        int j = i - 1;
        for (; j >= 0 && notes[j] > note; --j)
        {
            notes[j + 1] = notes[j];
            velocities[j + 1] = velocities[j];
        }
        notes[j + 1] = note;
        velocities[j + 1] = velocity;
    }
}

bool cellLit(const uint16_t* grid, int row, int column) noexcept { return ((grid[row] >> column) & 1u) != 0; }

int countNeighbours(const uint16_t* grid, int row, int column, int width) noexcept
{
    int n = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if (dr != 0 || dc != 0)
                n += cellLit(grid, (row + dr + kCellRows) % kCellRows, (column + dc + width) % width) ? 1 : 0;
    return n;
}

bool cellLives(int rule, bool alive, int neighbours) noexcept
{
    switch (rule)
    {
        case ruleVita: return alive ? (neighbours == 2 || neighbours == 3) : neighbours == 3;
        case ruleSciame: return alive ? (neighbours == 2 || neighbours == 3) : (neighbours == 3 || neighbours == 6);
        case ruleSemi: return !alive && neighbours == 2;
        default: return alive;
    }
}
} // namespace

// ---- arpeggiator ------------------------------------------------------------------------------

// The division index of the current beat; an odd step waits "arpSwing" half-divisions.
// The beat can sit a rounding error below a boundary that the tolerance already counts as
// reached; that step is 0 into its division, never before it, or an unswung odd step would
// be skipped.
int64_t Engine::arpStepIndex(double a) const noexcept
{
    const double x = beat / a;
    const auto j = (int64_t) std::floor(x + 1e-9);
    const double into = std::max(0.0, x - (double) j);
    if ((j & 1) != 0 && into < 0.5 * params.arpSwing)
        return j - 1;
    return j;
}

int Engine::arpIndex(uint64_t c, int total) noexcept
{
    const auto t = (uint64_t) total;
    switch (params.arpMode)
    {
        case arpMode::up:
        case arpMode::asPlayed: return (int) (c % t);
        case arpMode::down: return total - 1 - (int) (c % t);
        case arpMode::upDown:
        {
            if (total < 2)
                return 0;
            const auto m = (int) (c % (2 * t - 2));
            return m < total ? m : 2 * total - 2 - m;
        }
        case arpMode::random: return (int) (rng.next() % (uint32_t) total);
        default: return 0;
    }
}

void Engine::stepArpeggiator() noexcept
{
    const double a = divisionBeats(params.arpDiv);
    const int64_t j = arpStepIndex(a);
    if (j == lastArpStep)
        return;
    lastArpStep = j;
    if (arpCount <= 0)
    {
        arpCounter = 0;
        return;
    }

    int notes[kArpNotes];
    float velocities[kArpNotes];
    const int n = std::min(arpCount, kArpNotes);
    std::copy(arpNotes, arpNotes + n, notes);
    std::copy(arpVelocities, arpVelocities + n, velocities);
    if (params.arpMode != arpMode::asPlayed && n > 1)
        sortByNote(notes, velocities, n);

    const int octaves = std::clamp(params.arpOct, 1, 4);
    const double length = a * std::max(params.arpGate, 0.02f);
    const uint64_t c = arpCounter;
    ++arpCounter;
    if (params.arpMode == arpMode::chord)
    {
        const int shift = 12 * (int) (c % (uint64_t) octaves);
        for (int i = 0; i < n; ++i)
            arpPlay(notes[i] + shift, velocities[i], length);
        return;
    }
    const int i = arpIndex(c, octaves * n);
    arpPlay(notes[i % n] + 12 * (i / n), velocities[i % n], length);
}

// ---- cells ------------------------------------------------------------------------------------

void Engine::stepCells() noexcept
{
    const double d = divisionBeats(params.cellDiv);
    const int width = std::clamp(params.cellLen, 4, kCellCols);
    const auto s = (int64_t) std::floor(beat / d + 1e-9);
    if (s == lastCellStep)
        return;
    lastCellStep = s;
    const int column = (int) floorMod(s, width);
    cellColumn.store(column, std::memory_order_relaxed);

    if (column == 0)
    {
        const uint64_t generation = ++cellGeneration;
        const auto every = (uint64_t) std::max(1, params.cellEvery);
        if (params.cellRule != ruleFerma && generation >= 2 && generation % every == 0)
            evolveCells(width);
    }

    int base = 60;
    if (cellBaseNote(base))
        playCellColumn(column, base, d);
}

// One generation on the torus of 8 rows by `width` columns; columns beyond the width are
// outside the torus and keep what the user drew there.
void Engine::evolveCells(int width) noexcept
{
    const auto inside = (uint16_t) ((1u << width) - 1u);
    uint16_t next[kCellRows];
    int live = 0;
    for (int r = 0; r < kCellRows; ++r)
    {
        uint16_t row = (uint16_t) (cells[r] & ~inside);
        for (int c = 0; c < width; ++c)
            if (cellLives(params.cellRule, cellLit(cells, r, c), countNeighbours(cells, r, c, width)))
            {
                row = (uint16_t) (row | (1u << c));
                ++live;
            }
        next[r] = row;
    }
    if (live < 2)
        for (int k = 0; k < kReseedCells; ++k)
        {
            const int c = (int) (rng.next() % (uint32_t) width);
            const int r = (int) (rng.next() % (uint32_t) kCellRows);
            next[r] = (uint16_t) (next[r] | (1u << c));
        }
    for (int r = 0; r < kCellRows; ++r)
    {
        cells[r] = next[r];
        cellsShown[r].exchange(next[r]);
    }
}

// The lowest sounding key, else the lowest arp note, else 60 when the cells may play freely.
bool Engine::cellBaseNote(int& base) const noexcept
{
    for (int note = 0; note < 128; ++note)
        if (keyHeld[note] || pedalHeld[note])
        {
            base = note;
            return true;
        }
    if (arpCount > 0)
    {
        base = *std::min_element(arpNotes, arpNotes + std::min(arpCount, kArpNotes));
        base = std::min(base, 127);
        return true;
    }
    base = 60;
    return params.cellFree;
}

void Engine::playCellColumn(int column, int base, double d) noexcept
{
    const int degreeStep = params.cellOct >= 2 ? 2 : 1;
    for (int j = 0; j < kCellRows; ++j)
    {
        if (!cellLit(cells, j, column))
            continue;
        const int note = std::clamp(degreeNote(base, j * degreeStep), 0, 127);
        const int key = 128 + note; // above every played key: a key-up never ends a cell note
        releaseKey(key);

        VoiceStart vs;
        vs.note = note;
        const float rowLevel = j == 0 ? 1.0f : 0.85f;
        vs.velocity = std::clamp(params.cellVel * rowLevel * (1.0f - 0.15f * rng.unit()), 0.05f, 1.0f);
        vs.key = key;
        vs.morph = params.morph + 0.5f * params.morphRnd * rng.bipolar();
        vs.wave = params.wave + params.waveRnd * rng.bipolar();
        vs.seed = rng.next();
        startVoice(vs);
        if (canQueuePendingOff())
            pendingOffs.push_back({ beat + d * std::max(params.cellGate, 0.02f), key });
    }
}
} // namespace sg
