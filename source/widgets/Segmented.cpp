/*
 * Shows a choice parameter as a row of captions and sets it from the segment pressed. A press
 * writes only to the parameter; the attachment's callback then sets the index and repaints, so
 * host automation and mouse presses take the same path to the screen.
 */
#include "widgets/Segmented.h"

#include "widgets/LookAndFeel.h"
#include "widgets/Palette.h"
#include "widgets/ParameterLinks.h"
#include "widgets/Toggle.h"

namespace qzui
{
Segmented::Segmented(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID,
                     juce::StringArray captions, float size)
    : accent(col::amber), labels(std::move(captions)), fontSize(size)
{
    auto* parameter = tree.getParameter(parameterID);
    jassert(parameter != nullptr); // the builders pass identifiers of their own layouts
    if (parameter != nullptr)
    {
        attachment = finiteAttachment(*parameter, [this](float value) {
            index = juce::roundToInt(value);
            repaint();
        });
        // Without this the first segment would stay selected until the parameter next changed.
        attachment->sendInitialUpdate();
    }
}

Segmented::~Segmented() = default;

int Segmented::segmentAt(int x, int width) const
{
    const int n = labels.size();
    if (n < 1 || width <= 0)
        return 0;
    // With 4 segments on 200 pixels, x = 120 gives 2.4 and so segment 2; x = 200 gives 4, limited
    // to 3. Shares are of the full width, so a press in a drawn gap still selects a neighbour.
    return juce::jlimit(0, n - 1, (int) ((double) n * (double) x / (double) width));
}

void Segmented::mouseDown(const juce::MouseEvent& e)
{
    if (isMenuPress(e.mods))
        showLearnMenu(link, this);
    else if (labels.size() > 0 && attachment != nullptr)
        setAsOneGesture(*attachment, (float) segmentAt(e.x, getWidth()));
}

void Segmented::paint(juce::Graphics& g)
{
    const int n = labels.size();
    if (n < 1)
        return;
    // The n segments share what the 3-pixel gaps leave: 4 on 209 pixels get (209 - 9) / 4 = 50
    // each.
    const float sw = ((float) getWidth() - 3.0f * (float) (n - 1)) / (float) n;
    const float h = (float) juce::jmax(getHeight() - 1, 0);
    for (int i = 0; i < n; ++i)
    {
        const bool selected = i == index;
        const juce::Rectangle<float> box((float) i * (sw + 3.0f) + 0.5f, 0.5f, juce::jmax(sw - 1.0f, 0.0f), h);
        g.setColour(selected ? accent : col::pill);
        g.fillRoundedRectangle(box, 6.0f);
        g.setColour(selected ? accent : col::pillLine);
        g.drawRoundedRectangle(box, 6.0f, 1.0f);
        g.setColour(selected ? col::onAccent : col::pillText);
        g.setFont(font(fontSize, selected));
        g.drawText(labels[i], box, juce::Justification::centred, false);
    }
}

void Segmented::paintOverChildren(juce::Graphics& g)
{
    if (link.empty())
        return;
    // While learning, the outline replaces the dot that marks an assigned controller.
    if (link.isLearning && link.isLearning())
        drawLearnOutline(g, roundedBox(getWidth(), getHeight()), 2.0f, blink);
    else if (link.cc() >= 0)
    {
        g.setColour(col::amber);
        g.fillEllipse((float) getWidth() - 6.0f, 1.0f, 5.0f, 5.0f);
    }
}
} // namespace qzui
