#pragma once
// What the widget tests share: a theme that is undone at the end of a test, the test's own
// parameter tree, and screenshots named by theme.
#include "widgets/LearnLink.h"
#include "widgets/Palette.h"

#include "support/ComponentImage.h"
#include "support/GestureTree.h"

namespace qzwtest
{
// Applies a theme for the life of the object; the palette is light again afterwards.
struct ThemeScope
{
    explicit ThemeScope(bool dark) { qzui::col::applyTheme(dark); }
    ~ThemeScope() { qzui::col::applyTheme(false); }
};

inline const char* themeName(bool dark) { return dark ? "dark" : "light"; }

inline void screenshot(const juce::Image& image, const juce::String& what, bool dark)
{
    qztest::saveScreenshot(image, "widgets-" + what + "-" + themeName(dark));
}

// gain: 0..1 default 0.25; mode: four choices; on: bool; tri: three choices; steps: 0..1 by
// 0.25; wide: -24..24; pos: 0..3 without steps.
inline juce::AudioProcessorValueTreeState::ParameterLayout testLayout()
{
    using namespace juce;
    AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<AudioParameterFloat>(ParameterID{"gain", 1}, "Gain",
                                                     NormalisableRange<float>(0.0f, 1.0f), 0.25f));
    layout.add(std::make_unique<AudioParameterChoice>(ParameterID{"mode", 1}, "Mode",
                                                      StringArray{"A", "B", "C", "D"}, 0));
    layout.add(std::make_unique<AudioParameterBool>(ParameterID{"on", 1}, "On", false));
    layout.add(std::make_unique<AudioParameterChoice>(ParameterID{"tri", 1}, "Tri",
                                                      StringArray{"no", "uno", "due"}, 0));
    layout.add(std::make_unique<AudioParameterFloat>(ParameterID{"steps", 1}, "Steps",
                                                     NormalisableRange<float>(0.0f, 1.0f, 0.25f), 0.0f));
    layout.add(std::make_unique<AudioParameterFloat>(ParameterID{"wide", 1}, "Wide",
                                                     NormalisableRange<float>(-24.0f, 24.0f), 0.0f));
    layout.add(std::make_unique<AudioParameterFloat>(ParameterID{"pos", 1}, "Pos",
                                                     NormalisableRange<float>(0.0f, 3.0f), 0.0f));
    return layout;
}

// An owner's learn store in miniature: what the link reports and which callbacks ran.
struct LearnStore
{
    int cc = -1;
    bool learning = false;
    juce::StringArray calls;

    qzui::LearnLink link()
    {
        return {[this] { return cc; }, [this] { return learning; }, [this] { calls.add("learn"); },
                [this] { calls.add("forget"); }, [this] { calls.add("cancel"); }};
    }
};
} // namespace qzwtest
