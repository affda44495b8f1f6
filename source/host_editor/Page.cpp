/*
 * Paints the cards of a page and the still picture of the whole canvas. A Page paints its own
 * highlight and cards unless cardsOnCanvas hands that work to the canvas, whose painter can call
 * paintCards instead. Content compares a fresh key with the one last painted for, and passes the
 * result to the kept picture together with the painter.
 */
#include "host_editor/Page.h"

#include "widgets/Palette.h"

namespace qzd
{
// The range 0, -1 covers all glyphs, and true includes white space, so spaces count towards the
// width.
float textWidth(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox(0, -1, true).getWidth();
}

namespace
{
void paintCard(juce::Graphics& g, const CardInfo& c)
{
    const auto x = (float) c.area.getX(), y = (float) c.area.getY();
    const auto cw = (float) c.area.getWidth(), ch = (float) c.area.getHeight();
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 0x09));
    g.fillRoundedRectangle(x, y + 1.5f, cw, ch, 10.0f);
    g.setColour(qzui::col::card.withAlpha((juce::uint8) (qzui::col::darkTheme ? 0xED : 0xD6)));
    g.fillRoundedRectangle(x, y, cw, ch, 12.0f);
    g.setColour(qzui::col::border.withAlpha((juce::uint8) 0xCC));
    g.drawRoundedRectangle(x + 0.5f, y + 0.5f, juce::jmax(cw - 1.0f, 0.0f), juce::jmax(ch - 1.0f, 0.0f), 12.0f, 1.0f);
    g.setColour(c.colour);
    g.fillRoundedRectangle(x + 14.0f, y + 11.0f, 3.0f, 14.0f, 1.5f);

    const auto titleFont = qzui::font(11.5f, true);
    const float tw = textWidth(titleFont, c.title);
    g.setFont(titleFont);
    // The box is 4 px wider than the measured title, so the title is not cut to an ellipsis.
    g.drawText(c.title, juce::Rectangle<float>(x + 24.0f, y + 10.0f, tw + 4.0f, 16.0f), juce::Justification::centredLeft,
               true);
    // The subtitle starts at tw + 36 and stops 24 px before the card's edge. With cw 452 and tw
    // 100 it gets 292 px; a title of 392 px or more leaves no room and the subtitle is dropped.
    const float sw = cw - tw - 60.0f;
    if (c.subtitle.isNotEmpty() && sw > 0.0f)
    {
        g.setColour(qzui::col::dim);
        g.setFont(qzui::font(10.0f, false));
        g.drawText(c.subtitle, juce::Rectangle<float>(x + 36.0f + tw, y + 11.0f, sw, 15.0f),
                   juce::Justification::centredLeft, true);
    }
}
} // namespace

void Page::paint(juce::Graphics& g)
{
    if (!cardsOnCanvas)
        paintCards(g);
}

void Page::paintCards(juce::Graphics& g) const
{
    // An empty rectangle means no highlight. The frame is painted before the cards, so they cover
    // it where they overlap.
    if (highlight.getWidth() > 0 && highlight.getHeight() > 0)
    {
        const auto r = highlight.toFloat();
        g.setColour(highlightColour.withAlpha((juce::uint8) 0x1A));
        g.fillRoundedRectangle(r, 12.0f);
        g.setColour(highlightColour.withAlpha((juce::uint8) 0x8C));
        g.drawRoundedRectangle(r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax(r.getWidth() - 1.0f, 0.0f),
                               juce::jmax(r.getHeight() - 1.0f, 0.0f), 12.0f, 1.5f);
    }
    for (const auto& c : cards)
        paintCard(g, c);
}

void Content::paint(juce::Graphics& g)
{
    if (!painter)
        return;
    // Without a stillKey function a default key is used, which equals the initial stillPaintedFor
    // and so does not count as stale.
    auto key = stillKey ? stillKey() : StillKey{};
    const bool stale = !(key == stillPaintedFor);
    // The key is moved only after the comparison, since it is empty afterwards.
    if (stale)
        stillPaintedFor = std::move(key);
    // Opaque: the header's fill covers the whole canvas.
    still.paint(g, *this, stale, true, painter);
}
} // namespace qzd
