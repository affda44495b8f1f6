/*
 * Draws the standard controls from the palette and manages which look and feel is the process
 * default. The drawing methods read palette colours as they paint, while menus, bubbles and
 * tooltips use the colour table, which holds copies. Buttons and sliders pick their variant
 * through named component properties, so no special subclass is needed. The default is tracked in
 * one list shared by every DefaultLookAndFeel, and its last entry is the one in force.
 */
#include "widgets/LookAndFeel.h"

#include "widgets/DialCache.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <vector>

namespace qzui
{
namespace
{
const juce::Identifier tabProperty{"tab"};
const juce::Identifier accentProperty{"accent"};
const juce::Identifier seedProperty{"seed"};
constexpr int defaultSeed = 7;

// A button without the property counts as a plain one.
bool isTab(const juce::Button& b) { return (bool) b.getProperties().getWithDefault(tabProperty, false); }

void drawPlainBackground(juce::Graphics& g, juce::Rectangle<float> box, bool highlighted, bool down)
{
    g.setColour(down ? col::track : col::panel);
    g.fillRoundedRectangle(box, 6.0f);
    g.setColour(highlighted ? col::amber.withAlpha((juce::uint8) 0x99) : col::pillLine);
    g.drawRoundedRectangle(box, 6.0f, 1.0f);
}

void drawTabBackground(juce::Graphics& g, const juce::Button& b, juce::Rectangle<float> box,
                       bool highlighted)
{
    if (b.getToggleState())
    {
        // The bar keeps the box's bottom edge and is never taller than the box. A button 30 high
        // has a box from 0.5 to 29.5, so its bar runs from 26.5 to 29.5.
        const float h = juce::jmin(box.getHeight(), 3.0f);
        g.setColour(colourProperty(b, accentProperty, col::amber));
        g.fillRoundedRectangle(box.withTop(box.getBottom() - h), 1.5f);
    }
    else if (highlighted)
    {
        const float h = juce::jmin(box.getHeight(), 1.5f);
        g.setColour(col::border);
        g.fillRect(box.withTop(box.getBottom() - h));
    }
}
} // namespace

juce::Rectangle<float> roundedBox(int width, int height)
{
    // The half-pixel inset puts a one-pixel outline exactly on whole pixels instead of blurring it
    // over two. A 100 by 30 control gives a box from (0.5, 0.5) to (99.5, 29.5); jmax keeps the
    // size from going negative when a component has no size yet.
    return {0.5f, 0.5f, (float) juce::jmax(width - 1, 0), (float) juce::jmax(height - 1, 0)};
}

juce::Colour colourProperty(const juce::Component& c, const juce::Identifier& name,
                            juce::Colour fallback)
{
    const auto* v = c.getProperties().getVarPointer(name);
    // The property is read as a signed int, and the cast to uint32 restores the ARGB bits: opaque
    // 0xffd9661f is stored as -2529761 and comes back unchanged.
    return v != nullptr ? juce::Colour((juce::uint32) (int) *v) : fallback;
}

namespace
{
std::vector<juce::LookAndFeel*>& defaults()
{
    // Built on first use and shared by the whole process. The pointers are not owned, so each look
    // and feel must outlive the scope that registered it.
    static std::vector<juce::LookAndFeel*> held;
    return held;
}
} // namespace

DefaultLookAndFeel::DefaultLookAndFeel(juce::LookAndFeel& lookAndFeel) : held(lookAndFeel)
{
    defaults().push_back(&held);
    juce::LookAndFeel::setDefaultLookAndFeel(&held);
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    auto& list = defaults();
    // The constructor put this pointer in the list and the class can't be copied, so the search
    // finds an entry to erase.
    list.erase(std::find(list.begin(), list.end(), &held));
    // With A registered before B, ending A leaves B as the default; when B ends too, the list is
    // empty and nullptr brings back JUCE's own.
    juce::LookAndFeel::setDefaultLookAndFeel(list.empty() ? nullptr : list.back());
}

LookAndFeel::LookAndFeel() { applyPaletteColours(); }

LookAndFeel::~LookAndFeel() = default;

// These entries don't follow the palette by themselves: after a theme change this must run again,
// whereas the drawing methods below need only a repaint.
void LookAndFeel::applyPaletteColours()
{
    setColour(juce::PopupMenu::backgroundColourId, col::panel);
    setColour(juce::PopupMenu::textColourId, col::text);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, col::amber);
    setColour(juce::PopupMenu::highlightedTextColourId, col::onAccent);
    setColour(juce::BubbleComponent::backgroundColourId, col::panel);
    setColour(juce::BubbleComponent::outlineColourId, col::amber);
    setColour(juce::TooltipWindow::textColourId, col::text);
}

// The background colour JUCE passes in is ignored; the palette and the `tab` property decide the
// look.
void LookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                       bool highlighted, bool down)
{
    const auto box = roundedBox(b.getWidth(), b.getHeight());
    if (isTab(b))
        drawTabBackground(g, b, box, highlighted);
    else
        drawPlainBackground(g, box, highlighted, down);
}

void LookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    if (isTab(b))
    {
        const bool on = b.getToggleState();
        // The selected tab differs in weight as well as colour, the others being plain and faded.
        g.setFont(font(12.5f, on));
        g.setColour(on ? col::text : col::corteccia.withAlpha((juce::uint8) 0x99));
    }
    else
    {
        g.setFont(font(14.0f, true));
        g.setColour(col::text);
    }
    g.drawText(b.getButtonText(), 0, 0, b.getWidth(), b.getHeight(), juce::Justification::centred,
               true);
}

void LookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                               juce::ComboBox&)
{
    const auto box = roundedBox(width, height);
    g.setColour(col::panel);
    g.fillRoundedRectangle(box, 6.0f);
    g.setColour(col::pillLine);
    g.drawRoundedRectangle(box, 6.0f, 1.0f);

    const float w = (float) width, mid = (float) height * 0.5f;
    juce::Path chevron;
    // For a box 100 wide and 30 high the chevron runs from (82, 13) down to (86, 17) and up to
    // (90, 13).
    chevron.startNewSubPath(w - 18.0f, mid - 2.0f);
    chevron.lineTo(w - 14.0f, mid + 2.0f);
    chevron.lineTo(w - 10.0f, mid - 2.0f);
    g.setColour(col::amber);
    g.strokePath(chevron, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt));
}

juce::Font LookAndFeel::getComboBoxFont(juce::ComboBox&) { return font(13.0f, false); }

void LookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label starts at 10 and ends 24 short of the right edge, which leaves 6 pixels before the
    // chevron at width - 18. Changing one of these offsets means checking the other.
    label.setBounds(10, 1, box.getWidth() - 34, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
    label.setColour(juce::Label::textColourId, col::text);
}

void LookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                   float position, float startAngle, float endAngle,
                                   juce::Slider& slider)
{
    // Accent and seed travel on the slider as properties, so one look and feel can draw dials that
    // differ from each other. A slider without them gets amber and the default seed.
    const auto accent = colourProperty(slider, accentProperty, col::amber);
    const auto seed = (uint32_t) (int) slider.getProperties().getWithDefault(seedProperty, defaultSeed);
    const juce::Rectangle<float> area((float) x, (float) y, (float) width, (float) height);
    paintCachedDial(g, slider, area, position, startAngle, endAngle, accent, seed);
}
} // namespace qzui
