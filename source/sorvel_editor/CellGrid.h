#pragma once
// The cell automaton's 16 x 8 grid as the engine plays it; a press toggles a cell and a drag
// paints the pressed cell's new value across the cells it crosses.
#include "sorvel/SorvelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qzui
{
class CellGrid : public juce::Component
{
public:
    static constexpr int columns = sg::Engine::kCellCols;
    static constexpr int rows = 8;

    explicit CellGrid(QZSorvelProcessor& processor);

    void mouseDown(const juce::MouseEvent& e) override { toggleAt(e.position, true); }
    void mouseDrag(const juce::MouseEvent& e) override { toggleAt(e.position, false); }
    void paint(juce::Graphics& g) override;
    // Called on every tick: repaints the two columns the play step left and reached when only the
    // step moved, the whole grid when the cells or the length changed, else nothing.
    void follow();
    void toggleAt(juce::Point<float> position, bool press);

    // Hands a whole grid to the engine, which takes it whole at its next block.
    static void writeGrid(QZSorvelProcessor& processor, const uint16_t (&grid)[rows]);
    static void clear(QZSorvelProcessor& processor);
    static void randomise(QZSorvelProcessor& processor);

    juce::Colour accent;
    QZSorvelProcessor& processor;
    bool paintOn = true;
    int lastCol = -1, lastRow = -1;

private:
    // What the grid shows, apart from its size and the theme.
    struct Shown
    {
        uint16_t cells[rows] {};
        int length = 0, step = -1; // step: the lit column, -1 when the cells are off
        juce::uint32 accent = 0;
        int width = 0, height = 0;
        bool sameButStep(const Shown& o) const;
    };
    Shown current() const;
    std::atomic<float>* lengthValue = nullptr;
    std::atomic<float>* onValue = nullptr;
    juce::Rectangle<int> columnBounds(int column) const;
    Shown followed;
    bool followedOnce = false;
};
} // namespace qzui
