/*
 * Shows a two-state parameter as a pill or an LED and flips it on a press. The press writes the
 * opposite of the mirrored state to the parameter, and the attachment's callback updates the
 * mirror and repaints. The gesture helper defined here also serves the segmented switch.
 */
#include "widgets/Toggle.h"

#include "widgets/LookAndFeel.h"
#include "widgets/Palette.h"
#include "widgets/ParameterLinks.h"

namespace qzui
{
void setAsOneGesture(juce::ParameterAttachment& attachment, float plainValue)
{
    // The host is told of the touch before the value moves and of the release after it, so it can
    // record the change as one edit.
    attachment.beginGesture();
    attachment.setValueAsPartOfGesture(plainValue);
    attachment.endGesture();
}

Toggle::Toggle(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID,
               const juce::String& on, const juce::String& off)
    : accent(col::amber), labelOn(on), labelOff(off.isEmpty() ? juce::String("SPENTO") : off)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    auto* parameter = tree.getParameter(parameterID);
    jassert(parameter != nullptr); // the builders pass identifiers of their own layouts
    if (parameter != nullptr)
    {
        attachment = finiteAttachment(*parameter, [this](float value) {
            // A choice parameter passes its index: 0 is off, 1 is on.
            state = value > 0.5f;
            repaint();
        });
        // Brings the mirror in line with the parameter at once; the first press would otherwise
        // flip from a state that may be stale.
        attachment->sendInitialUpdate();
    }
}

Toggle::~Toggle() = default;

void Toggle::mouseDown(const juce::MouseEvent& e)
{
    if (isMenuPress(e.mods))
        showLearnMenu(link, this);
    else if (attachment != nullptr)
        setAsOneGesture(*attachment, state ? 0.0f : 1.0f);
}

void Toggle::paint(juce::Graphics& g)
{
    if (labelOn.isEmpty())
        paintLed(g);
    else
        paintPill(g);
}

void Toggle::paintPill(juce::Graphics& g)
{
    const auto box = roundedBox(getWidth(), getHeight());
    g.setColour(state ? accent : col::pill);
    g.fillRoundedRectangle(box, 6.0f);
    g.setColour(state ? accent : col::pillLine);
    g.drawRoundedRectangle(box, 6.0f, 1.0f);
    g.setColour(state ? col::onAccent : col::pillText);
    g.setFont(font(10.5f, true));
    g.drawText(state ? labelOn : labelOff, box, juce::Justification::centred, true);
}

void Toggle::paintLed(juce::Graphics& g)
{
    // Centres the 9-pixel LED: in a width of 30 it starts at 10.5.
    const float x = ((float) getWidth() - 9.0f) / 2.0f, y = ((float) getHeight() - 9.0f) / 2.0f;
    if (state)
    {
        g.setColour(accent.withAlpha((juce::uint8) 0x40));
        // The halo reaches 3 pixels past the LED on each side (9 + 2 * 3 = 15) and is painted
        // first, so that the LED lies on top.
        g.fillEllipse(x - 3.0f, y - 3.0f, 15.0f, 15.0f);
        g.setColour(accent);
    }
    else
    {
        g.setColour(col::ledOff);
    }
    g.fillEllipse(x, y, 9.0f, 9.0f);
}

void Toggle::paintOverChildren(juce::Graphics& g)
{
    if (!link.empty() && link.isLearning && link.isLearning())
        drawLearnOutline(g, roundedBox(getWidth(), getHeight()), 1.5f, blink);
}
} // namespace qzui
