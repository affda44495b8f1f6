/*
 * Turns mouse positions into notes on the keyboard state and paints the keys. play(), reached from
 * mouse down and drag, asks keyAt() for the key and swaps the sounding note, which current
 * remembers (-1 for none); release() ends it. Hit testing and painting place the keys with the
 * same whiteWidth(), blackLeft() and blackShare, so the key clicked is the key drawn. A key lights
 * when it is current or marked in held, which this code only reads.
 */
#include "sorvel_editor/Keyboard.h"

#include "sorvel_editor/ParamAccess.h"

#include <algorithm>
#include "widgets/Palette.h"

namespace qzui
{
namespace
{
bool isBlack(int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
// Black key size as a share of the white key's width and also of the keyboard's height.
constexpr float blackShare = 0.62f;
} // namespace

// Both ends are included, and they must stay within 0 to 127 because painting indexes held by
// note. The state is kept by reference and has to outlive the keyboard.
Keyboard::Keyboard(qzsg::KeyboardState& keyboardState, int low, int high)
    : state(keyboardState), lowNote(low), highNote(high)
{
}

int Keyboard::whiteCount() const
{
    int count = 0;
    for (int n = lowNote; n <= highNote; ++n)
        count += isBlack(n) ? 0 : 1;
    return count;
}

float Keyboard::whiteWidth() const
{
    const int count = whiteCount();
    return count > 0 ? (float) getWidth() / (float) count : 0.0f;
}

// Centres the key on the border between two whites: from lowNote 24 with whites 20 wide, note 25
// starts at 20 - 6.2 = 13.8.
float Keyboard::blackLeft(int note) const
{
    int whitesBefore = 0; // white keys from lowNote up to the one this black key follows
    for (int n = lowNote; n < note; ++n)
        whitesBefore += isBlack(n) ? 0 : 1;
    const float ww = whiteWidth();
    return (float) whitesBefore * ww - blackShare * ww / 2.0f;
}

// Lower on the key is louder: 0.35 at the top, 0.7 halfway, and full from about 93% of the height
// down.
float Keyboard::velocityAt(float y) const
{
    const float h = (float) std::max(1, getHeight());
    return std::min(1.0f, 0.35f + 0.7f * y / h);
}

int Keyboard::keyAt(juce::Point<float> p) const
{
    if (!getLocalBounds().toFloat().contains(p))
        return -1;
    const float ww = whiteWidth(), bw = blackShare * ww;
    // Black keys overlap the whites, so they are tried first, and only in the upper part they
    // cover. A black lowNote is skipped, as in paintKeys.
    if (p.y < blackShare * (float) getHeight())
        for (int n = lowNote; n <= highNote; ++n)
            if (isBlack(n) && n > lowNote && p.x >= blackLeft(n) && p.x < blackLeft(n) + bw)
                return n;
    const int count = whiteCount();
    if (count == 0 || ww <= 0.0f)
        return -1;
    // The limit catches a quotient that rounds up to count at the right edge.
    const int j = juce::jlimit(0, count - 1, (int) (p.x / ww));
    int seen = 0;
    for (int n = lowNote; n <= highNote; ++n)
        if (!isBlack(n) && seen++ == j)
            return n;
    return -1;
}

// Clearing current makes a second call harmless, so mouse up and mouse exit can both end here
// without a double note off.
void Keyboard::release()
{
    if (current < 0)
        return;
    state.noteOff(1, current, 0.0f);
    current = -1;
    repaint();
}

void Keyboard::play(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
        return;
    const int key = keyAt(e.position);
    // Dragging within one key does not retrigger it; the velocity stays that of the point where
    // the key was entered.
    if (key == current)
        return;
    release();
    if (key >= 0)
    {
        state.noteOn(1, key, velocityAt(e.position.y));
        current = key;
        repaint();
    }
}

void Keyboard::mouseUp(const juce::MouseEvent&)
{
    release();
}

// With a button held, leaving is part of a drag, and play() releases the note once keyAt() gives
// -1.
void Keyboard::mouseExit(const juce::MouseEvent& e)
{
    if (!e.mods.isAnyMouseButtonDown())
        release();
}

void Keyboard::paint(juce::Graphics& g)
{
    // At rest (no key down) the keyboard looks the same on every paint: it is drawn once at the
    // screen's pixel scale and copied from then on.
    const bool anyDown = current >= 0 || std::find(held.begin(), held.end(), true) != held.end();
    if (anyDown)
    {
        paintKeys(g);
        return;
    }
    resting.paint(g, *this, false, false, [this](juce::Graphics& rg) { paintKeys(rg); });
}

void Keyboard::paintKeys(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float ww = whiteWidth(), bw = blackShare * ww, bh = blackShare * h;
    const auto pressed = [this](int n) { return held[(size_t) n] || n == current; };
    int j = 0;
    for (int n = lowNote; n <= highNote; ++n)
    {
        if (isBlack(n))
            continue;
        const float xj = (float) j++ * ww + 0.5f;
        const bool down = pressed(n);
        g.setGradientFill(juce::ColourGradient(down ? col::amberDim : col::keyW1, 0.0f, 0.0f,
                                               down ? col::arancio : col::keyW2, 0.0f, h, false));
        // Starting 4 pixels above the component hides the upper rounded corners.
        g.fillRoundedRectangle(xj, -4.0f, std::max(0.0f, ww - 1.0f), h + 4.0f, 3.0f);
        if (h > 0.0f)
        {
            g.setColour(col::keyDiv);
            g.fillRect((float) (int) (xj + std::max(0.0f, ww - 1.0f)), 0.0f, 1.0f, h);
        }
        if (n % 12 == 0)
        {
            const float lh = std::min(16.0f, h);
            g.setColour(down ? col::onAccent : col::dim);
            g.setFont(font(9.0f, true));
            g.drawText("DO" + juce::String(n / 12 - 1), juce::Rectangle<float>(xj, h - lh, std::max(0.0f, ww - 1.0f), lh),
                       juce::Justification::centred, false);
        }
    }
    const auto darkEnd = col::darkTheme ? juce::Colour(0xFF0C0A08) : col::corteccia;
    for (int n = lowNote + 1; n <= highNote; ++n)
    {
        if (!isBlack(n))
            continue;
        const float xb = blackLeft(n);
        g.setColour(juce::Colours::black.withAlpha((juce::uint8) 0x1F));
        g.fillRoundedRectangle(xb + 1.0f, 1.5f, bw, bh, 2.0f);
        const bool down = pressed(n);
        g.setGradientFill(juce::ColourGradient(down ? col::arancio : juce::Colour(0xFF4A3024), 0.0f, 0.0f,
                                               down ? col::rosso : darkEnd, 0.0f, bh, false));
        g.fillRoundedRectangle(xb, 0.0f, bw, bh, 2.0f);
    }
    // Drawn last, so the colour strip covers the top 3 pixels of all keys. At zero width the loop
    // is skipped and nothing divides by w.
    for (int x = 0; (float) x < w; x += 2)
    {
        g.setColour(qzse::paletteScale((float) x / w));
        g.fillRect(x, 0, 2, 3);
    }
}
} // namespace qzui
