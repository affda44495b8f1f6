/*
 * Draws its text from the public fields at each paint, fitted to its bounds, so a field changed
 * later shows only after a repaint.
 */
#include "sorvel_editor/TextLine.h"

#include "widgets/Palette.h"

TextLine::TextLine(juce::String textToShow, juce::Colour textColour, float textSize, bool isBold)
    : text(std::move(textToShow)), colour(textColour), size(textSize), bold(isBold)
{
    setInterceptsMouseClicks(false, false);
}

void TextLine::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.setFont(qzui::font(size, bold));
    g.drawFittedText(text, getLocalBounds(), juce::Justification::centredLeft, 2);
}
