/*
 * Scales the logo to the editor's size and draws it centred on an optional dark rounded plate.
 * placeIn sets the bounds from the public fractions and paint fits the picture inside them, so
 * changed fractions show only after placeIn runs again.
 */
#include "sorvel_editor/StudioLogo.h"

#include "resources/Pictures.h"

#include <cmath>

QZStudioLogo::QZStudioLogo()
    : image(juce::ImageCache::getFromMemory(QZLogoData::studio_logo_png, QZLogoData::studio_logo_pngSize))
{
    setInterceptsMouseClicks(false, false);
}

void QZStudioLogo::placeIn(int editorWidth, int editorHeight)
{
    // An invalid image has no height to divide by, so the bounds stay as they were.
    if (!image.isValid())
        return;
    const float lh = heightFraction * (float) editorWidth;
    const float lw = (float) image.getWidth() * lh / (float) image.getHeight();
    // The plate widens the bounds on all sides: on a 1440 wide editor the logo is 34.56 high, the
    // margin about 4.15 and the component 43.
    const float p = plate ? 0.12f * lh : 0.0f;
    setBounds(juce::roundToInt(xFraction * (float) editorWidth - p), juce::roundToInt(yFraction * (float) editorHeight - p),
              juce::roundToInt(lw + 2 * p), juce::roundToInt(lh + 2 * p));
}

void QZStudioLogo::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float ch = bounds.getHeight();
    if (plate)
    {
        g.setColour(juce::Colour(0xe0141110));
        g.fillRoundedRectangle(bounds, 0.18f * ch);
    }
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    if (!image.isValid())
        return;
    const float inset = plate ? 0.1f * ch : 0.0f;
    const auto area = bounds.reduced(std::min(inset, bounds.getWidth() / 2), std::min(inset, bounds.getHeight() / 2));
    const float s = std::min(area.getWidth() / (float) image.getWidth(), area.getHeight() / (float) image.getHeight());
    const float w = (float) image.getWidth() * s, h = (float) image.getHeight() * s;
    g.drawImage(image, juce::Rectangle<float>(area.getCentreX() - w / 2, area.getCentreY() - h / 2, w, h));
}
