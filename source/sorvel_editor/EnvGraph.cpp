/*
 * Draws an attack, decay, sustain and release curve with four nodes to drag and dots for the
 * sounding voices, and writes drags back to the parameters. layout turns the parameters into the
 * plot and the node positions, which painting, voice dots, hit tests and drags all read, so paint
 * and follow run it first. follow then repaints either everything or only the areas where dots
 * moved. The node under the pointer is kept in active, which decides the parameters that a gesture
 * opens and a drag sets.
 */
#include "sorvel_editor/EnvGraph.h"

#include "sorvel_editor/ParamAccess.h"
#include "widgets/Palette.h"

#include <cmath>

namespace qzui
{
namespace
{
// The natural logarithm of 5001, which is 1 + 20 / 0.004: it scales segmentWidth so that a stage
// of 20 s takes exactly 0.29 of the plot's width.
constexpr float ln5001 = 8.517393171418904f;
// The sustain has no time, so its width is fixed. Three stages of 20 s and this share add up to 3
// x 0.29 + 0.12 = 0.99, which still fits the plot.
constexpr float sustainShare = 0.12f;
} // namespace

EnvGraph::EnvGraph(QZSorvelProcessor& p) : accent(col::blu), processor(p) {}

juce::String EnvGraph::txt(float seconds)
{
    // 0.25 reads as 250 ms and 1.5 as 1.50 s.
    if (seconds < 1.0f)
        return juce::String(juce::roundToInt(seconds * 1000.0f)) + " ms";
    return juce::String(seconds, 2) + " s";
}

float EnvGraph::segmentWidth(float t, float W)
{
    // On a plot 500 wide, 0.1 s gives 145 x ln(26) / ln(5001), about 55 pixels. The minimum of 3
    // keeps a very short stage from putting its node on top of the one before.
    return std::max(3.0f, 0.29f * W * std::log(1.0f + t / 0.004f) / ln5001);
}

float EnvGraph::timeForWidth(float dx, float W)
{
    // Avoids a division by zero; mouseDrag limits the result to the stage's shortest time.
    if (W <= 0.0f)
        return 0.0f;
    return 0.004f * (std::exp(std::max(0.0f, dx) / (0.29f * W) * ln5001) - 1.0f);
}

void EnvGraph::layout()
{
    // Margins of 18 at the sides and 30 above and below; a component smaller than that gets an
    // empty plot, not a negative one.
    const float W = std::max((float) getWidth() - 36.0f, 0.0f), H = std::max((float) getHeight() - 60.0f, 0.0f);
    plot = { 18.0f, 30.0f, W, H };
    const float bottom = 30.0f + H;
    const float s = qzse::plainValue(pS);
    origin = { 18.0f, bottom };
    node[0] = { 18.0f + segmentWidth(qzse::plainValue(pA), W), 30.0f };
    // The end of the decay sits at the sustain level: with H = 200 and s = 0.75 it is at y = 80.
    // Each node starts from the one before, so a longer attack moves the later nodes without
    // changing their times.
    node[1] = { node[0].x + segmentWidth(qzse::plainValue(pD), W), 30.0f + H * (1.0f - s) };
    node[2] = { node[1].x + sustainShare * W, node[1].y };
    node[3] = { node[2].x + segmentWidth(qzse::plainValue(pR), W), bottom };
}

void EnvGraph::paint(juce::Graphics& g)
{
    layout();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float W = plot.getWidth(), H = plot.getHeight(), bottom = plot.getBottom();
    g.setColour(col::screen);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 8.0f);
    g.setColour(col::border);
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f), 8.0f, 1.0f);
    if (W > 0.0f)
    {
        g.setColour(col::grid);
        for (float share : { 0.25f, 0.5f, 0.75f })
            g.fillRect(18.0f, (float) (int) (bottom - share * H), W, 1.0f);
    }

    const auto A = node[0], D = node[1], S = node[2], R = node[3];
    juce::Path shape;
    shape.startNewSubPath(origin);
    for (int i = 1; i <= 24; ++i)
        shape.lineTo(origin + (A - origin) * ((float) i / 24.0f));
    for (int i = 1; i <= 32; ++i)
    {
        const float k = (float) i / 32.0f;
        // Falls exponentially towards the sustain level. exp(-4.6) is about 0.01, so the last
        // point is still 1 percent of the drop away: from y = 30 down to 80 it ends at 79.5, and
        // the line to S takes up the rest.
        shape.lineTo(A.x + (D.x - A.x) * k, D.y + (A.y - D.y) * std::exp(-4.6f * k));
    }
    shape.lineTo(S);
    for (int i = 1; i <= 32; ++i)
    {
        const float k = (float) i / 32.0f;
        // The release has the same shape, falling from the sustain level to the bottom.
        shape.lineTo(S.x + (R.x - S.x) * k, bottom + (S.y - bottom) * std::exp(-4.6f * k));
    }
    // The fill works on a copy, so that its closing edges along the bottom are not stroked with
    // the curve.
    auto filled = shape;
    filled.lineTo(R.x, bottom);
    filled.lineTo(18.0f, bottom);
    filled.closeSubPath();
    g.setColour(accent.withAlpha((juce::uint8) 0x1a));
    g.fillPath(filled);
    g.setColour(accent);
    g.strokePath(shape, juce::PathStrokeType(2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Drawn from the last tick's voices unless the graph changed since (then the next tick
    // repaints it whole anyway), so that what is on screen is always one set of dots.
    if (!followedOnce || !(still() == followedStill))
        collectVoices(followedVoices);
    g.setColour(col::arancio.withAlpha((juce::uint8) 0x8c));
    for (const auto& dot : followedVoices.dots)
        g.fillEllipse(dot.at.x - 3.5f, dot.at.y - 3.5f, 7.0f, 7.0f);
    const int voices = followedVoices.count;

    static const char* const letters[4] { "A", "D", "S", "R" };
    for (int i = 0; i < 4; ++i)
    {
        const auto p = node[(size_t) i];
        g.setColour(col::face);
        g.fillEllipse(p.x - 8.0f, p.y - 8.0f, 16.0f, 16.0f);
        const auto c = i == active ? col::arancio : accent;
        g.setColour(c);
        g.drawEllipse(p.x - 8.0f, p.y - 8.0f, 16.0f, 16.0f, 2.0f);
        g.setFont(font(9.0f, true));
        g.drawText(letters[i], juce::Rectangle<float>(p.x - 8.0f, p.y - 8.0f, 16.0f, 16.0f), juce::Justification::centred);
    }

    g.setColour(col::dim);
    g.setFont(font(9.5f, false));
    g.drawText(juce::String(voices) + " voci", voiceCountArea().toFloat(), juce::Justification::centredRight, true);
    const juce::String values = "A " + txt(qzse::plainValue(pA)) + "   D " + txt(qzse::plainValue(pD)) + "   S "
                              + juce::String(juce::roundToInt(qzse::plainValue(pS) * 100.0f)) + "%   R "
                              + txt(qzse::plainValue(pR));
    g.setColour(col::text);
    g.drawText(values, juce::Rectangle<float>(14.0f, h - 18.0f, w - 28.0f, 14.0f), juce::Justification::centredLeft, true);
}

EnvGraph::Still EnvGraph::still() const
{
    Still now;
    const juce::RangedAudioParameter* shown[4] { pA, pD, pS, pR };
    now.read(shown, active, *this, accent);
    return now;
}

// Needs the nodes of the current settings (layout).
void EnvGraph::collectVoices(Voices& into) const
{
    // Clearing keeps the vector's storage, so later ticks seldom need to allocate.
    into.dots.clear();
    into.count = 0;
    const auto A = node[0], D = node[1], S = node[2], R = node[3];
    const float H = plot.getHeight(), bottom = plot.getBottom();
    int index = -1;
    for (const auto& v : processor.engine.voiceViews)
    {
        // Counted before silent voices are skipped, so index is the voice's place in voiceViews.
        // The dots therefore come out in rising order, which the walk in follow depends on.
        ++index;
        const int stage = v.stage.load(std::memory_order_relaxed);
        if (stage == 0)
            continue;
        const float pos = v.progress.load(std::memory_order_relaxed);
        float x = 0.0f;
        switch (stage)
        {
            // The progress places the dot between the stage's two nodes: with the origin at 18, A
            // at 78 and a progress of 0.5, x is 48.
            case 1: x = origin.x + (A.x - origin.x) * pos; break;
            case 2: x = A.x + (D.x - A.x) * pos; break;
            // The sustain does not use the progress, so its dot stands in the middle of the level
            // stretch.
            case 3: x = 0.5f * (D.x + S.x); break;
            default: x = S.x + (R.x - S.x) * pos; break;
        }
        const float y = bottom - v.level.load(std::memory_order_relaxed) * H;
        if (std::isfinite(x) && std::isfinite(y))
            into.dots.push_back({ index, { x, y } });
        ++into.count;
    }
}

juce::Rectangle<int> EnvGraph::voiceCountArea() const
{
    return juce::Rectangle<float>(14.0f, 6.0f, (float) getWidth() - 28.0f, std::min(14.0f, (float) getHeight() - 12.0f))
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> EnvGraph::dotBounds(juce::Point<float> dot)
{
    // The dot's 7 across, and a pixel each side for its antialiased edge.
    return juce::Rectangle<float>(dot.x - 4.5f, dot.y - 4.5f, 9.0f, 9.0f).getSmallestIntegerContainer();
}

void EnvGraph::follow()
{
    layout();
    const auto now = still();
    if (!followedOnce || !(now == followedStill))
    {
        followedStill = now;
        followedOnce = true;
        // The dots are stored together with the settings they belong to, so that paint finds the
        // two matching and draws these.
        collectVoices(followedVoices);
        repaint();
        return;
    }
    collectVoices(nowVoices);
    if (nowVoices == followedVoices)
        return;
    // One rectangle per voice, around where its dot was and is: few pieces, for a clip of many
    // small ones makes each of the graph's path fills cost more than painting their bounds.
    size_t i = 0, j = 0;
    const auto& was = followedVoices.dots;
    const auto& is = nowVoices.dots;
    // Walks both sorted lists as a merge does. If voices 0 and 2 had dots and now 2 and 3 have, 0
    // repaints its old place, 2 the union of both places and 3 its new one.
    while (i < was.size() || j < is.size())
    {
        juce::Rectangle<int> area;
        if (j == is.size() || (i < was.size() && was[i].voice < is[j].voice))
            area = dotBounds(was[i++].at);
        else if (i == was.size() || is[j].voice < was[i].voice)
            area = dotBounds(is[j++].at);
        else
        {
            if (was[i].at != is[j].at)
                area = dotBounds(was[i].at).getUnion(dotBounds(is[j].at));
            ++i;
            ++j;
        }
        // The area stays empty when a voice's dot did not move, and then nothing is repainted for
        // it.
        if (!area.isEmpty())
            repaint(area);
    }
    if (nowVoices.count != followedVoices.count)
        repaint(voiceCountArea());
    // The swap keeps the storage of both lists, and nowVoices is filled afresh on the next tick.
    std::swap(followedVoices, nowVoices);
}

int EnvGraph::hit(juce::Point<float> p) const
{
    int best = -1;
    // The nearest node within 14 pixels wins, and at equal distances the earlier one, because the
    // comparison is strict.
    float bestDistance = 14.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float d = p.getDistanceFrom(node[(size_t) i]);
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void EnvGraph::mouseMove(const juce::MouseEvent& e)
{
    const int h = hit(e.position);
    if (h != active)
    {
        active = h;
        repaint();
    }
}

void EnvGraph::mouseExit(const juce::MouseEvent&)
{
    active = -1;
    repaint();
}

// Opens or closes a gesture on the parameters that mouseDrag sets for the active node, so the two
// switches must agree. Node 1 moves in both directions and therefore takes the decay and the
// sustain. The end must meet the same node as the begin, which is why mouseDrag leaves active
// alone.
void EnvGraph::gestures(bool begin)
{
    const auto apply = [begin](juce::RangedAudioParameter* p) { begin ? qzse::beginGesture(p) : qzse::endGesture(p); };
    switch (active)
    {
        case 0: apply(pA); break;
        case 1: apply(pD); apply(pS); break;
        case 2: apply(pS); break;
        case 3: apply(pR); break;
        default: break;
    }
}

void EnvGraph::mouseDown(const juce::MouseEvent& e)
{
    active = hit(e.position);
    gestures(true);
}

void EnvGraph::mouseDrag(const juce::MouseEvent& e)
{
    if (active < 0)
        return;
    const float W = plot.getWidth(), H = plot.getHeight();
    // A plot without height has no level scale: the sustain keeps its value.
    const bool hasLevel = H > 0.0f;
    // The inverse of the node height in layout: with H = 200, y = 80 gives 0.75. Positions above
    // or below the plot are held at 1 and 0.
    const float level = hasLevel ? juce::jlimit(0.0f, 1.0f, (30.0f + H - e.position.y) / H) : 0.0f;
    switch (active)
    {
        // The attack is measured from the plot's left edge, and the decay and release from the
        // node before them, matching how layout adds up the widths. A pointer left of that start
        // reads as zero seconds and ends at the lower limit.
        case 0: qzse::setPlain(pA, juce::jlimit(0.001f, 5.0f, timeForWidth(e.position.x - 18.0f, W))); break;
        case 1:
            qzse::setPlain(pD, juce::jlimit(0.01f, 20.0f, timeForWidth(e.position.x - node[0].x, W)));
            if (hasLevel)
                qzse::setPlain(pS, level);
            break;
        case 2:
            if (hasLevel)
                qzse::setPlain(pS, level);
            break;
        case 3: qzse::setPlain(pR, juce::jlimit(0.01f, 12.0f, timeForWidth(e.position.x - node[2].x, W))); break;
        default: break;
    }
    repaint();
}

void EnvGraph::mouseUp(const juce::MouseEvent&)
{
    gestures(false);
}
} // namespace qzui
