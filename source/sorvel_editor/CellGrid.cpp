/*
 * Draws the step grid from the engine's row masks, one bit per column, and turns presses and drags
 * into edits of them. An edit copies the masks the engine shows, changes one bit, stores that row
 * back for the display and publishes the whole grid. On each tick follow takes a snapshot through
 * current, compares it with the last one it acted on and asks for the smallest repaint that covers
 * the difference. paint takes a snapshot of its own, so it draws the newest state and not the one
 * follow compared.
 */
#include "sorvel_editor/CellGrid.h"

#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

namespace qzui
{
CellGrid::CellGrid(QZSorvelProcessor& p)
    : accent(col::muschio), processor(p), lengthValue(p.apvts.getRawParameterValue("cellLen")),
      onValue(p.apvts.getRawParameterValue("cellOn"))
{
}

void CellGrid::writeGrid(QZSorvelProcessor& p, const uint16_t (&grid)[rows])
{
    p.engine.cellsPattern.publish(grid);
}

void CellGrid::clear(QZSorvelProcessor& p)
{
    const uint16_t empty[rows] {};
    writeGrid(p, empty);
}

void CellGrid::randomise(QZSorvelProcessor& p)
{
    juce::Random random;
    random.setSeedRandomly();
    // The masks start at zero because the loop only adds bits. Each cell is lit with a chance of
    // 0.22, so a 16 by 8 grid gets about 28 lit cells.
    uint16_t grid[rows] {};
    for (auto& mask : grid)
        for (int c = 0; c < columns; ++c)
            if (random.nextFloat() < 0.22f)
                mask = (uint16_t) (mask | (1u << c));
    writeGrid(p, grid);
}

void CellGrid::toggleAt(juce::Point<float> position, bool press)
{
    // The cells lie inside a margin of 10 pixels, as in paint. With a width of 340 a column is 20
    // wide, and x = 75 gives 65 / 20, so column 3.
    const float cw = std::max((float) getWidth() - 20.0f, 0.0f) / (float) columns;
    const float ch = std::max((float) getHeight() - 20.0f, 0.0f) / (float) rows;
    if (cw <= 0.0f || ch <= 0.0f)
        return;
    const int c = (int) ((position.x - 10.0f) / cw);
    // Row 0 is the bottom row while y grows downwards, so the row is flipped: with cells 20 high,
    // y = 15 is in the top row, 7.
    const int r = rows - 1 - (int) ((position.y - 10.0f) / ch);
    if (c < 0 || c >= columns || r < 0 || r >= rows)
        return;
    // A drag sends many events inside one cell, and those are dropped here. A press is let
    // through, so pressing the same cell twice toggles it twice.
    if (!press && c == lastCol && r == lastRow)
        return;
    lastCol = c;
    lastRow = r;
    auto& engine = processor.engine;
    uint16_t grid[rows];
    // The edit starts from the engine's current cells, not from a copy kept here, so that changes
    // made elsewhere, such as by clear, are not undone when the whole grid is published.
    for (int i = 0; i < rows; ++i)
        grid[i] = engine.cellsShown[i].load();
    const uint16_t v = grid[r];
    const uint16_t bit = (uint16_t) (1u << c);
    // Only the press decides between lighting and clearing; the drag that follows reuses that
    // choice. Pressing column 1 of a row with mask 0101 finds bit 0010 unset, so paintOn becomes
    // true and the row becomes 0111.
    if (press)
        paintOn = (v & bit) == 0;
    grid[r] = paintOn ? (uint16_t) (v | bit) : (uint16_t) (v & ~bit);
    engine.cellsShown[r].store(grid[r]); // shown at once, before the engine takes the edit
    writeGrid(processor, grid);
    repaint();
}

bool CellGrid::Shown::sameButStep(const Shown& o) const
{
    // The step is left out so that follow can tell a moved play step, which costs two columns,
    // from a change that needs the whole grid.
    return std::equal(std::begin(cells), std::end(cells), std::begin(o.cells)) && length == o.length
        && accent == o.accent && width == o.width && height == o.height;
}

CellGrid::Shown CellGrid::current() const
{
    Shown now;
    for (int r = 0; r < rows; ++r)
        now.cells[r] = processor.engine.cellsShown[r].load(std::memory_order_relaxed);
    // Without the length parameter every column counts as played.
    now.length = lengthValue != nullptr ? (int) lengthValue->load() : columns;
    const bool on = onValue != nullptr && onValue->load() > 0.5f;
    now.step = on ? processor.engine.cellColumn.load(std::memory_order_relaxed) : -1;
    now.accent = accent.getARGB();
    now.width = getWidth();
    now.height = getHeight();
    return now;
}

juce::Rectangle<int> CellGrid::columnBounds(int column) const
{
    const float cw = std::max((float) getWidth() - 20.0f, 0.0f) / (float) columns;
    // One pixel wider than the column on each side, so that the highlight's antialiased edges are
    // repainted too: with columns 20 wide, column 2 covers x from 49 to 71.
    return juce::Rectangle<float>(10.0f + (float) column * cw - 1.0f, 9.0f, cw + 2.0f, std::max((float) getHeight() - 18.0f, 0.0f))
        .getSmallestIntegerContainer();
}

void CellGrid::follow()
{
    const auto now = current();
    if (followedOnce && now.sameButStep(followed) && now.step == followed.step)
        return;
    if (followedOnce && now.sameButStep(followed))
    {
        // Either step can be -1, when the cells were or are now off; the range check then leaves
        // just the other column to repaint.
        for (const int column : { followed.step, now.step })
            if (column >= 0 && column < columns)
                repaint(columnBounds(column));
    }
    else
        repaint();
    // Stored last, because the loop above still needs the step that was left.
    followed = now;
    followedOnce = true;
}

void CellGrid::paint(juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.setColour(col::screen);
    g.fillRoundedRectangle(0.0f, 0.0f, W, H, 8.0f);
    g.setColour(col::border);
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(W - 1.0f, 0.0f), std::max(H - 1.0f, 0.0f), 8.0f, 1.0f);

    const float gw = std::max(W - 20.0f, 0.0f), gh = std::max(H - 20.0f, 0.0f);
    const float cw = gw / (float) columns, ch = gh / (float) rows;
    const auto shown = current();
    if (shown.step >= 0 && shown.step < columns)
    {
        g.setColour(accent.withAlpha((juce::uint8) 0x1a));
        g.fillRoundedRectangle(10.0f + (float) shown.step * cw, 10.0f, cw, gh, 4.0f);
    }
    // Cells of one colour are filled as one path: 128 separate rounded rectangles cost many
    // times more, and cells never touch, so the pixels are the same.
    struct Batch
    {
        juce::Colour colour;
        juce::Path cells;
    };
    std::vector<Batch> batches;
    // Room for every colour that can occur: each row's lit colour at three strengths, and the
    // unlit colour at two.
    batches.reserve(rows * 3 + 2);
    const auto add = [&](juce::Colour colour, juce::Rectangle<float> cell) {
        for (auto& b : batches)
            if (b.colour == colour)
            {
                b.cells.addRoundedRectangle(cell, 4.0f);
                return;
            }
        batches.push_back({ colour, {} });
        batches.back().cells.addRoundedRectangle(cell, 4.0f);
    };
    for (int c = 0; c < columns; ++c)
    {
        // The play column is drawn at full strength and the others at 0.8, an alpha of 204.
        // Columns past the length get 0.2, an alpha of 51, even when the step stands on one of
        // them.
        float fade = c == shown.step ? 1.0f : 0.8f;
        if (c >= shown.length)
            fade = 0.2f;
        const auto litAlpha = (juce::uint8) (fade >= 1.0f ? 255 : juce::roundToInt(fade * 255.0f));
        const auto unlitAlpha = (juce::uint8) (c < shown.length ? 0x99 : 0x40);
        for (int r = 0; r < rows; ++r)
        {
            // The inset of 2.5 on each side leaves 5 pixels between neighbours, which is what
            // keeps the cells of a batch from overlapping.
            const juce::Rectangle<float> cell(10.0f + (float) c * cw + 2.5f, 10.0f + gh - (float) (r + 1) * ch + 2.5f,
                                              std::max(cw - 5.0f, 0.0f), std::max(ch - 5.0f, 0.0f));
            const bool lit = (shown.cells[r] >> c) & 1u;
            add(lit ? qzse::paletteScale((float) r / 7.0f).withAlpha(litAlpha) : col::track.withAlpha(unlitAlpha), cell);
        }
    }
    for (const auto& b : batches)
    {
        g.setColour(b.colour);
        g.fillPath(b.cells);
    }
}
} // namespace qzui
