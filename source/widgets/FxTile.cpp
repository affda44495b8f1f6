/*
 * Shows one on/off parameter as a card and switches it by mouse. The parameter is the only record
 * of the on state: isLit() reads it, switchEffect() writes the opposite, and the attachment
 * repaints the tile whether the change came from a click or from the host. paint() places the
 * pictogram through pictogramBox(), and the pictograms use brush() for their strokes.
 */
#include "widgets/FxTile.h"

#include "widgets/PDrag.h"
#include "widgets/Palette.h"
#include "widgets/Pill.h"

namespace qzui
{
FxTile::FxTile(juce::AudioProcessorValueTreeState& tree, const juce::String& onParameterID,
               juce::String caption, Icon pictogram, juce::Colour tint)
    : name(std::move(caption)), icon(pictogram), colour(tint), param(tree.getParameter(onParameterID))
{
    jassert(param != nullptr); // the effects page passes identifiers of the instrument's layout
    // With no parameter the tile still paints and reports clicks, but isLit() stays false and
    // switchEffect() does nothing.
    if (param != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment>(*param, [this](float) { repaint(); });
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

FxTile::~FxTile() = default;

bool FxTile::isLit() const
{
    return param != nullptr && param->convertFrom0to1(param->getValue()) > 0.5f;
}

void FxTile::switchEffect()
{
    if (param == nullptr)
        return;
    const float next = isLit() ? 0.0f : 1.0f;
    // The gesture calls bracket the change so the host takes it as one user edit; every begin
    // needs its end.
    param->beginChangeGesture();
    PDrag(param).set(next);
    param->endChangeGesture();
}

void FxTile::mouseUp(const juce::MouseEvent& e)
{
    if (!releasedInside(e, *this))
        return;
    // The hit area is the whole 30 px corner, far larger than the 10 px LED.
    const bool onLed = e.position.x > (float) getWidth() - 30.0f && e.position.y < 30.0f;
    // Each release is judged alone: away from the LED the first click only selects and the second
    // switches, while on the LED every release switches.
    if (onLed || e.getNumberOfClicks() >= 2)
        switchEffect();
    if (onClick)
        onClick();
}

juce::Rectangle<float> FxTile::pictogramBox(int width, int height)
{
    const float W = (float) juce::jmax(width - 2, 0), H = (float) juce::jmax(height - 2, 0);
    // For a 120 by 100 tile, ax is 82 and ay is 46, so the box is 64 by 40 at (28, 26). The clamps
    // to 0 keep small tiles from getting a negative size.
    const float ax = juce::jmax(W - 36.0f, 0.0f);
    const float ay = juce::jmax(juce::jmax(H + 1.0f - 23.0f, 0.0f) - 30.0f, 0.0f);
    const float iw = juce::jmin(64.0f, ax), ih = juce::jmin(40.0f, ay);
    const float cx = 19.0f + ax / 2.0f, cy = 23.0f + ay / 2.0f;
    return {cx - iw / 2.0f, cy - ih / 2.0f, iw, ih};
}

void FxTile::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float W = (float) juce::jmax(w - 2, 0), H = (float) juce::jmax(h - 2, 0);
    const bool lit = isLit();

    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 0x0a));
    g.fillRoundedRectangle(1.0f, 2.5f, W, H, 10.0f);
    g.setColour(lit ? colour.interpolatedWith(col::card, 0.82f) : col::card.withAlpha((juce::uint8) 0xe0));
    g.fillRoundedRectangle(1.0f, 1.0f, W, H, 10.0f);
    g.setColour(selected ? colour : col::border);
    g.drawRoundedRectangle(1.5f, 1.5f, juce::jmax(W - 1.0f, 0.0f), juce::jmax(H - 1.0f, 0.0f), 10.0f,
                           selected ? 2.0f : 1.0f);

    if (lit)
    {
        g.setColour(colour.withAlpha((juce::uint8) 0x40));
        // The halo shares its centre with the LED, at 16 px from the right edge and 15 px down.
        g.fillEllipse((float) w - 24.0f, 7.0f, 16.0f, 16.0f);
        g.setColour(colour);
    }
    else
    {
        g.setColour(col::ledOff);
    }
    g.fillEllipse((float) w - 21.0f, 10.0f, 10.0f, 10.0f);

    drawPictogram(g, icon, pictogramBox(w, h), lit ? colour : colour.withAlpha((juce::uint8) 0x73));

    const float band = juce::jmin(H, 26.0f);
    g.setColour(lit ? col::text : col::pillText);
    g.setFont(font(10.5f, true));
    g.drawText(name, juce::Rectangle<float>(1.0f, H + 1.0f - band, W, band), juce::Justification::centred, true);
}

void FxTile::brush(juce::Graphics& g, const juce::Path& path, juce::Colour c, float width)
{
    juce::PathFlatteningIterator it(path);
    // Counts dots across segments, so the wobble runs on through the joins of a flattened curve
    // instead of restarting at each one.
    int m = 0;
    while (it.next())
    {
        const juce::Point<float> p1(it.x1, it.y1), p2(it.x2, it.y2);
        // A 10 px segment gets 6 dots, and a very short one still gets 1. The segment's end point
        // is left to the next segment's first dot.
        const int n = juce::jmax(1, (int) (p1.getDistanceFrom(p2) / 1.5f));
        for (int i = 0; i < n; ++i)
        {
            const float mi = (float) (m + i);
            const float d = width * (0.8f + 0.35f * std::sin(0.37f * mi));
            const auto at = p1 + (p2 - p1) * ((float) i / (float) n);
            g.setColour(c.interpolatedWith(juce::Colours::white, 0.15f * (0.5f * std::sin(1.7f * mi) + 0.5f)));
            g.fillEllipse(at.x - d / 2.0f, at.y - d / 2.0f, d, d);
        }
        m += n;
    }
}
} // namespace qzui
