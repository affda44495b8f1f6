/*
 * Draws the filter's response over a falling spectrum on a logarithmic axis from 20 Hz to 20 kHz,
 * with one node for the high-pass and one for the main filter. updateSpectrum turns ring samples
 * into a smoothed level per bin. follow converts the levels to line heights and compares them with
 * those of the last change, to repaint just the stretch that moved, and paint computes the heights
 * again from the same levels. paint also stores the plot and the node positions, so hit tests and
 * drags refer to what was last painted.
 */
#include "sorvel_editor/FilterGraph.h"

#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

#include <cmath>

namespace qzui
{
namespace
{
// A Hann window of 4096 values scaled to add up to 4096 has a coherent gain of 1, so a sine of
// amplitude a gives a bin magnitude of a x 4096 / 2: two over the length reads it as a.
constexpr float magnitudeScale = 2.0f / (float) FilterGraph::fftSize;
} // namespace

// fftData has twice the transform's length because the JUCE transform works in place and needs
// that room. The levels begin at the floor, so the line rises from empty.
FilterGraph::FilterGraph(QZSorvelProcessor& p)
    : accent(col::blu), processor(p), fftData((size_t) fftSize * 2, 0.0f), spectrum((size_t) bins, floorDb),
      inputDb((size_t) bins, floorDb)
{
    double sum = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        window[(size_t) i] = 0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1));
        sum += window[(size_t) i];
    }
    // The window adds up to about half its length, 2047.5, so the factor is close to 2 and the
    // scaled values add up to 4096.
    const float norm = (float) ((double) fftSize / sum);
    for (auto& v : window)
        v *= norm;
}

void FilterGraph::updateSpectrum(const float* ring, int ringSize, juce::uint32 writePos)
{
    // Nothing written since the last update: the same samples give the same levels, and only
    // the fall towards them goes on.
    if (!haveInput || writePos != inputWritePos)
    {
        haveInput = true;
        inputWritePos = writePos;
        // With a ring of 8192 values, going forward 4096 lands on the same place as going back
        // 4096, without a negative index: a write position of 10000 gives 14096 % 8192 = 5904,
        // where the newest 4096 samples begin.
        const int start = (int) ((writePos + (juce::uint32) fftSize) % (juce::uint32) ringSize);
        bool silent = true;
        for (int i = 0; i < fftSize; ++i)
        {
            const float v = ring[(start + i) % ringSize];
            fftData[(size_t) i] = std::isfinite(v) ? v * window[(size_t) i] : 0.0f; // a NaN block reads as silence
            silent = silent && fftData[(size_t) i] == 0.0f;
        }
        if (silent) // every bin of silence is at the floor: no transform needed
            std::fill(inputDb.begin(), inputDb.end(), floorDb);
        else
        {
            // The last transform left its output in this array, so the half that the samples do
            // not fill is set back to zero.
            std::fill(fftData.begin() + fftSize, fftData.end(), 0.0f);
            fft.performFrequencyOnlyForwardTransform(fftData.data(), true); // only the bins up to half the rate are read
            for (int i = 0; i < bins; ++i)
            {
                // A sine of amplitude 0.5 centred on a bin has a magnitude of 1024 there, which
                // scales back to 0.5 and reads about -6 dB.
                const float m = fftData[(size_t) i] * magnitudeScale;
                float d = floorDb;
                if (m > 0.0f && std::isfinite(m))
                    d = std::max(floorDb, 20.0f * std::log10(m));
                inputDb[(size_t) i] = d;
            }
        }
    }
    // Runs on every call, even without new input. A level rises at once but falls by a quarter of
    // the remaining distance: from -20 towards -60 it goes to -30 and then to -37.5.
    for (int i = 0; i < bins; ++i)
    {
        const float d = inputDb[(size_t) i];
        auto& s = spectrum[(size_t) i];
        // A level that is not finite would stay so through the smoothing, so it starts again from
        // the floor.
        if (!std::isfinite(s))
            s = floorDb;
        if (s < d)
            s = d;
        else
            s += 0.25f * (d - s);
    }
}

bool FilterGraph::Shown::operator==(const Shown& o) const
{
    return still == o.still && rate == o.rate && spectrumY == o.spectrumY;
}

// Shared by paint and collectShown, so that the heights follow compares are those that paint would
// draw.
juce::Rectangle<float> FilterGraph::plotArea() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    return { 14.0f, 24.0f, std::max(w - 28.0f, 0.0f), std::max(h - 48.0f, 0.0f) };
}

void FilterGraph::collectShown(Shown& into) const
{
    const juce::RangedAudioParameter* shown[7] { pCutoff, pReso, pHpCut, pHpReso, pType, pSlope, pOn };
    into.still.read(shown, active, *this, accent);
    // The rate decides which bins fall under each point and so belongs to the comparison.
    into.rate = processor.sampleRate;
    spectrumHeights(into.spectrumY, plotArea());
}

void FilterGraph::follow()
{
    collectShown(now);
    if (followedOnce && now == followed)
        return;
    // The sizes must match before the heights are compared point by point; another width gives
    // another number of points.
    const bool onlySpectrum = followedOnce && now.spectrumY.size() == followed.spectrumY.size()
                           && now.still == followed.still && now.rate == followed.rate;
    if (onlySpectrum)
    {
        // Levels at the floor stay put while notes sound: only the stretch of the line between
        // the first and last point that moved (and the segments on either side) is repainted.
        size_t first = 0, last = now.spectrumY.size() - 1;
        // Neither loop needs a bound: the snapshots differ while their settings, rate and sizes
        // are equal, so at least one height differs and stops both.
        while (now.spectrumY[first] == followed.spectrumY[first])
            ++first;
        while (now.spectrumY[last] == followed.spectrumY[last])
            --last;
        // A segment on either side, and room for the line's mitred corners (up to three times
        // its width); the whole height, for the corners reach below the plot.
        const float x0 = 14.0f + 2.0f * (float) first - 2.0f - 4.0f, x1 = 14.0f + 2.0f * (float) last + 2.0f + 4.0f;
        repaint(juce::Rectangle<float>(x0, 0.0f, x1 - x0, (float) getHeight()).getSmallestIntegerContainer());
    }
    else
        repaint();
    // Swapping keeps the storage of both height lists for the next tick.
    std::swap(followed, now);
    followedOnce = true;
}

float FilterGraph::xOfFrequency(float f) const
{
    // The axis spans three decades, hence the division by 3: 200 Hz lies at one third of the width
    // and 2000 Hz at two thirds. Frequencies outside the axis go to its ends.
    return 14.0f + plot.getWidth() * (f < 20.0f ? 0.0f : std::log10(std::min(f, 20000.0f) / 20.0f) / 3.0f);
}

// Returns the linear gain at f: the product of a high-pass stage, the main filter and, at the
// steeper slope, a second stage. A filter that is off gives 1, a flat line at 0 dB.
double FilterGraph::response(double f) const
{
    if (qzse::plainValue(pOn) <= 0.5f)
        return 1.0;
    double p = 1.0;
    const double hpCut = qzse::plainValue(pHpCut), hpReso = qzse::plainValue(pHpReso);
    // With its cutoff and resonance both near the lowest setting, the high-pass stage is left out
    // of the product.
    if (hpCut > 21.0 || hpReso > 0.02)
    {
        const double F = f / std::max(hpCut, 1.0);
        // Resonance lowers the damping from 2 to 0.05. At the cutoff, where F is 1, the gain is 1
        // / dh, so it runs from 0.5, about -6 dB, to 20, about +26 dB. Limiting the resonance
        // keeps the damping above zero, and with it the root.
        const double dh = 2.0 - 1.95 * juce::jlimit(0.0, 1.0, hpReso);
        p = F * F / std::sqrt((dh * F) * (dh * F) + (1.0 - F * F) * (1.0 - F * F));
    }
    const int type = (int) qzse::plainValue(pType);
    const double N = f / std::max((double) qzse::plainValue(pCutoff), 1.0);
    const double g = (2.0 - 1.95 * juce::jlimit(0.0, 1.0, (double) qzse::plainValue(pReso))) * N;
    // The numerator picks the shape over a shared denominator: 1 passes the lows, g a band and N
    // squared the highs. For the band the gain at the cutoff is g / g = 1 whatever the resonance.
    const double numerator = type == 0 ? 1.0 : (type == 1 ? g : N * N);
    double v = numerator / std::sqrt(g * g + (1.0 - N * N) * (1.0 - N * N)) * p;
    if (qzse::plainValue(pSlope) > 0.5f)
    {
        // The second stage has a fixed damping, so resonance sharpens only the first. At the
        // cutoff it multiplies the gain by 1 / 1.4735, about -3.4 dB. The band type takes the
        // low-pass form here.
        const double k = 1.4735 * N;
        v *= (type == 2 ? N * N : 1.0) / std::sqrt(k * k + (1.0 - N * N) * (1.0 - N * N));
    }
    return v;
}

void FilterGraph::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Set before the parts are painted, since they all read it; the nodes come last so that they
    // lie on top of the lines.
    plot = plotArea();
    g.setColour(col::screen);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 8.0f);
    g.setColour(col::border);
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f), 8.0f, 1.0f);
    paintGrid(g);
    paintSpectrum(g);
    paintResponse(g);
    paintNodes(g);

    const juce::Rectangle<float> hintArea(14.0f, 4.0f, w - 28.0f, std::min(12.0f, h - 8.0f));
    g.setColour(col::dim);
    g.setFont(font(9.0f, false));
    g.drawText(juce::String::fromUTF8("trascina i nodi: destra/sinistra = frequenza, su/giu = risonanza; rotella = pendenza"),
               hintArea, juce::Justification::centredLeft, true);
    g.drawText(juce::String(qzse::plainValue(pSlope) > 0.5f ? "24" : "12") + " dB/ott", hintArea,
               juce::Justification::centredRight, true);
}

void FilterGraph::paintGrid(juce::Graphics& g)
{
    const float H = plot.getHeight();
    for (int f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        // The same mapping as xOfFrequency, without its limits because all these frequencies are
        // on the axis.
        const float x = 14.0f + plot.getWidth() * std::log10((float) f / 20.0f) / 3.0f;
        if (H > 0.0f)
        {
            g.setColour(col::grid);
            g.fillRect((float) (int) x, 24.0f, 1.0f, H);
        }
        g.setColour(col::dim);
        g.setFont(font(8.5f, false));
        g.drawText(f < 1000 ? juce::String(f) : juce::String(f / 1000) + "k",
                   juce::Rectangle<float>(x - 15.0f, 24.0f + H + 1.0f, 30.0f, 10.0f), juce::Justification::centred, false);
    }
}

void FilterGraph::spectrumHeights(std::vector<float>& into, juce::Rectangle<float> area) const
{
    into.clear();
    const float W = area.getWidth(), H = area.getHeight();
    const double rate = processor.sampleRate > 0.0 ? processor.sampleRate : 48000.0;
    // Bin 0, the constant part of the signal, is never read. At 48000 Hz, 1000 Hz falls in bin 85,
    // as 1000 x 4096 / 48000 is 85.3.
    const auto binOf = [rate](double f) { return juce::jlimit(1, bins - 1, (int) (f * fftSize / rate)); };
    // One point every 2 pixels with both ends included, so a plot 400 wide gives 201. An empty
    // plot still gives one point, which keeps the list from being empty.
    for (float x = 14.0f; x <= 14.0f + W; x += 2.0f)
    {
        const double f0 = 20.0 * std::pow(1000.0, W > 0.0f ? (x - 14.0f) / W : 0.0f);
        const double f1 = 20.0 * std::pow(1000.0, W > 0.0f ? (x + 2.0f - 14.0f) / W : 0.0f);
        const int k0 = binOf(f0), k1 = binOf(f1);
        float level = floorDb;
        // Takes the loudest bin between this point and the next. High on the axis many bins share
        // one point, and a narrow peak would be lost if a single bin were read; low down,
        // neighbouring points may read the same bin.
        for (int k = k0; k <= std::max(k0, k1); ++k)
            level = std::max(level, spectrum[(size_t) k]);
        // 84 dB fill the height: 0 dB is at the top, -42 dB halfway and -84 dB at the bottom.
        into.push_back(24.0f + H - H * juce::jlimit(0.0f, 1.0f, (level + 84.0f) / 84.0f));
    }
}

juce::Range<int> FilterGraph::columnsInClip(const juce::Graphics& g, int count) const
{
    // Eight pixels beyond the clip keep the ends of a partial line (its caps, joins and the
    // fill's closing edge) out of the pixels being painted.
    const auto clip = g.getClipBounds();
    // A clip from x = 100 to 120 gives columns 39 to 57, each column k standing at x = 14 + 2k.
    const int first = std::max(0, (int) std::floor(((float) clip.getX() - 8.0f - 14.0f) / 2.0f));
    const int last = std::min(count - 1, (int) std::ceil(((float) clip.getRight() + 8.0f - 14.0f) / 2.0f));
    // When the clip misses the plot, the end is raised to the start, so the range is empty and not
    // reversed.
    return { first, std::max(first, last + 1) };
}

// Both lines are built only across the columns the clip reaches: a tick that moved part of the
// spectrum repaints that part, and the rest of the lines would be stroked for nothing.
void FilterGraph::paintSpectrum(juce::Graphics& g)
{
    const float W = plot.getWidth(), H = plot.getHeight();
    spectrumHeights(drawnHeights, plot);
    if (W <= 0.0f || drawnHeights.empty())
        return;
    const auto columns = columnsInClip(g, (int) drawnHeights.size());
    if (columns.isEmpty())
        return;
    juce::Path path;
    for (int k = columns.getStart(); k < columns.getEnd(); ++k)
    {
        const float x = 14.0f + 2.0f * (float) k, y = drawnHeights[(size_t) k];
        if (k == columns.getStart())
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
    }
    auto filled = path;
    const bool toTheEnd = columns.getEnd() == (int) drawnHeights.size();
    // The last point can lie up to 2 pixels short of the plot's right edge. When the clip reaches
    // the end, the fill goes on to the edge; otherwise it drops straight down from the last column
    // drawn.
    filled.lineTo(toTheEnd ? 14.0f + W : 14.0f + 2.0f * (float) (columns.getEnd() - 1), 24.0f + H);
    filled.lineTo(14.0f + 2.0f * (float) columns.getStart(), 24.0f + H);
    filled.closeSubPath();
    g.setColour(col::arancio.withAlpha((juce::uint8) 0x21));
    g.fillPath(filled);
    g.setColour(col::arancio.withAlpha((juce::uint8) 0x8c));
    g.strokePath(path, juce::PathStrokeType(1.0f));
}

void FilterGraph::paintResponse(juce::Graphics& g)
{
    const float W = plot.getWidth(), H = plot.getHeight();
    int count = 0;
    // Counts with the same loop as spectrumHeights, so that both lines have their points at the
    // same columns.
    for (float x = 14.0f; x <= 14.0f + W; x += 2.0f)
        ++count;
    const auto columns = columnsInClip(g, count);
    juce::Path path;
    for (int k = columns.getStart(); k < columns.getEnd(); ++k)
    {
        const float x = 14.0f + 2.0f * (float) k;
        const double f = 20.0 * std::pow(1000.0, W > 0.0f ? (double) (x - 14.0f) / W : 0.0);
        // The small term keeps the logarithm finite at a gain of zero: it gives -180 dB, which the
        // limit below puts at the bottom.
        const double dB = 20.0 * std::log10(response(f) + 1e-9);
        // The height covers 66 dB, from +18 at the top to -48 at the bottom, so 0 dB lies 18 / 66,
        // about 27 percent, of the way down.
        const float y = 24.0f + H * (float) juce::jlimit(0.0, 1.0, (18.0 - dB) / 66.0);
        if (k == columns.getStart())
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
    }
    g.setColour(qzse::plainValue(pOn) > 0.5f ? accent : col::dim);
    g.strokePath(path, juce::PathStrokeType(2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void FilterGraph::paintNodes(juce::Graphics& g)
{
    const int type = (int) qzse::plainValue(pType);
    const char* const mainLabel = type == 0 ? "PB" : (type == 1 ? "BP" : "PA");
    // The order is fixed: hit, the mouse handlers and active all take 0 for the high-pass and 1
    // for the main filter.
    const struct { juce::RangedAudioParameter *freq, *reso; const char* label; } nodes[2] {
        { pHpCut, pHpReso, "PA" }, { pCutoff, pReso, mainLabel }
    };
    for (int i = 0; i < 2; ++i)
    {
        const float x = xOfFrequency(qzse::plainValue(nodes[i].freq));
        // Resonance uses the upper 80 percent of the plot: 1 is at the top and 0 lies 0.8 of the
        // height down, so the node stays clear of the bottom edge. mouseDrag inverts this.
        const float y = 24.0f + 0.8f * plot.getHeight() * (1.0f - qzse::plainValue(nodes[i].reso));
        node[(size_t) i] = { x, y };
        g.setColour(col::face);
        g.fillEllipse(x - 9.0f, y - 9.0f, 18.0f, 18.0f);
        g.setColour(i == active ? col::arancio : accent);
        g.drawEllipse(x - 9.0f, y - 9.0f, 18.0f, 18.0f, 2.0f);
        g.setFont(font(8.0f, true));
        g.drawText(nodes[i].label, juce::Rectangle<float>(x - 12.0f, y - 9.0f, 24.0f, 18.0f), juce::Justification::centred);
    }
}

int FilterGraph::hit(juce::Point<float> p) const
{
    const float d0 = p.getDistanceFrom(node[0]), d1 = p.getDistanceFrom(node[1]);
    // The main filter's node wins only when it is strictly nearer; where the two coincide the
    // high-pass node is taken. Beyond 16 pixels neither is hit.
    if (d1 < std::min(d0, 16.0f))
        return 1;
    return d0 < 16.0f ? 0 : -1;
}

void FilterGraph::mouseMove(const juce::MouseEvent& e)
{
    const int h = hit(e.position);
    if (h != active)
    {
        active = h;
        repaint();
    }
}

void FilterGraph::mouseDown(const juce::MouseEvent& e)
{
    // A drag moves frequency and resonance together, so both parameters of the node get a gesture,
    // and mouseUp ends the same pair.
    active = hit(e.position);
    if (active == 1)
    {
        qzse::beginGesture(pCutoff);
        qzse::beginGesture(pReso);
    }
    else if (active == 0)
    {
        qzse::beginGesture(pHpCut);
        qzse::beginGesture(pHpReso);
    }
}

void FilterGraph::mouseDrag(const juce::MouseEvent& e)
{
    if (active < 0)
        return;
    const float W = plot.getWidth(), H = plot.getHeight();
    // The inverse of xOfFrequency: on a plot 600 wide, x = 214 is one third of the way and gives
    // 200 Hz. Without width the frequency goes to 20 Hz.
    const float freq = juce::jlimit(20.0f, 20000.0f, 20.0f * std::pow(1000.0f, W > 0.0f ? (e.position.x - 14.0f) / W : 0.0f));
    qzse::setPlain(active == 1 ? pCutoff : pHpCut, freq);
    // Without height there is no resonance scale, so the value is kept. Otherwise a pointer 0.4 of
    // the height below the plot's top gives 0.5.
    if (H > 0.0f)
        qzse::setPlain(active == 1 ? pReso : pHpReso, juce::jlimit(0.0f, 1.0f, 1.0f - (e.position.y - 24.0f) / (0.8f * H)));
    repaint();
}

void FilterGraph::mouseUp(const juce::MouseEvent&)
{
    if (active == 1)
    {
        qzse::endGesture(pCutoff);
        qzse::endGesture(pReso);
    }
    else if (active == 0)
    {
        qzse::endGesture(pHpCut);
        qzse::endGesture(pHpReso);
    }
}

void FilterGraph::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The direction alone sets the slope, up for 24 dB and otherwise 12, so turning further the
    // same way changes nothing more. setInGesture is used because no mouse press has opened a
    // gesture for this parameter.
    qzse::setInGesture(pSlope, wheel.deltaY > 0.0f ? 1.0f : 0.0f);
    repaint();
}
} // namespace qzui
