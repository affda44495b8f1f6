#pragma once
// A clickable rounded label with a lit state, for the Sorvel editor's commands and choices.
#include <juce_gui_basics/juce_gui_basics.h>

namespace qzui
{
class Pill : public juce::Component
{
public:
    Pill(juce::String text, juce::Colour colour);
    ~Pill() override;

    std::function<void()> onClick;      // plain click released inside
    std::function<void()> onRightClick; // Ctrl-click or right-click released inside
    juce::String text;
    juce::Colour colour; // fill and outline when lit
    bool on = false;     // set by the owner, which repaints
    bool hover = false;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE(Pill)
};

// Whether a release lands inside a component, in whole pixels.
bool releasedInside(const juce::MouseEvent& e, const juce::Component& c);
} // namespace qzui
