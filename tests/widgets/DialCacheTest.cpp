/*
 * Paints a widget, changes it, paints it again and compares the result with a second widget that
 * got the same change before its first painting. One fixture wraps a bare slider and the other a
 * whole knob, and a table of changes drives each comparison; every row builds its own pair of
 * widgets. The last test has no table: it paints a dial inside a scaled parent and measures how
 * far the picture lies from one made by calling paintDial directly.
 */
#include "WidgetFixtures.h"
#include "widgets/Dial.h"
#include "widgets/Knob.h"
#include "widgets/LookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace qzui;
// Radians clockwise from the top: 1.25 pi is 225 degrees, the lower left, and 2.75 pi is 495
// degrees, a full turn past 135, the lower right. The sweep is 270 degrees with its middle, 2 pi,
// straight up.
constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;

// The slider only refers to the look it is given, so lookAndFeel is declared first to outlive it,
// and the destructor detaches it before either member goes.
struct KeptDial
{
    KeptDial()
    {
        slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setRotaryParameters(startAngle, endAngle, true);
        slider.setRange(0.0, 1.0);
        slider.setValue(0.3, juce::dontSendNotification);
        slider.setLookAndFeel(&lookAndFeel);
    }
    ~KeptDial() { slider.setLookAndFeel(nullptr); }

    juce::Image render(int size) { return qztest::renderComponent(slider, size, size, col::card); }

    LookAndFeel lookAndFeel;
    juce::Slider slider;
};

// A dial painted once and then changed must look exactly like a dial that was set up that way
// from the start: a picture kept from before the change would show the old state.
TEST(DialPicture, KeptPictureFollowsWhatTheDialShows)
{
    // size and dark belong to the change as well: the first painting is at 44 pixels and outside
    // the theme scope, the second uses the row's values. That is why the size and theme rows have
    // empty functions.
    struct Case
    {
        const char* what;
        std::function<void(juce::Slider&)> change;
        int size = 44;
        bool dark = false;
    };
    const std::vector<Case> cases{
        {"value", [](juce::Slider& s) { s.setValue(0.8, juce::dontSendNotification); }},
        {"enabled", [](juce::Slider& s) { s.setEnabled(false); }},
        {"accent", [](juce::Slider& s) { s.getProperties().set("accent", (int) 0xff1d5e92); }},
        {"seed", [](juce::Slider& s) { s.getProperties().set("seed", 91); }},
        {"size", [](juce::Slider&) {}, 60},
        {"theme", [](juce::Slider&) {}, 44, true},
    };
    for (const auto& c : cases)
    {
        KeptDial changed;
        // The returned image is dropped on purpose; the call is there to have the dial painted
        // once in its old state. Without it both sides would be first paintings, and a stale
        // picture could not show up.
        changed.render(44);
        qzwtest::ThemeScope theme(c.dark);
        c.change(changed.slider);
        const auto after = changed.render(c.size);

        KeptDial fresh;
        c.change(fresh.slider);
        EXPECT_TRUE(qztest::sameImage(after, fresh.render(c.size))) << c.what;
    }
}

// The same for a knob's caption and value text, kept apart from its dial.
TEST(DialPicture, KnobTextsFollowWhatTheyShow)
{
    // params is declared before knob because the knob is built from params.tree. knob is declared
    // last, so it is destroyed while its parent, the look and the parameters still exist.
    struct Rig
    {
        Rig() : knob(params.tree, "wide", "VOLUME", Knob::Style::standard, 44)
        {
            parent.setLookAndFeel(&lookAndFeel);
            parent.addAndMakeVisible(knob);
            knob.setAccent(juce::Colour(0xffb3291d), 5); // the same whatever theme the rig was built in
        }
        ~Rig() { parent.setLookAndFeel(nullptr); }
        juce::Image render()
        {
            knob.setBounds(0, 0, 80, 76);
            return qztest::renderComponent(parent, 80, 76, col::card);
        }
        qztest::GestureTree params{qzwtest::testLayout()};
        LookAndFeel lookAndFeel;
        juce::Component parent;
        Knob knob;
    };
    struct Case
    {
        const char* what;
        std::function<void(Rig&)> change;
        bool dark = false;
    };
    const std::vector<Case> cases{
        {"value text", [](Rig& r) { r.params.set("wide", 0.9f); }},
        {"caption", [](Rig& r) { r.knob.label = "TONO"; }},
        {"accent", [](Rig& r) { r.knob.setAccent(col::blu, 11); }},
        {"enabled", [](Rig& r) { r.knob.setEnabled(false); }},
        {"theme", [](Rig&) {}, true},
    };
    for (const auto& c : cases)
    {
        Rig changed;
        changed.render();
        qzwtest::ThemeScope theme(c.dark);
        c.change(changed);
        const auto after = changed.render();

        Rig fresh;
        c.change(fresh);
        EXPECT_TRUE(qztest::sameImage(after, fresh.render())) << c.what;
    }
}

// Sum of channel differences over the dial's square of an image.
long difference(const juce::Image& a, const juce::Image& b)
{
    long sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            sum += std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen())
                 + std::abs(p.getBlue() - q.getBlue());
        }
    return sum;
}

// At the default window scale a dial's origin falls between device pixels. The kept picture must
// land where painting the dial directly would put it, not up to a pixel off or resampled.
TEST(DialPicture, LandsOnTheDialsOwnPixelsBetweenWholePixels)
{
    constexpr float scale = 0.85f;
    // Scaled by 0.85, the origin (33, 17) lands at (28.05, 14.45), between device pixels on both
    // axes.
    const juce::Rectangle<int> bounds(33, 17, 44, 44);
    const juce::Rectangle<float> area(0.0f, 0.0f, 44.0f, 44.0f);

    KeptDial dial;
    juce::Component window, canvas;
    window.setSize(100, 100);
    window.addAndMakeVisible(canvas);
    canvas.setBounds(0, 0, 100, 100);
    canvas.setTransform(juce::AffineTransform::scale(scale));
    canvas.addAndMakeVisible(dial.slider);
    dial.slider.setBounds(bounds);
    const auto kept = qztest::renderComponent(window, 100, 100, col::card);

    const float position = (float) dial.slider.valueToProportionOfLength(dial.slider.getValue());
    // The shift is added inside the scale, so it is in unscaled units: 0.5 / 0.85 is about 0.588,
    // which comes out as half a device pixel. The clip is set before the shift and stays on the
    // dial's own bounds.
    auto direct = [&](float shift) {
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        g.fillAll(col::card);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.setOrigin(bounds.getPosition());
        g.reduceClipRegion(0, 0, bounds.getWidth(), bounds.getHeight());
        g.addTransform(juce::AffineTransform::translation(shift, shift));
        paintDial(g, layoutDial(area, position, startAngle, endAngle, col::amber, 7, true));
        return image;
    };
    const auto inPlace = direct(0.0f);
    const auto halfPixelOff = direct(0.5f / scale);
    // The limit is relative: the kept picture must be more than four times closer to the direct
    // painting than one half a pixel off is.
    EXPECT_LT(difference(kept, inPlace) * 4, difference(halfPixelOff, inPlace));
}
} // namespace
