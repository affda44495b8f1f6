/*
 * Combines a rotary slider tied to a parameter with a caption and value text that the knob paints
 * itself. LearnSlider keeps menu presses away from the slider's drag handling and sends them to
 * the learn menu, which Knob also opens for presses beside the dial. A value change repaints the
 * knob, and paint() builds a key from what the texts show so that the kept picture is redrawn only
 * when the key, size or pixel position changes.
 */
#include "widgets/Knob.h"

#include "widgets/Palette.h"

namespace qzui
{
LearnSlider::~LearnSlider() = default;

void LearnSlider::mouseDown(const juce::MouseEvent& e)
{
    // Decided afresh on every press, so a release that never arrived cannot leave the dial dead.
    menuClick = isMenuPress(e.mods);
    // The base slider gets a press, its drags and its release together or not at all; menuClick
    // carries that choice through to mouseUp().
    if (!menuClick)
        juce::Slider::mouseDown(e);
    else if (onLearnMenu)
        onLearnMenu();
}

void LearnSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!menuClick)
        juce::Slider::mouseDrag(e);
}

void LearnSlider::mouseUp(const juce::MouseEvent& e)
{
    // The flag decides, not the event's modifiers, since a modifier key may have been let go
    // during the press.
    if (menuClick)
        menuClick = false;
    else
        juce::Slider::mouseUp(e);
}

void LearnSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Tests the modifiers again because mouseUp() has already cleared menuClick when the double
    // click arrives.
    if (!isMenuPress(e.mods))
        juce::Slider::mouseDoubleClick(e);
}

Knob::Knob(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID,
           const juce::String& caption, Style layout, int diameter)
    : accent(col::amber), label(caption), style(layout), size(diameter)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // Angles run clockwise from 12 o'clock: 225 degrees is lower left and 495 is lower right, a
    // sweep of 270. The last argument stops the dial at its ends instead of letting it wrap round.
    slider.setRotaryParameters(1.25f * juce::MathConstants<float>::pi,
                               2.75f * juce::MathConstants<float>::pi, true);
    // A drag of 220 px covers the full range.
    slider.setMouseDragSensitivity(220);
    addAndMakeVisible(slider);

    // The builders pass identifiers of their own layouts; a wrong one leaves a dead dial
    // rather than a crash.
    auto* p = tree.getParameter(parameterID);
    jassert(p != nullptr);
    if (p != nullptr)
    {
        attachment = std::make_unique<SliderLink>(*p, slider);
        // The parameter's default is normalised to 0..1, while the slider wants its own units,
        // hence the conversion. Besides a double click, a single click with alt also returns to
        // it.
        slider.setDoubleClickReturnValue(true, p->convertFrom0to1(p->getDefaultValue()),
                                         juce::ModifierKeys::altModifier);
    }

    // The value text belongs to the knob, not to the slider, so the slider's own repaint would
    // leave it out of date.
    slider.onValueChange = [this] { repaint(); };
    slider.onLearnMenu = [this] { showLearnMenu(link, this); };
}

Knob::~Knob() = default;

void Knob::setAccent(juce::Colour colour, int seed)
{
    accent = colour;
    // Stored as a signed int, so opaque colours come out negative; a reader has to cast back to
    // unsigned to get the ARGB bits.
    slider.getProperties().set("accent", (int) colour.getARGB());
    slider.getProperties().set("seed", seed);
    slider.repaint();
    repaint();
}

void Knob::mouseDown(const juce::MouseEvent& e)
{
    if (isMenuPress(e.mods))
        showLearnMenu(link, this);
}

void Knob::resized()
{
    const int w = getWidth(), h = getHeight(), d = size;
    // The dial sits at the top, centred across, or at the left, centred down. If the knob is
    // smaller than the dial, the excess is split evenly: height 30 with size 40 gives y = -5.
    if (style == Style::standard)
        slider.setBounds((w - d) / 2, (juce::jmin(h, d) - d) / 2, d, d);
    else
        slider.setBounds((juce::jmin(w, d) - d) / 2, (h - d) / 2, d, d);
}

void Knob::paint(juce::Graphics& g)
{
    const float alpha = isEnabled() ? 1.0f : 0.4f;
    const auto value = slider.getTextFromValue(slider.getValue());
    // Everything the two texts depend on; a knob at rest is then a copy of its last picture.
    const auto key = label + "\n" + value + "\n" + juce::String::toHexString((juce::int64) accent.getARGB()) + " "
                   + juce::String::toHexString((juce::int64) col::text.getARGB()) + " "
                   + juce::String::toHexString((juce::int64) col::dim.getARGB()) + " " + juce::String(alpha) + " "
                   + juce::String((int) style) + " " + juce::String(size);
    // Whatever these two painters come to depend on must also go into the key, or an old picture
    // stays on screen. The dial is a child and is not part of it.
    texts.paint(g, *this, key, [&](juce::Graphics& tg) {
        if (style == Style::standard)
            paintStandard(tg, alpha, value);
        else
            paintCompact(tg, alpha, value);
    });
}

void Knob::paintStandard(juce::Graphics& g, float alpha, const juce::String& value)
{
    const int w = getWidth(), h = getHeight(), d = size;
    const bool large = d >= 32;
    // With size 40 and height 71 the caption starts at 44 and the value at 57, ending at 71. At
    // height 50 the caption is cut to 6 px and the value gets none.
    const int y1 = juce::jmin(h, d + 4);
    const int h1 = juce::jmin(13, h - y1);

    g.setColour(accent.withMultipliedAlpha(alpha));
    g.setFont(font(large ? 9.5f : 9.0f, true));
    g.drawText(label, 0, y1, w, h1, juce::Justification::centred, false);

    g.setColour(col::text.withMultipliedAlpha(alpha));
    g.setFont(font(large ? 11.0f : 10.0f, false));
    g.drawText(value, 0, y1 + h1, w, juce::jmin(14, h - y1 - h1), juce::Justification::centred, true);
}

void Knob::paintCompact(juce::Graphics& g, float alpha, const juce::String& value)
{
    const int w = getWidth(), h = getHeight();
    const int x0 = juce::jmin(w, size + 6);
    // 28 is the caption's 13 plus the value's 15, so the pair is centred: height 40 gives t = 6.
    const int t = (h - 28) / 2;

    g.setColour(col::dim.withMultipliedAlpha(alpha));
    g.setFont(font(9.5f, true));
    g.drawText(label, x0, t, w - x0, 13, juce::Justification::centredLeft, false);

    g.setColour(col::text.withMultipliedAlpha(alpha));
    g.setFont(font(11.0f, false));
    g.drawText(value, x0, t + 13, w - x0, 15, juce::Justification::centredLeft, true);
}

void Knob::paintOverChildren(juce::Graphics& g)
{
    const int w = getWidth(), d = size;
    const auto anchor = style == Style::standard
                            ? juce::Rectangle<float>(4.0f, -4.0f, (float) juce::jmax(w, d + 10), 13.0f)
                            : juce::Rectangle<float>((float) (d / 2), -2.0f, (float) juce::jmax(w - d / 2, 0), 13.0f);
    // Drawn after the children so the badge lies over the dial, and outside the kept picture so
    // that blinking does not force the texts to be redrawn.
    drawLearnBadge(g, link, anchor, blink);
}
} // namespace qzui
