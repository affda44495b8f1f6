/*
 * Turns a stream of levels into a falling bar and a held peak line. take updates the state once
 * per timer tick, and paint only reads it, so the fall speed follows the tick rate and not the
 * repaint rate. Both heights come from levelY, which keeps bar and peak on one scale.
 */
#include "host_editor/Meter.h"

#include "widgets/Palette.h"

#include <cmath>

namespace qzd
{
Meter::Meter() : colour(qzui::col::amber) {}

void Meter::take(float v)
{
    if (!std::isfinite(v) || v < 0.0f)
        v = 0.0f;
    level = juce::jmax(level * 0.82f, v);
    // An equal value also restarts the hold, so a steady level keeps its peak line still.
    if (v >= peak)
    {
        peak = v;
        hold = 36;
    }
    else
    {
        // The test uses the count before the decrement: 36 down to 1 hold the peak, and the 37th
        // quieter tick is the first to lower it.
        const int h = hold;
        hold = h - 1;
        if (h <= 0)
            peak *= 0.94f;
    }
    // The countdown stops at the bottom: nothing depends on it going further, and it never wraps.
    hold = juce::jmax(hold, -1);
}

float Meter::levelY(float v, float height)
{
    const float H = juce::jmax(height - 1.0f, 0.0f);
    const float b = H + 0.5f;
    // Levels are counted in dB above a floor of -60, so 1.0 gives 60 and anything at or below
    // 0.001 gives 0. The scale spans 66, leaving 6 dB above full scale.
    const float db = (std::isfinite(v) && v > 0.0f) ? juce::jmax(20.0f * std::log10(v), -60.0f) + 60.0f : 0.0f;
    return b - db / 66.0f * H;
}

void Meter::paint(juce::Graphics& g)
{
    const float W = (float) juce::jmax(getWidth() - 1, 0), H = (float) juce::jmax(getHeight() - 1, 0);
    const float b = H + 0.5f;
    g.setColour(qzui::col::pill);
    g.fillRoundedRectangle(0.5f, 0.5f, W, H, 4.0f);
    g.setColour(qzui::col::pillLine);
    g.drawRoundedRectangle(0.5f, 0.5f, W, H, 4.0f, 1.0f);

    const float h = (float) getHeight();
    // Capping the top at b - 3 makes the bar's height exactly 0 at silence.
    const float t = juce::jmin(levelY(level, h), b - 3.0f);
    g.setColour(level > 0.99f ? qzui::col::rosso : colour);
    g.fillRoundedRectangle(3.5f, t, juce::jmax(W - 6.0f, 0.0f), juce::jmax(juce::jmax(H - 6.0f, 0.0f) + 3.5f - t, 0.0f),
                           2.0f);
    if (peak > 0.001f)
    {
        g.setColour(peak > 0.99f ? qzui::col::rosso : qzui::col::corteccia.withAlpha((juce::uint8) 0xB2));
        g.fillRect(3.5f, levelY(peak, h), W - 6.0f, 1.5f);
    }
    g.setColour(qzui::col::dim.withAlpha((juce::uint8) 0x80));
    g.fillRect(1.5f, b - H * 60.0f / 66.0f, W - 2.0f, 1.0f);
}
} // namespace qzd
