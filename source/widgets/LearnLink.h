#pragma once
// The tie between a learnable control and its owner's MIDI-learn store: five callbacks, the
// learn menu they drive, and the badge a knob shows for a learning or assigned controller.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qzui
{
struct LearnLink
{
    std::function<int()> cc;          // assigned controller 0..127, or -1
    std::function<bool()> isLearning; // the store is armed for this control's parameter
    std::function<void()> learn;      // arm learning
    std::function<void()> forget;     // remove every assignment of the parameter
    std::function<void()> cancel;     // disarm learning

    // An empty link (no `cc`) means the control has no learn menu and no learn marks.
    bool empty() const { return !cc; }
};

// The press that opens a control's menu: Ctrl (not the command key) or the right button.
bool isMenuPress(const juce::ModifierKeys& mods);

// Opens the learn menu for `link` on `component`, asynchronously; nothing for an empty link.
// The menu keeps its own copy of the link, so it outlives the control.
void showLearnMenu(LearnLink& link, juce::Component* component);

// Draws the "LEARN" or "CC n" badge at the top right of `anchor`; nothing for an empty link or
// a parameter neither learning nor assigned.
void drawLearnBadge(juce::Graphics& g, LearnLink& link, juce::Rectangle<float> anchor, bool blink);

// The outline a learning toggle or segmented switch draws over itself.
void drawLearnOutline(juce::Graphics& g, juce::Rectangle<float> box, float width, bool blink);
} // namespace qzui
