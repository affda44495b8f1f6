/*
 * Draws one sample's waveform with its markers and play positions, and turns mouse drags into
 * parameter changes or a moved view. bindSlot sets the parameter pointers that painting, dragging
 * and follow read, so it comes before them. Positions are fractions of the sample's length; xOf
 * and fractionAt convert them to and from pixels through the shared view and area. On each tick
 * follow compares a snapshot of the picture's inputs with the last one and repaints all or only
 * the moved marks. The peaks are cached per pixel column and rebuilt in paint when the sample,
 * view or width differs.
 */
#include "sorvel_editor/WaveView.h"

#include "loading/NoteName.h"
#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace qzui
{
WaveView::WaveView(QZSorvelProcessor& processor) : colour(col::rosso), proc(processor) {}

// Any slot above 0 counts as the second one. The slice count has no prefix: both slots read the
// same parameter.
void WaveView::bindSlot(int newSlot)
{
    slot = newSlot > 0 ? 1 : 0;
    const juce::String prefix = slot == 0 ? "a" : "b";
    auto& tree = proc.apvts;
    pStart = tree.getParameter(prefix + "Start");
    pEnd = tree.getParameter(prefix + "End");
    pFin = tree.getParameter(prefix + "Fin");
    pFout = tree.getParameter(prefix + "Fout");
    pLoop = tree.getParameter(prefix + "Loop");
    pMode = tree.getParameter(prefix + "Mode");
    pSlices = tree.getParameter("slN");
}

// Drops the cached peaks but does not repaint; the mouse handlers do that themselves after calling
// it.
void WaveView::setView(float start, float end)
{
    viewStart = start;
    viewEnd = end;
    invalidatePeaks();
}

// With the view at 0.25 to 0.75 and an area 400 wide from x 10, fraction 0.5 gives 10 + 0.5 * 400
// = 210. The result is not clamped, so a point outside the view lands outside the area. An empty
// view maps everything to the left edge.
float WaveView::xOf(float f) const
{
    const float span = viewEnd - viewStart;
    return area.getX() + (span != 0.0f ? (f - viewStart) / span : 0.0f) * area.getWidth();
}

// The inverse of xOf, also unclamped: a pointer beside the plot can give a fraction below 0 or
// above 1, which callers must limit. The width is at least 1 to avoid dividing by zero.
float WaveView::fractionAt(float x) const
{
    const float w = std::max(1.0f, area.getWidth());
    return viewStart + (x - area.getX()) / w * (viewEnd - viewStart);
}

// Half a second at 48000 Hz in a sample of 96000 frames is 24000 / 96000 = 0.25. No sample or no
// frames gives 0.
float WaveView::fadeFraction(float seconds) const
{
    if (sample == nullptr || sample->frames <= 0)
        return 0.0f;
    return (float) (seconds * sample->sampleRate / (double) sample->frames);
}

bool WaveView::Still::operator==(const Still& o) const
{
    return sample == o.sample && std::equal(std::begin(view), std::end(view), std::begin(o.view))
        && std::equal(std::begin(values), std::end(values), std::begin(o.values)) && colour == o.colour
        && width == o.width && height == o.height;
}

// Whatever else paint comes to depend on must be added here and to the comparison, or follow will
// not notice its change.
WaveView::Still WaveView::still() const
{
    Still now;
    now.sample = sample.get();
    now.view[0] = viewStart;
    now.view[1] = viewEnd;
    const juce::RangedAudioParameter* shown[6] { pStart, pEnd, pFin, pFout, pLoop, pMode };
    for (size_t i = 0; i < 6; ++i)
        now.values[i] = qzse::plainValue(shown[i]);
    now.values[6] = qzse::plainValue(pSlices);
    now.colour = colour.getARGB();
    now.width = getWidth();
    now.height = getHeight();
    return now;
}

// The voice fields are separate relaxed atomics, so one mark may mix values from slightly
// different moments. The voice's sample pointer is only compared with the shown one, never
// dereferenced.
void WaveView::collectMarks(Marks& into) const
{
    into.clear();
    if (sample == nullptr)
        return;
    const float ax = area.getX(), aw = area.getWidth();
    for (const auto& v : proc.engine.voiceViews)
    {
        if (v.stage.load(std::memory_order_relaxed) == 0)
            continue;
        const auto* playing = (slot == 0 ? v.sampleA : v.sampleB).load(std::memory_order_relaxed);
        if (playing != sample.get())
            continue;
        const float p = (slot == 0 ? v.posA : v.posB).load(std::memory_order_relaxed);
        // Written as a negated test so that NaN is skipped along with negative positions.
        if (!(p >= 0.0f))
            continue;
        const float x = xOf(p);
        if (x < ax || x > ax + aw)
            continue;
        const float level = v.level.load(std::memory_order_relaxed);
        // Level 0.5 gives opacity 0.35 + 0.3 = 0.65, and levels from 1 up stop at 0.95. A negative
        // or NaN level keeps the faint 0.35.
        into.push_back({ x, level >= 0.0f ? 0.35f + 0.6f * std::min(1.0f, level) : 0.35f });
    }
}

// For x = 100 the rectangle runs from floor(99.25) - 1 = 98 to ceil(100.75) + 1 = 102.
juce::Rectangle<int> WaveView::markBounds(const Mark& m) const
{
    // The mark is 1.5 wide around x; a pixel more each side covers its antialiased edges.
    const int left = (int) std::floor(m.x - 0.75f) - 1, right = (int) std::ceil(m.x + 0.75f) + 1;
    const int top = (int) std::floor(area.getY()), bottom = (int) std::ceil(area.getBottom());
    return { left, top, right - left, bottom - top };
}

juce::Rectangle<float> WaveView::plotArea() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    return { 10.0f, 24.0f, std::max(0.0f, w - 20.0f), std::max(0.0f, h - 32.0f) };
}

void WaveView::follow()
{
    // Set before the marks are collected, because xOf measures against area and a resize may have
    // come since the last paint.
    area = plotArea();
    const auto now = still();
    if (!followedOnce || !(now == followedStill))
    {
        followedStill = now;
        followedOnce = true;
        collectMarks(followedMarks);
        repaint();
        return;
    }
    collectMarks(nowMarks);
    if (nowMarks == followedMarks)
        return;
    // Every pixel the old marks drew and the new ones will draw is repainted; paint draws the
    // marks taken here, so what is on screen is always one set of marks.
    // One rectangle around them all: a clip of many small pieces costs more than their span.
    juce::Rectangle<int> moved;
    for (const auto* marks : { &followedMarks, &nowMarks })
        for (const auto& m : *marks)
            moved = moved.isEmpty() ? markBounds(m) : moved.getUnion(markBounds(m));
    if (!moved.isEmpty())
        repaint(moved);
    // The new marks become the ones paint draws, and the old vector keeps its storage for the next
    // tick.
    std::swap(followedMarks, nowMarks);
}

// Needs a sample, which paint has checked. Records the sample and view it was built for, so paint
// can tell when the peaks are stale.
void WaveView::rebuildPeaks(int c)
{
    peaksSample = sample.get();
    peaksView[0] = viewStart;
    peaksView[1] = viewEnd;
    peaks.assign((size_t) std::max(1, c), { 0.0f, 0.0f });
    const auto& s = *sample;
    const int frames = s.frames;
    const int channels = std::max(1, s.channels);
    const int first = (int) (viewStart * (float) frames);
    // Frames per column, kept fractional so that rounding does not add up: 48000 frames over 400
    // columns give 120. Column 0 then reads frames 0 to 120 and column 1 starts at 120, sharing
    // one frame so that neighbours join.
    const double q = (double) ((int) (viewEnd * (float) frames) - first) / (double) std::max(1, c);
    for (int i = 0; i < c; ++i)
    {
        const int a = first + (int) (i * q);
        const int b = std::min(frames, first + (int) ((i + 1) * q) + 1);
        // Limits the work when zoomed out: a column of 12801 frames steps by 200 and reads 65 of
        // them, so a very short peak between two steps may not show.
        const int step = std::max(1, (b - a) / 64);
        // Starting both at 0 makes each column reach the centre line.
        float lo = 0.0f, hi = 0.0f;
        for (int f = a; f < b; f += step)
        {
            float v = 0.0f;
            // Frames outside the stored data count as silence.
            if (f >= 0 && (size_t) ((f + 1) * channels) <= s.data.size())
            {
                const int16_t* frame = s.data.data() + (size_t) f * (size_t) channels;
                // Stereo is averaged; with other channel counts only the first channel is drawn.
                v = (channels == 2 ? 0.5f * ((float) frame[0] + (float) frame[1]) : (float) frame[0]) * s.scale;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        peaks[(size_t) i] = { lo, hi };
    }
}

void WaveView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour(col::screen);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 8.0f);
    g.setColour(col::border);
    g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 8.0f, 1.0f);
    area = plotArea();
    if (sample == nullptr)
    {
        g.setFont(font(11.0f, false));
        g.setColour(col::dim);
        g.drawText(juce::String::fromUTF8("Suona una nota o scegli un campione nell'elenco"), area, juce::Justification::centred);
        return;
    }
    const auto& s = *sample;
    const float start = qzse::plainValue(pStart), end = qzse::plainValue(pEnd);
    const int iw = getWidth() - 20;
    g.setFont(font(11.0f, true));
    g.setColour(col::text);
    g.drawText(qzsg::noteName(s.note) + "  " + juce::String::fromUTF8(s.name.c_str()), 10, 4, iw, 14,
               juce::Justification::centredLeft, true);
    const double seconds = s.sampleRate > 0.0 ? (double) s.frames / s.sampleRate : 0.0;
    juce::String info = juce::String(seconds, 2) + " s  -  " + juce::String(juce::roundToInt(s.sampleRate)) + " Hz";
    if (s.hasOwnLoop())
        info << "  -  loop proprio";
    g.setFont(font(9.5f, false));
    g.setColour(col::dim);
    g.drawText(info, 10, 4, iw, 14, juce::Justification::centredRight, true);

    const float ax = area.getX(), ay = area.getY(), aw = area.getWidth(), ah = area.getHeight();
    // Clamped to the plot so the shading of the unused ends stays inside it when IN or OUT is
    // scrolled out of view.
    const float xi = juce::jlimit(ax, ax + aw, xOf(start)), xo = juce::jlimit(ax, ax + aw, xOf(end));
    g.setColour(col::track.withAlpha((juce::uint8) 0x73));
    g.fillRect(ax, ay, xi - ax, ah);
    g.fillRect(xo, ay, ax + aw - xo, ah);

    const int loopMode = (int) qzse::plainValue(pLoop);
    if (loopMode == 2 || loopMode == 3)
    {
        // Mode 3 shades from 45% of the way between IN and OUT: with 0.2 and 0.8 it starts at 0.2
        // + 0.27 = 0.47.
        const float rs = loopMode == 3 ? start + 0.45f * (end - start) : start;
        g.setColour(colour.withAlpha((juce::uint8) 0x14));
        g.fillRect(xOf(rs), ay, xOf(end) - xOf(rs), ah);
        g.setFont(font(9.0f, true));
        g.setColour(colour.withAlpha((juce::uint8) 0x80));
        g.drawText(loopMode == 3 ? "AUTO LOOP" : "LOOP", juce::Rectangle<float>(xOf(rs) + 4.0f, ay + ah - 14.0f, 80.0f, 12.0f),
                   juce::Justification::centredLeft);
    }
    if ((int) qzse::plainValue(pMode) == 3)
    {
        const int n = (int) qzse::plainValue(pSlices);
        g.setColour(colour.withAlpha((juce::uint8) 0x59));
        // Draws only the inner borders: 4 slices between 0 and 1 give lines at 0.25, 0.5 and 0.75,
        // and a count of 1 gives none.
        for (int k = 1; k < n; ++k)
            g.fillRect((float) (int) xOf(start + (float) k * (end - start) / (float) n), ay, 1.0f, ah);
    }

    const int c = (int) aw;
    if (peaksSample != sample.get() || (int) peaks.size() != c || peaksView[0] != viewStart || peaksView[1] != viewEnd)
        rebuildPeaks(c);
    // Scales the sample's own peak to 48% of the height: a peak of 0.5 in a plot 200 high gives a
    // gain of 192, so it reaches 96 pixels from the centre. A nearly silent sample is drawn
    // unscaled instead of dividing by almost zero.
    const float gain = s.peak > 1.0e-5f ? 0.48f * ah / s.peak : 0.48f * ah;
    const float my = ay + ah / 2.0f;
    // One column per pixel, filled as one list of rectangles (a path of c rectangles would be
    // scan-converted as one shape, at many times the cost, for the same pixels).
    // Only the columns inside the clip are drawn: a tick that moved only the play positions
    // repaints a few columns. Columns never overlap, so a part draws the same pixels as the whole.
    const auto clip = g.getClipBounds();
    const int firstColumn = std::max(0, (int) std::floor((float) clip.getX() - ax) - 1);
    const int endColumn = std::min({ c, (int) peaks.size(), (int) std::ceil((float) clip.getRight() - ax) + 1 });
    juce::RectangleList<float> wave;
    wave.ensureStorageAllocated(std::max(0, endColumn - firstColumn));
    for (int i = firstColumn; i < endColumn; ++i)
    {
        const auto [lo, hi] = peaks[(size_t) i];
        // Screen y grows downwards, so the top comes from the highest value. The minimum height
        // keeps silence visible as a line.
        wave.addWithoutMerging({ ax + (float) i, my - hi * gain, 1.0f, std::max(1.0f, (hi - lo) * gain) });
    }
    g.setColour(col::corteccia.withAlpha((juce::uint8) 0xD1));
    g.fillRectList(wave);
    if (aw > 0.0f)
    {
        g.setColour(col::grid);
        g.fillRect(ax, (float) (int) my, aw, 1.0f);
    }
    paintMarkers(g, start, end);
    paintVoices(g);
}

void WaveView::paintMarkers(juce::Graphics& g, float start, float end)
{
    const float ay = area.getY(), ah = area.getHeight();
    const float fadeIn = qzse::plainValue(pFin), fadeOut = qzse::plainValue(pFout);
    const float fi = fadeFraction(fadeIn), fo = fadeFraction(fadeOut);
    g.setColour(colour);
    // Fades of half a millisecond or less get no line, but their round handles below are still
    // drawn so they can be grabbed.
    if (fadeIn > 0.0005f)
        g.drawLine(xOf(start), ay + ah, xOf(start + fi), ay, 1.5f);
    if (fadeOut > 0.0005f)
        g.drawLine(xOf(end - fo), ay, xOf(end), ay + ah, 1.5f);

    const auto marker = [&](float x, const char* text, juce::Rectangle<float> box) {
        g.setColour(colour);
        g.fillRect(x - 1.0f, ay, 2.0f, ah);
        g.fillRoundedRectangle(box, 3.0f);
        g.setColour(col::onAccent);
        g.setFont(font(8.5f, true));
        g.drawText(text, box, juce::Justification::centred);
    };
    const float xi = xOf(start), xo = xOf(end);
    marker(xi, "IN", { xi, ay, 30.0f, 14.0f });
    marker(xo, "OUT", { xo - 30.0f, ay + ah - 14.0f, 30.0f, 14.0f });

    g.setColour(colour.withAlpha((juce::uint8) 0xE6));
    g.fillEllipse(xOf(start + fi) - 4.0f, ay - 4.0f, 8.0f, 8.0f);
    g.fillEllipse(xOf(end - fo) - 4.0f, ay - 4.0f, 8.0f, 8.0f);
}

void WaveView::paintVoices(juce::Graphics& g)
{
    const float ay = area.getY(), ah = area.getHeight();
    // Drawn from the last tick's marks, unless the view changed since (a drag, a zoom, another
    // sample): then from the voices now, and the next tick repaints the whole view anyway.
    if (!followedOnce || !(still() == followedStill))
        collectMarks(followedMarks);
    for (const auto& m : followedMarks)
    {
        g.setColour(col::arancio.withMultipliedAlpha(m.opacity));
        g.fillRect(m.x - 0.75f, ay, 1.5f, ah);
    }
}

void WaveView::mouseDown(const juce::MouseEvent& e)
{
    dragMode = 0;
    if (sample == nullptr)
        return;
    const float px = e.position.x, py = e.position.y;
    const float start = qzse::plainValue(pStart), end = qzse::plainValue(pEnd);
    const float fi = fadeFraction(qzse::plainValue(pFin)), fo = fadeFraction(qzse::plainValue(pFout));
    // A fade of zero puts its handle on the IN or OUT line. In the top 14 pixels the distances tie
    // and the fade wins, being tested first; lower down the added 6 lets the point win.
    const float pen = py < area.getY() + 14.0f ? 0.0f : 6.0f;
    const float distances[4] { std::abs(px - xOf(start + fi)) + pen, std::abs(px - xOf(end - fo)) + pen,
                               std::abs(px - xOf(start)), std::abs(px - xOf(end)) };
    static constexpr int modes[4] { 3, 4, 1, 2 };
    juce::RangedAudioParameter* params[4] { pFin, pFout, pStart, pEnd };
    int best = -1;
    for (int i = 0; i < 4; ++i)
        if (distances[i] < 10.0f && (best < 0 || distances[i] < distances[best]))
            best = i;
    if (best >= 0)
    {
        dragMode = modes[best];
        dragParam = params[best];
        qzse::beginGesture(dragParam);
        return;
    }
    // Nothing within 10 pixels: the drag pans the view, measured from where it was at the press.
    dragMode = 5;
    dragX = px;
    dragViewStart = viewStart;
}

void WaveView::mouseDrag(const juce::MouseEvent& e)
{
    if (sample == nullptr)
        return;
    const float f = fractionAt(e.position.x);
    const float start = qzse::plainValue(pStart), end = qzse::plainValue(pEnd);
    const double seconds = sample->sampleRate > 0.0 ? (double) sample->frames / sample->sampleRate : 0.0;
    switch (dragMode)
    {
        // IN stays at least 0.01 before OUT: with OUT at 0.5, dragging to 0.7 sets 0.49. The OUT
        // case mirrors this.
        case 1: qzse::setPlain(dragParam, f < 0.0f ? 0.0f : std::min(f, end - 0.01f)); break;
        case 2: qzse::setPlain(dragParam, std::min(1.0f, std::max(f, start + 0.01f))); break;
        // Fades are stored in seconds: dragging to 0.3 with IN at 0.2 in a 4 second sample sets
        // 0.4. Dragging past the point gives 0.
        case 3: qzse::setPlain(dragParam, (float) std::max(0.0, (f - start) * seconds)); break;
        case 4: qzse::setPlain(dragParam, (float) std::max(0.0, (end - f) * seconds)); break;
        case 5:
        {
            const float wd = viewEnd - viewStart;
            // Dragging right shows earlier audio: 100 pixels of 400 with a view 0.5 wide moves its
            // start back by 0.125. The next line keeps the view within the sample without changing
            // its width.
            float s = dragViewStart - (e.position.x - dragX) / std::max(1.0f, area.getWidth()) * wd;
            s = s < 0.0f ? 0.0f : std::min(s, 1.0f - wd);
            setView(s, s + wd);
            break;
        }
        default: break;
    }
    repaint();
}

void WaveView::mouseUp(const juce::MouseEvent&)
{
    qzse::endGesture(dragParam);
    // Cleared so that the release after a later pan does not end this parameter's gesture again.
    dragParam = nullptr;
    dragMode = 0;
}

void WaveView::mouseDoubleClick(const juce::MouseEvent&)
{
    setView(0.0f, 1.0f);
    repaint();
}

void WaveView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    float anchor = fractionAt(e.position.x);
    // Left of the sample's start there is no point to zoom on, so the view's middle is used.
    if (anchor < 0.0f)
        anchor = 0.5f * (viewStart + viewEnd);
    float width = (viewEnd - viewStart) * (wheel.deltaY > 0.0f ? 0.8f : 1.25f);
    width = juce::jlimit(0.002f, 1.0f, width);
    // The new view is centred on the pointer, then pushed back inside the sample: zooming in from
    // 0 to 1 at 0.3 gives a width of 0.8 and a start of -0.1, which becomes 0.
    float s = anchor - width / 2.0f;
    s = s < 0.0f ? 0.0f : std::min(s, 1.0f - width);
    setView(s, s + width);
    repaint();
}
} // namespace qzui
