/*
 * Draws three equaliser curves, two spectra and the eight bands of the selected equaliser, and
 * turns mouse work on the band points into parameter changes. Hit-testing and the curves read
 * local copies, which update refreshes from the processor. Edits go the other way, from the mouse
 * handlers to the parameters, and a drag or wheel step then calls update so the picture follows at
 * once. Gestures begun in mouseDown stay open until mouseUp, and dragBand tells whether there are
 * any.
 */
#include "host_editor/EQGraph.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/Page.h"
#include "host_editor/ProposalWriting.h"
#include "host_editor/Utf8.h"
#include "widgets/Palette.h"

#include <cmath>

namespace qzd
{
namespace
{
juce::String eqPrefix(int eq) { return eq == 0 ? "a" : eq == 1 ? "b" : "m"; }
// Types 0 to 2 take gain and Q from the mouse; types 3 and 4 are offered a slope in the menu
// instead.
bool shaped(int type) { return type >= 0 && type <= 2; }
} // namespace

EQGraph::EQGraph(QZDornaProcessor& p) : processor(p)
{
    eqgraph::HeldSpectrum::reset(spectrumA);
    eqgraph::HeldSpectrum::reset(spectrumB);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

juce::Colour EQGraph::bandColour(int band) { return qzui::col::scale(juce::jlimit(0.0f, 1.0f, (float) band / 7.0f)); }

juce::Colour EQGraph::eqColour(int eq)
{
    return eq == 0 ? qzui::col::rosso : eq == 1 ? qzui::col::blu : qzui::col::corteccia;
}

juce::RangedAudioParameter* EQGraph::bandParam(int eq, int band, const char* suffix) const
{
    return processor.apvts.getParameter(bandId(eq, band, suffix));
}

void EQGraph::setBand(int band, const char* suffix, float value) { setPlainValue(bandParam(eqIndex, band, suffix), value); }

int EQGraph::hit(juce::Point<float> pos) const
{
    return eqgraph::hit(settings[(size_t) juce::jlimit(0, 2, eqIndex)], pos, (float) getWidth(), (float) getHeight());
}

// Decides whether update must compute a curve again. Exact comparison is enough, as both sides
// come from eqSettings and an untouched value compares equal.
bool EQGraph::copiesChanged(int e, const qeq::Settings& s, bool on) const
{
    const auto& c = settings[(size_t) e];
    if (on != eqOn[(size_t) e] || s.out != c.out)
        return true;
    for (int b = 0; b < 8; ++b)
    {
        const auto &x = s.bands[b], &y = c.bands[b];
        if (x.on != y.on || x.type != y.type || x.freq != y.freq || x.gain != y.gain || x.q != y.q || x.slope != y.slope
            || x.shape != y.shape)
            return true;
    }
    return false;
}

void EQGraph::update()
{
    for (int e = 0; e < 3; ++e)
    {
        const auto s = processor.eqSettings(e);
        const auto* sw = processor.apvts.getRawParameterValue(eqPrefix(e) + "eqOn");
        const bool on = sw != nullptr && sw->load() >= 0.5f;
        if (copiesChanged(e, s, on))
        {
            settings[(size_t) e] = s;
            eqOn[(size_t) e] = on;
            curveDirty[(size_t) e] = true;
        }
    }
    // A changed equaliser recomputes its own curve alone, while a new width, flagged by
    // curvesDirty, recomputes all three. That shared flag is cleared after the loop; cleared
    // inside it, the later curves would keep the old width.
    for (int e = 0; e < 3; ++e)
        if (curvesDirty || curveDirty[(size_t) e])
        {
            eqgraph::computeCurve(settings[(size_t) e], getWidth(), processor.sampleRate, curve[(size_t) e]);
            curveDirty[(size_t) e] = false;
        }
    curvesDirty = false;
    static_assert(QZDornaProcessor::Ring::size == eqgraph::HeldSpectrum::ringSize);
    // Both lanes pass through the one ringCopy buffer, so spectrum A must be computed before the
    // second copy overwrites it.
    const int writeA = processor.displayRing[0].copyTo(ringCopy.data());
    spectra.update(ringCopy.data(), writeA, spectrumA);
    const int writeB = processor.displayRing[1].copyTo(ringCopy.data());
    spectra.update(ringCopy.data(), writeB, spectrumB);
    repaint();
}

void EQGraph::resized() { curvesDirty = true; }

// ---- mouse ----

void EQGraph::mouseMove(const juce::MouseEvent& e)
{
    const int h = hit(e.position);
    if (h != hoverBand)
    {
        hoverBand = h;
        repaint();
    }
}

void EQGraph::mouseExit(const juce::MouseEvent&)
{
    hoverBand = -1;
    repaint();
}

void EQGraph::mouseDown(const juce::MouseEvent& e)
{
    dragBand = hit(e.position);
    if (dragBand < 0)
        return;
    // Linux gives isPopupMenu() to the right button only; Control-click opens the menu too.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        // dragBand is cleared before the menu opens, because no gesture has begun on this path and
        // mouseUp would otherwise end three that never started.
        const int band = dragBand;
        dragBand = -1;
        showBandMenu(band, e);
        return;
    }
    const auto& b = settings[(size_t) eqIndex].bands[dragBand];
    // Only the first press of a series records the state. By the second one a tiny drag may
    // already have switched the band on, and the double-click needs the state from before.
    if (e.getNumberOfClicks() <= 1)
    {
        pressedBand = dragBand;
        pressedWasOn = b.on;
    }
    dragStartFreq = b.freq;
    dragStartGain = b.gain;
    dragStartPos = e.position;
    // One gesture per parameter spans the whole drag, so a host can treat it as a single move;
    // mouseUp must end the same three.
    for (const auto* suffix : { "On", "Freq", "Gain" })
        if (auto* p = bandParam(eqIndex, dragBand, suffix))
            p->beginChangeGesture();
    // An off band is switched on by the drag itself, not by the press: a double-click's first press would
    // otherwise switch it on and the double-click then straight off again.
    switchOnWhenDragged = !b.on;
}

void EQGraph::mouseDrag(const juce::MouseEvent& e)
{
    if (dragBand < 0 || e.getDistanceFromDragStart() == 0)
        return;
    if (switchOnWhenDragged)
    {
        setBand(dragBand, "On", 1.0f);
        switchOnWhenDragged = false;
    }
    const float w = (float) getWidth(), h = (float) getHeight();
    double f, gain;
    // With Shift the movement counts for 15 percent, measured from the press: 80 pixels to the
    // right on an 800-pixel graph multiply the frequency by 1000 to the power 0.015, so 1000 Hz
    // becomes about 1109 Hz. Without Shift the band goes straight to the pointer.
    if (e.mods.isShiftDown())
    {
        f = dragStartFreq * std::pow(1000.0, (e.position.x - dragStartPos.x) * 0.15 / juce::jmax(w, 1.0f));
        gain = dragStartGain + 0.15 * (eqgraph::gainOfY(e.position.y, h) - eqgraph::gainOfY(dragStartPos.y, h));
    }
    else
    {
        f = eqgraph::freqAtPointer(e.position.x, w);
        gain = eqgraph::gainOfY(e.position.y, h);
    }
    setBand(dragBand, "Freq", (float) juce::jlimit(20.0, 20000.0, f));
    // The other types move sideways only, and their Gain parameter keeps its value for a later
    // change of type.
    if (shaped(settings[(size_t) eqIndex].bands[dragBand].type))
        setBand(dragBand, "Gain", (float) juce::jlimit(-24.0, 24.0, gain));
    update();
}

void EQGraph::mouseUp(const juce::MouseEvent&)
{
    if (dragBand >= 0)
        for (const auto* suffix : { "On", "Freq", "Gain" })
            if (auto* p = bandParam(eqIndex, dragBand, suffix))
                p->endChangeGesture();
    dragBand = -1;
    switchOnWhenDragged = false;
    repaint();
}

void EQGraph::mouseDoubleClick(const juce::MouseEvent& e)
{
    const auto& s = settings[(size_t) eqIndex];
    const float w = (float) getWidth(), h = (float) getHeight();
    if (const int band = hit(e.position); band >= 0)
    {
        // Toggles from the state before the first press, so a band that was off ends on even if a
        // small drag has switched it on meanwhile.
        const bool wasOn = band == pressedBand ? pressedWasOn : s.bands[band].on;
        setBand(band, "On", wasOn ? 0.0f : 1.0f);
        return;
    }
    const double f = eqgraph::freqAtPointer(e.position.x, w);
    int best = -1;
    double bestDistance = 1e9;
    for (int b = 0; b < 8; ++b)
    {
        if (s.bands[b].on)
            continue;
        // Compares ratios, not hertz: for a click at 1000 Hz, off bands at 400 and 1800 Hz lie
        // 0.92 and 0.59 away, so the second wins though the first is nearer in hertz. The floor
        // under the frequency avoids a division by zero, and on a tie the lower band stays.
        const double d = std::abs(std::log(f / juce::jmax(s.bands[b].freq, 1.0e-3f)));
        if (d < bestDistance)
        {
            bestDistance = d;
            best = b;
        }
    }
    if (best < 0)
        return;
    setBand(best, "Freq", (float) f);
    if (shaped(s.bands[best].type))
        setBand(best, "Gain", (float) juce::jlimit(-24.0, 24.0, eqgraph::gainOfY(e.position.y, h)));
    // Switched on last, so the band is not heard first at its old frequency and gain.
    setBand(best, "On", 1.0f);
    update();
}

void EQGraph::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int band = dragBand >= 0 ? dragBand : hit(e.position);
    if (band < 0)
        return;
    const auto& b = settings[(size_t) eqIndex].bands[band];
    if (!shaped(b.type))
        return;
    // Equal turns change Q by equal ratios: from 1.0, a deltaY of 0.25 gives 1.25 and one of -0.25
    // gives 0.8.
    setBand(band, "Q", juce::jlimit(0.1f, 12.0f, (float) (b.q * std::pow(1.25, 4.0 * wheel.deltaY))));
    update();
}

// The item ids carry the choice to menuResult: 1 to 5 are the type plus one, 11 to 13 the slope
// plus eleven, 20 the switch. An id changed here must change there too, and 0 stays free for a
// dismissed menu.
void EQGraph::showBandMenu(int band, const juce::MouseEvent& e)
{
    const auto& b = settings[(size_t) eqIndex].bands[band];
    const auto names = eqTypeNames();
    juce::PopupMenu menu;
    for (int i = 1; i <= 5; ++i)
        menu.addItem(i, names[i - 1], true, b.type == i - 1);
    if (b.type >= 3)
    {
        menu.addSeparator();
        menu.addItem(11, "12 dB/ottava", true, b.slope == 0);
        menu.addItem(12, "24 dB/ottava", true, b.slope == 1);
        menu.addItem(13, "48 dB/ottava", true, b.slope == 2);
    }
    menu.addSeparator();
    menu.addItem(20, b.on ? "Spegni la banda" : "Accendi la banda");
    const auto at = e.getScreenPosition();
    juce::Component::SafePointer<EQGraph> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea({ at.x, at.y, 0, 0 }),
                       [safe, band](int result) {
                           if (safe != nullptr)
                               safe->menuResult(safe->eqIndex, band, result);
                       });
}

void EQGraph::menuResult(int eq, int band, int result)
{
    if (result >= 1 && result <= 5)
        setPlainValue(bandParam(eq, band, "Type"), (float) (result - 1));
    else if (result >= 11 && result <= 13)
        setPlainValue(bandParam(eq, band, "Slope"), (float) (result - 11));
    else if (result == 20)
        if (auto* on = bandParam(eq, band, "On"))
        {
            const float v = on->getValue() > 0.5f ? 0.0f : 1.0f;
            on->setValue(v);
            // setValue alone does not inform the host or the listeners, so this message must
            // follow it with the same value.
            on->sendValueChangedMessageToListeners(v);
        }
}

// ---- painting ----

void EQGraph::paintGrid(juce::Graphics& g, float w, float h)
{
    g.setFont(qzui::font(9.5f, false));
    for (const int f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const auto x = (float) eqgraph::xOfFreq(f, w);
        g.setColour(qzui::col::grid);
        g.fillRect(x, 0.0f, 1.0f, h);
        g.setColour(qzui::col::dim);
        g.drawText(f < 1000 ? juce::String(f) : juce::String(f / 1000) + "k", juce::Rectangle<float>(x + 3.0f, h - 15.0f, 40.0f, 12.0f),
                   juce::Justification::centredLeft, true);
    }
    for (const int gain : { -18, -12, -6, 0, 6, 12, 18 })
    {
        const auto y = (float) eqgraph::yOfGain(gain, h);
        if (gain == 0)
        {
            g.setColour(qzui::col::border);
            g.fillRect(0.0f, h / 2.0f, w, 1.5f);
            continue;
        }
        g.setColour(qzui::col::grid);
        g.fillRect(0.0f, y, w, 1.0f);
        g.setColour(qzui::col::dim);
        g.drawText((gain > 0 ? "+" : "") + juce::String(gain), juce::Rectangle<float>(4.0f, y - 12.0f, 30.0f, 11.0f),
                   juce::Justification::centredLeft, true);
    }
}

void EQGraph::paintSpectrum(juce::Graphics& g, const std::vector<float>& s, juce::Colour c, float w, float h)
{
    juce::Path path;
    path.startNewSubPath(0.0f, h);
    for (float x = 0.0f; x <= w; x += 2.0f)
    {
        const float db = eqgraph::spectrumDbAt(s, x, w, processor.sampleRate);
        // Maps -96 dB to the bottom edge and 0 dB to 8 percent below the top: at a height of 200,
        // -48 dB gives 200 - 0.92 * 200 * 0.5 = 108. Louder values stop at the top edge, and one
        // that is not finite is drawn at the bottom, which keeps the path valid.
        const float y = std::isfinite(db) ? juce::jlimit(0.0f, h, h - 0.92f * h * (db + 96.0f) / 96.0f) : h;
        path.lineTo(x, y);
    }
    path.lineTo(w, h);
    path.closeSubPath();
    g.setColour(c.withAlpha((juce::uint8) 0x1a));
    g.fillPath(path);
    g.setColour(c.withAlpha((juce::uint8) 0x4c));
    g.strokePath(path, juce::PathStrokeType(1.0f));
}

void EQGraph::paintCurve(juce::Graphics& g, int e, float alpha, float thickness, float h)
{
    const auto& c = curve[(size_t) e];
    // The curve is empty until update has computed it, and c[0] below needs at least one point.
    if (!eqOn[(size_t) e] || c.empty())
        return;
    auto yAt = [h](float db) {
        const auto y = (float) eqgraph::yOfGain(db, h);
        // Lets the curve run 20 pixels past the edges, so a steep cut leaves the picture instead
        // of tracing the border; a value that is not finite goes below it.
        return std::isfinite(y) ? juce::jlimit(-20.0f, h + 20.0f, y) : h + 20.0f;
    };
    juce::Path path;
    path.startNewSubPath(0.0f, yAt(c[0]));
    // Points stand 2 pixels apart, which must match the spacing computeCurve uses: index 100 is
    // drawn at x = 200.
    for (size_t j = 1; j < c.size(); ++j)
        path.lineTo(2.0f * (float) j, yAt(c[j]));
    g.setColour(eqColour(e).withMultipliedAlpha(alpha));
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved));
}

void EQGraph::paintPoints(juce::Graphics& g, float w, float h)
{
    const auto& s = settings[(size_t) eqIndex];
    // Off bands are drawn too, smaller and hollow, because they can be grabbed and a drag switches
    // them on.
    for (int j = 0; j < 8; ++j)
    {
        const auto& b = s.bands[j];
        const auto p = eqgraph::bandPoint(b, w, h);
        const float r = b.on ? 9.0f : 7.0f;
        const auto c = bandColour(j);
        if (j == hoverBand || j == dragBand)
        {
            g.setColour(c.withAlpha((juce::uint8) 0x33));
            g.fillEllipse(p.x - r - 5.0f, p.y - r - 5.0f, 2.0f * (r + 5.0f), 2.0f * (r + 5.0f));
        }
        const juce::Rectangle<float> circle(p.x - r, p.y - r, 2.0f * r, 2.0f * r);
        if (b.on)
        {
            g.setColour(c);
            g.fillEllipse(circle);
            g.setColour(juce::Colours::white);
        }
        else
        {
            g.setColour(qzui::col::face.withAlpha((juce::uint8) 0xf2));
            g.fillEllipse(circle);
            g.setColour(c.withAlpha((juce::uint8) 0x99));
            g.drawEllipse(circle, 1.2f);
            g.setColour(c.withAlpha((juce::uint8) 0xb2));
        }
        g.setFont(qzui::font(10.0f, true));
        g.drawText(juce::String(j + 1), circle, juce::Justification::centred, false);

        if (b.on && b.dyn && shaped(b.type))
        {
            // A lone number for display needs no ordering, so a relaxed read is enough. The ring
            // stands at gain plus change: 6 dB with a change of -4 puts it at 2 dB. The finite
            // check must come before the limit, which would let NaN through.
            float change = processor.eqEngines[(size_t) eqIndex].dynChange[j].load(std::memory_order_relaxed);
            if (!std::isfinite(change))
                change = 0.0f;
            const auto yd = (float) eqgraph::yOfGain(juce::jlimit(-24.0f, 24.0f, b.gain + change), h);
            g.setColour(c.withAlpha((juce::uint8) 0xcc));
            g.drawLine(p.x, p.y < yd ? p.y + r : p.y - r, p.x, yd, 1.5f);
            g.drawEllipse(p.x - 5.0f, yd - 5.0f, 10.0f, 10.0f, 2.0f);
        }
    }
}

void EQGraph::paintInfo(juce::Graphics& g, float w, float)
{
    const int i = dragBand >= 0 ? dragBand : hoverBand;
    if (i < 0 || i > 7)
        return;
    const auto& b = settings[(size_t) eqIndex].bands[i];
    const auto names = eqTypeNames();
    const auto text = eqgraph::infoText(i, b, b.type >= 0 && b.type <= 4 ? names[b.type] : juce::String());
    const auto font = qzui::font(11.0f, true);
    const float bw = textWidth(font, text) + 14.0f;
    const auto p = eqgraph::bandPoint(b, w, (float) getHeight());
    // Centres the box on the point but keeps 4 pixels free at the sides: with w 800, a box 100
    // wide and the point at 790, it starts at 696 instead of 740.
    const float left = p.x - bw / 2.0f < 4.0f ? 4.0f : juce::jmin(w - bw - 4.0f, p.x - bw / 2.0f);
    // Sits above the point unless the top edge is too near: a point at 40 puts the box at 6, one
    // at 30 puts it below, at 46.
    const float top = p.y < 40.0f ? p.y + 16.0f : p.y - 34.0f;
    const juce::Rectangle<float> box(left, top, bw, 20.0f);
    g.setColour(qzui::col::card.withAlpha((juce::uint8) 0xf7));
    g.fillRoundedRectangle(box, 5.0f);
    g.setColour(bandColour(i));
    g.drawRoundedRectangle(box, 5.0f, 1.0f);
    g.setColour(qzui::col::text);
    g.setFont(font);
    g.drawText(text, box, juce::Justification::centred, true);
}

void EQGraph::paintTexts(juce::Graphics& g, float w, float h)
{
    if (!eqOn[(size_t) eqIndex])
    {
        g.setColour(qzui::col::dim);
        g.setFont(qzui::font(13.0f, true));
        g.drawText(utf8("QUESTO EQ È SPENTO"), juce::Rectangle<float>(0.0f, 0.0f, w, juce::jmin(h, 40.0f)),
                   juce::Justification::centred, true);
    }
    if (message.isNotEmpty())
    {
        const auto font = qzui::font(14.0f, true);
        const float bw = textWidth(font, message) + 30.0f;
        // Starts at 43, under the 40-pixel strip of the switched-off notice, so both can be read
        // together.
        const juce::Rectangle<float> box(w / 2.0f - bw / 2.0f, 43.0f, bw, 34.0f);
        g.setColour(qzui::col::panel.withAlpha((juce::uint8) 0xf2));
        g.fillRoundedRectangle(box, 8.0f);
        g.setColour(qzui::col::turchese);
        g.drawRoundedRectangle(box, 8.0f, 1.5f);
        g.setColour(qzui::col::text);
        g.setFont(font);
        g.drawText(message, box, juce::Justification::centred, true);
    }
    g.setColour(qzui::col::dim);
    g.setFont(qzui::font(10.0f, false));
    g.drawText(utf8("trascina i punti  ·  doppio clic accende o spegne  ·  rotella = Q  ·  tasto destro = tipo  ·  Maiusc = fine"),
               juce::Rectangle<float>(40.0f, 8.0f, juce::jmax(w - 400.0f, 0.0f), 15.0f), juce::Justification::centredLeft, true);
    const char* labels[] = { "A  SORVEL", "B  STRUMENTO", "MASTER" };
    g.setFont(qzui::font(10.0f, true));
    for (int e = 0; e < 3; ++e)
    {
        const float x0 = w - 330.0f + 110.0f * (float) e;
        g.setColour(eqColour(e).withAlpha(eqOn[(size_t) e] ? 1.0f : 0.35f));
        g.fillRoundedRectangle(x0, 14.0f, 16.0f, 3.0f, 1.5f);
        g.drawText(labels[e], juce::Rectangle<float>(x0 + 20.0f, 8.0f, 90.0f, 15.0f), juce::Justification::centredLeft, true);
    }
}

void EQGraph::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour(qzui::col::screen);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 8.0f);
    g.setColour(qzui::col::border);
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(w - 1.0f, 0.0f), juce::jmax(h - 1.0f, 0.0f), 8.0f, 1.0f);
    paintGrid(g, w, h);
    paintSpectrum(g, spectrumA, qzui::col::rosso, w, h);
    paintSpectrum(g, spectrumB, qzui::col::blu, w, h);
    // The selected curve is drawn after the others so that it lies on top; points, info box and
    // texts follow so that no curve covers them.
    for (int e = 0; e < 3; ++e)
        if (e != eqIndex)
            paintCurve(g, e, 0x80 / 255.0f, 1.4f, h);
    paintCurve(g, eqIndex, 1.0f, 2.6f, h);
    paintPoints(g, w, h);
    paintInfo(g, w, h);
    paintTexts(g, w, h);
}
} // namespace qzd
