#include "sorvel_editor/CellGrid.h"

#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

namespace qzui
{
CellGrid::CellGrid(QZSorvelProcessor& p) : accent(col::muschio), processor(p) {}

void CellGrid::writeGrid(QZSorvelProcessor& p, const uint16_t (&grid)[rows])
{
    for (int r = 0; r < rows; ++r)
        p.engine.cellsPattern[r] = grid[r];
    p.engine.cellsPatternVersion.fetch_add(1, std::memory_order_release);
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
    uint16_t grid[rows] {};
    for (auto& mask : grid)
        for (int c = 0; c < columns; ++c)
            if (random.nextFloat() < 0.22f)
                mask = (uint16_t) (mask | (1u << c));
    writeGrid(p, grid);
}

void CellGrid::toggleAt(juce::Point<float> position, bool press)
{
    const float cw = std::max((float) getWidth() - 20.0f, 0.0f) / (float) columns;
    const float ch = std::max((float) getHeight() - 20.0f, 0.0f) / (float) rows;
    if (cw <= 0.0f || ch <= 0.0f)
        return;
    const int c = (int) ((position.x - 10.0f) / cw);
    const int r = rows - 1 - (int) ((position.y - 10.0f) / ch);
    if (c < 0 || c >= columns || r < 0 || r >= rows)
        return;
    if (!press && c == lastCol && r == lastRow)
        return;
    lastCol = c;
    lastRow = r;
    auto& engine = processor.engine;
    uint16_t grid[rows];
    for (int i = 0; i < rows; ++i)
        grid[i] = engine.cellsShown[i].load();
    const uint16_t v = grid[r];
    const uint16_t bit = (uint16_t) (1u << c);
    if (press)
        paintOn = (v & bit) == 0;
    grid[r] = paintOn ? (uint16_t) (v | bit) : (uint16_t) (v & ~bit);
    engine.cellsShown[r].store(grid[r]); // shown at once, before the engine takes the edit
    writeGrid(processor, grid);
    repaint();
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
    const int length = (int) *processor.apvts.getRawParameterValue("cellLen");
    const int step = processor.engine.cellColumn.load(std::memory_order_relaxed);
    const bool on = *processor.apvts.getRawParameterValue("cellOn") > 0.5f;
    for (int c = 0; c < columns; ++c)
    {
        float fade = 0.8f;
        if (on && c == step)
        {
            g.setColour(accent.withAlpha((juce::uint8) 0x1a));
            g.fillRoundedRectangle(10.0f + (float) step * cw, 10.0f, cw, gh, 4.0f);
            fade = 1.0f;
        }
        if (c >= length)
            fade = 0.2f;
        const auto litAlpha = (juce::uint8) (fade >= 1.0f ? 255 : juce::roundToInt(fade * 255.0f));
        const auto unlitAlpha = (juce::uint8) (c < length ? 0x99 : 0x40);
        for (int r = 0; r < rows; ++r)
        {
            const juce::Rectangle<float> cell(10.0f + (float) c * cw + 2.5f, 10.0f + gh - (float) (r + 1) * ch + 2.5f,
                                              std::max(cw - 5.0f, 0.0f), std::max(ch - 5.0f, 0.0f));
            const bool lit = (processor.engine.cellsShown[r].load(std::memory_order_relaxed) >> c) & 1u;
            g.setColour(lit ? qzse::paletteScale((float) r / 7.0f).withAlpha(litAlpha) : col::track.withAlpha(unlitAlpha));
            g.fillRoundedRectangle(cell, 4.0f);
        }
    }
}
} // namespace qzui
