/*
 * Turns mouse events into hover feedback and clicks, and draws the result. The mouse handlers and
 * setters store a flag or text and then ask for a repaint; paint derives its colours from the
 * stored state alone. The fields are public, so code that writes text, lit or colour directly has
 * to call repaint itself.
 */
#include "host_editor/Pill.h"

#include "widgets/Palette.h"

namespace qzd
{
Pill::Pill(juce::String t, juce::Colour c) : text(std::move(t)), colour(c)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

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
    const int x = e.x, y = e.y;
    // The release point decides, since a press can be dragged off the pill: at a width of 98, x =
    // 97 clicks and x = 98 does not. Calling an empty std::function would throw, hence the test of
    // onClick.
    if (isEnabled() && x >= 0 && x < getWidth() && y >= 0 && y < getHeight() && onClick)
        onClick();
}

void Pill::enablementChanged()
{
    repaint();
}

void Pill::setTextIfChanged(const juce::String& t)
{
    if (t == text)
        return;
    text = t;
    repaint();
}

void Pill::setLitIfChanged(bool on)
{
    if (on == lit)
        return;
    lit = on;
    repaint();
}

void Pill::paint(juce::Graphics& g)
{
    const auto r = juce::Rectangle<float>(0.5f, 0.5f, (float) juce::jmax(getWidth() - 1, 0),
                                          (float) juce::jmax(getHeight() - 1, 0));
    const float f = isEnabled() ? 1.0f : 0.4f;
    // A filled pill uses its own colour for face and outline, so hovering changes nothing on it.
    const bool filled = lit || solid;
    const auto face = filled ? colour : (hover ? qzui::col::panelHi : qzui::col::pill);
    const auto line = filled ? colour : (hover ? colour.withAlpha((juce::uint8) 0x99) : qzui::col::pillLine);
    g.setColour(face.withMultipliedAlpha(f));
    g.fillRoundedRectangle(r, 7.0f);
    g.setColour(line.withMultipliedAlpha(f));
    g.drawRoundedRectangle(r, 7.0f, 1.0f);
    g.setColour((filled ? qzui::col::onAccent : qzui::col::pillText).withMultipliedAlpha(f));
    g.setFont(qzui::font(11.5f, true));
    g.drawFittedText(text, 6, 0, juce::jmax(getWidth() - 12, 0), juce::jmax(getHeight(), 0),
                     juce::Justification::centred, 1);
}
} // namespace qzd
