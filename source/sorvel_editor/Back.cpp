// What the instrument's editor paints rather than builds: the veiled backdrop, the header with
// its picture card, title and colour bars, the status cards, and the shown page's cards and labels.
#include "sorvel_editor/SorvelEditor.h"

#include <cmath>

using namespace qzui;

namespace
{
// The two early returns keep the product within a byte, where the cast would otherwise wrap. An
// alpha of 0.5 gives 127.5 and rounds to 128.
juce::uint8 veilAlphaByte()
{
    if (col::veilAlpha <= 0.0f)
        return 0;
    if (col::veilAlpha >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt(col::veilAlpha * 255.0f);
}

void card(juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour(col::card.withAlpha((juce::uint8) 0xeb));
    g.fillRoundedRectangle(r, 8.0f);
    g.setColour(col::border);
    // Inset by half a pixel, so the one-pixel stroke falls inside r instead of straddling its
    // edge.
    g.drawRoundedRectangle(r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 8.0f, 1.0f);
}
} // namespace

QZSorvelEditor::Back::Back(QZSorvelEditor& owner) : editor(owner)
{
    // Neither this component nor any child takes clicks, so they pass on to what lies behind it.
    setInterceptsMouseClicks(false, false);
    // The still picture covers the whole canvas, so the editor's own fill under it can be skipped.
    setOpaque(true);
}

void QZSorvelEditor::Back::paint(juce::Graphics& g)
{
    // Everything but the status cards stays the same while the page and the size do: it is
    // painted once into an image at the screen's pixel scale and copied from then on.
    const bool stale = cachedPage != editor.shownPage;
    cachedPage = editor.shownPage;
    cached.paint(g, *this, stale, true, [this](juce::Graphics& pg) { paintStill(pg); });
    // A tick's repaint elsewhere on the page must not pay for the cards' shapes.
    juce::Graphics::ScopedSaveState state(g);
    // The region encloses the three status cards, which span x 1002 to 1424 and y 30 to 74, with 6
    // pixels to spare on each side. The call returns false when the clip misses it. A card moved
    // or widened past these bounds would be cut off, so the two must change together.
    if (g.reduceClipRegion(996, 24, 434, 56))
        paintStatus(g);
}

void QZSorvelEditor::Back::paintStill(juce::Graphics& g)
{
    // setOpaque(true) promises that every pixel gets painted. This fill keeps the promise when
    // there is no backdrop, and it must come first since everything else is laid over it.
    g.fillAll(col::bg);
    if (editor.backdrop.isValid())
    {
        juce::Graphics::ScopedSaveState state(g);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        // Width and height are scaled separately to fill the component exactly. The backdrop is
        // 360 by 225, so on a 1440 by 900 canvas both factors are 4 and nothing is distorted.
        g.drawImageTransformed(editor.backdrop,
                               juce::AffineTransform::scale((float) getWidth() / (float) editor.backdrop.getWidth(),
                                                            (float) getHeight() / (float) editor.backdrop.getHeight()));
        g.fillAll(col::veil.withAlpha(veilAlphaByte()));
    }
    paintHeader(g);
    paintCards(g);
}

void QZSorvelEditor::Back::paintHeader(juce::Graphics& g)
{
    const auto& picture = editor.picture;
    {
        // The rounded clip ends with this block; the border, the title and the bars after it need
        // the full area again.
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        clip.addRoundedRectangle(16.0f, 12.0f, 250.0f, 94.0f, 10.0f);
        g.reduceClipRegion(clip);
        // Images are drawn with the context's current opacity, so it is set to full first.
        g.setOpacity(1.0f);
        if (picture.isValid())
        {
            const float w = (float) picture.getWidth(), h = (float) picture.getHeight();
            // The larger ratio makes the picture cover a 250 by 174 box, which starts at y -28 and
            // so shares its centre, y 59, with the 94-pixel card; the clip hides the rest. A 500
            // by 500 picture gets 0.5, is drawn 250 by 250 from y -66, and shows only its middle
            // band.
            const float s = std::max(250.0f / w, 174.0f / h);
            g.drawImageTransformed(picture, juce::AffineTransform::scale(s).translated(16.0f + (250.0f - w * s) / 2.0f,
                                                                                        -28.0f + (174.0f - h * s) / 2.0f));
        }
        else
        {
            g.setColour(col::amber);
            g.fillRect(16, 12, 250, 94);
        }
    }
    g.setColour(juce::Colours::black.withAlpha((juce::uint8) 0x0f));
    g.drawRoundedRectangle(16.0f, 12.0f, 250.0f, 94.0f, 10.0f, 1.0f);

    g.setColour(col::corteccia);
    g.setFont(font(30.0f, false));
    g.drawText("QZ-Sorvel", 288, 22, 330, 36, juce::Justification::centredLeft, true);
    g.setColour(col::corteccia.withAlpha((juce::uint8) 0xbf));
    g.setFont(font(11.0f, false));
    // The middle dot is two UTF-8 bytes, and a juce::String built from a plain literal expects
    // ASCII, hence fromUTF8.
    g.drawText(juce::String::fromUTF8("campionatore A/B \xc2\xb7 sequenze, arpeggio e celle \xc2\xb7 effetti"), 290, 60, 360, 16,
               juce::Justification::centredLeft, true);
    const juce::Colour bars[7] { col::rosso, col::arancio, col::ocra, col::muschio, col::turchese, col::blu, col::prugna };
    for (int i = 0; i < 7; ++i)
    {
        g.setColour(bars[i]);
        g.fillRoundedRectangle(290.0f + 22.0f * (float) i, 82.0f, 18.0f, 4.0f, 2.0f);
    }
    g.setColour(col::border.withAlpha((juce::uint8) 0x99));
    g.fillRect(16, 145, 1408, 1);
}

void QZSorvelEditor::Back::paintCards(juce::Graphics& g)
{
    for (const auto& s : editor.sections)
    {
        if (s.page != editor.shownPage)
            continue;
        const auto r = s.rect.toFloat();
        const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        g.setColour(juce::Colours::black.withAlpha((juce::uint8) 0x09));
        // Drawn 1.5 pixels lower than the card, so it shows as a faint shadow along the bottom
        // edge.
        g.fillRoundedRectangle(x, y + 1.5f, w, h, 10.0f);
        g.setColour(col::card.withAlpha((juce::uint8) 0xd6));
        g.fillRoundedRectangle(r, 12.0f);
        g.setColour(col::border.withAlpha((juce::uint8) 0xcc));
        // The stroke is one pixel smaller than the card; the floor at 0 keeps a card under a pixel
        // wide or high from giving a negative size.
        g.drawRoundedRectangle(x + 0.5f, y + 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f), 12.0f, 1.0f);
        g.setColour(s.colour);
        g.fillRoundedRectangle(x + 14.0f, y + 11.0f, 3.0f, 14.0f, 1.5f);
        g.setFont(font(11.5f, true));
        g.drawText(s.title, juce::Rectangle<float>(x + 24.0f, y + 10.0f, 360.0f, 16.0f), juce::Justification::centredLeft, true);
        g.setColour(col::dim);
        g.setFont(font(10.0f, false));
        g.drawText(s.subtitle, juce::Rectangle<float>(x + 16.0f, y + 10.0f, w - 32.0f, 16.0f), juce::Justification::centredRight,
                   true);
    }
    // Labels come after all the cards because they are painted on top of them.
    for (const auto& l : editor.labels)
    {
        if (l.page != editor.shownPage)
            continue;
        g.setColour(col::dim);
        g.setFont(l.note ? font(10.0f, false) : font(9.5f, true));
        g.drawText(l.text, l.rect, juce::Justification::centredLeft, true);
    }
}

void QZSorvelEditor::Back::paintStatus(juce::Graphics& g)
{
    auto& proc = editor.instrument;
    auto& holder = *proc.libraryHolder;
    card(g, { 1002.0f, 30.0f, 244.0f, 44.0f });
    // Read once, so the bar and the height of the text below agree even if loading finishes during
    // this paint. While loading, the text ends at y 60, above the bar at 62; afterwards it may run
    // down to 70.
    const bool ready = holder.ready.load();
    if (!ready)
    {
        g.setColour(col::track);
        g.fillRoundedRectangle(1012.0f, 62.0f, 224.0f, 4.0f, 2.0f);
        g.setColour(col::amber);
        g.fillRoundedRectangle(1012.0f, 62.0f, std::max(0.0f, holder.progress.load() * 224.0f), 4.0f, 2.0f);
    }
    juce::String status;
    {
        // The lock covers only the copy of the string, so whoever writes the status does not wait
        // for the drawing.
        const juce::ScopedLock lock(holder.lock);
        status = holder.status;
    }
    g.setColour(holder.failed.load() ? col::amberLt : col::dim);
    g.setFont(font(10.0f, false));
    g.drawFittedText(status, juce::Rectangle<int>(1012, 34, 224, ready ? 36 : 26), juce::Justification::centredLeft, 2);

    card(g, { 1256.0f, 30.0f, 80.0f, 44.0f });
    g.setColour(col::text);
    g.setFont(font(17.0f, false));
    g.drawText(tempoText(proc.hostBpm.load()), 1256, 30, 80, 30, juce::Justification::centred, true);
    const bool playing = proc.hostPlaying.load();
    g.setColour(playing ? col::amber : col::dim);
    g.setFont(font(8.5f, true));
    g.drawText(transportText(playing), 1256, 56, 80, 18, juce::Justification::centred, true);

    card(g, { 1346.0f, 30.0f, 78.0f, 44.0f });
    for (int ch = 0; ch < 2; ++ch)
    {
        const float y = ch == 0 ? 40.0f : 48.0f;
        const float peak = editor.heldPeak[ch];
        // Silence skips the logarithm, which would give minus infinity, and a NaN peak fails the
        // comparison too. An infinite peak passes it, but isfinite below turns that into -60, an
        // empty bar.
        float dB = peak > 0.0f ? 20.0f * std::log10(peak) : -60.0f;
        dB = juce::jlimit(-60.0f, 0.0f, std::isfinite(dB) ? dB : -60.0f);
        g.setColour(col::track);
        g.fillRoundedRectangle(1354.0f, y, 62.0f, 4.0f, 2.0f);
        g.setColour(dB > -1.0f ? col::amberLt : col::amber);
        // Maps -60 to 0 dB onto 62 pixels: a peak of 0.5 is about -6 dB and fills about 55.8.
        g.fillRoundedRectangle(1354.0f, y, std::max(0.0f, (dB + 60.0f) * 62.0f / 60.0f), 4.0f, 2.0f);
    }
    g.setColour(col::dim);
    g.setFont(font(8.5f, false));
    g.drawText(voicesText(proc.activeVoices.load()), 1346, 56, 78, 14, juce::Justification::centred, true);
}

// Makes the blurred backdrop that paintStill stretches over the canvas. Without a valid picture it
// leaves the backdrop untouched.
void QZSorvelEditor::makeBackdrop()
{
    if (!picture.isValid())
        return;
    const int w = picture.getWidth(), h = picture.getHeight();
    const int c = (int) ((double) w * 900.0 / 1440.0);
    // Takes a 16:10 band with a third of the spare height above it: a 1440 by 1200 picture gives
    // 900 rows from y 100. If the picture is flatter than 16:10 the start is negative, the whole
    // picture is used, and the next step squeezes it to shape.
    auto band = picture.getClippedImage({ 0, (h - c) / 3, w, c });
    // At 24 by 15 only broad patches of colour survive; enlarging them gives soft shapes in the
    // same 16:10 ratio.
    auto small = band.rescaled(24, 15, juce::Graphics::highResamplingQuality);
    auto large = small.rescaled(440, 275, juce::Graphics::highResamplingQuality).convertedToFormat(juce::Image::RGB);
    juce::ImageConvolutionKernel kernel(9);
    double sum = 0.0;
    // 24.5 is 2 * 3.5 * 3.5, a Gaussian with a deviation of 3.5 pixels. Dividing by the sum makes
    // the weights add up to 1, so the blur keeps the brightness.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            sum += std::exp(-(dx * dx + dy * dy) / 24.5);
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            kernel.setKernelValue(dx + 4, dy + 4, (float) (std::exp(-(dx * dx + dy * dy) / 24.5) / sum));
    for (int pass = 0; pass < 2; ++pass)
        kernel.applyToImage(large, large, large.getBounds());
    // Trims 40 pixels at each side and 25 at top and bottom, well beyond the 8 that two passes of
    // a 9-wide kernel can reach in from the border. The copy lets the larger image go, since a
    // clipped image shares its pixels.
    backdrop = large.getClippedImage({ 40, 25, 360, 225 }).createCopy();
}
