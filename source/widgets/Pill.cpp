/*
 * Draws a rounded label whose colours follow its lit and hover flags, and runs one of two
 * owner-supplied callbacks on mouse release. Mouse entry and exit only set the hover flag and
 * repaint.
 */
#include "widgets/Pill.h"

#include "widgets/LearnLink.h"
#include "widgets/LookAndFeel.h"
#include "widgets/Palette.h"

namespace qzui
{
namespace
{
// The unlit fill under the mouse: 3% darker, channel by channel, alpha kept.
juce::Colour hoverShade(juce::Colour c)
{
    // The cast drops the fraction: 50 / 1.03 is 48.54 and becomes 48.
    auto darker = [](juce::uint8 v) { return (juce::uint8) ((float) v / 1.03f); };
    return juce::Colour(darker(c.getRed()), darker(c.getGreen()), darker(c.getBlue()), c.getAlpha());
}
} // namespace

bool releasedInside(const juce::MouseEvent& e, const juce::Component& c)
{
    return e.x >= 0 && e.x < c.getWidth() && e.y >= 0 && e.y < c.getHeight();
}

Pill::Pill(juce::String caption, juce::Colour litColour) : text(std::move(caption)), colour(litColour)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

Pill::~Pill() = default;

void Pill::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void Pill::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void Pill::mouseUp(const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that got the press, wherever the pointer is by then,
    // so dragging off the pill cancels the click.
    if (!releasedInside(e, *this))
        return;
    const auto& call = isMenuPress(e.mods) ? onRightClick : onClick;
    // Either callback may stay unset.
    if (call)
        call();
}

void Pill::paint(juce::Graphics& g)
{
    const auto box = roundedBox(getWidth(), getHeight());
    // Lit wins over hover.
    g.setColour(on ? colour : hover ? hoverShade(col::pill) : col::pill);
    g.fillRoundedRectangle(box, 6.0f);
    g.setColour(on ? colour : col::pillLine);
    g.drawRoundedRectangle(box, 6.0f, 1.0f);
    g.setColour(on ? col::onAccent : col::pillText);
    g.setFont(font(10.5f, true));
    g.drawText(text, box, juce::Justification::centred, true);
}
} // namespace qzui
