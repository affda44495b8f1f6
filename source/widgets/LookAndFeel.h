#pragma once
// Gives the framework's standard controls the program's look: palette colours for menus,
// tooltips and bubbles, plain and tab buttons, rounded combo boxes and the hand-painted dial.
#include <juce_gui_basics/juce_gui_basics.h>

namespace qzui
{
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Copies the palette's current values into the colour table.
    LookAndFeel();
    ~LookAndFeel() override;

    // Sets the colour table entries that come from the palette again, for an owner that
    // applies a theme after building its look and feel.
    void applyPaletteColours();

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& background,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool down, int buttonX,
                      int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float position,
                          float startAngle, float endAngle, juce::Slider&) override;
};

// Makes a look and feel the process's default while it lives. JUCE 7.0.5 draws a popup menu in the
// default look and feel whatever its target component, and a message box without an associated
// component too, so an editor holding one of these has its menus and boxes drawn in its colours.
// On the message thread only; scopes may nest, the latest wins, and the default goes back to the
// previous one (JUCE's own at the last) when a scope ends, in any order.
class DefaultLookAndFeel
{
public:
    explicit DefaultLookAndFeel(juce::LookAndFeel& lookAndFeel);
    ~DefaultLookAndFeel();

    DefaultLookAndFeel(const DefaultLookAndFeel&) = delete;
    DefaultLookAndFeel& operator=(const DefaultLookAndFeel&) = delete;

private:
    juce::LookAndFeel& held;
};

// The rounded box every control of the kit draws in: its bounds inset by half a pixel.
juce::Rectangle<float> roundedBox(int width, int height);

// The colour a component carries in the ARGB property `name`, or `fallback` when absent.
juce::Colour colourProperty(const juce::Component&, const juce::Identifier& name,
                            juce::Colour fallback);
} // namespace qzui
