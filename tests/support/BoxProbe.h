#pragma once
// Finds the message box (JUCE's alert window) that is open on the desktop, reads its buttons
// and presses them. Boxes open asynchronously: the helpers pump the message loop until the box
// is there and until a press has reached its callback.
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"

namespace qztest
{
// The open box with this title, or any open box when the title is empty.
inline juce::AlertWindow* openBox(const juce::String& title = {})
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            if (title.isEmpty() || box->getName() == title)
                return box;
    return nullptr;
}

inline bool waitForBox(const juce::String& title = {}, int timeoutMs = 3000)
{
    return pumpUntil([&title] { return openBox(title) != nullptr; }, timeoutMs);
}

// The captions of the box's buttons, left to right as added.
inline juce::StringArray boxButtons(const juce::String& title = {})
{
    juce::StringArray names;
    if (auto* box = openBox(title))
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child))
                names.add(button->getButtonText());
    return names;
}

// Presses the button with this caption and waits until the box has closed; false when there is
// no such box.
inline bool pressBoxButton(const juce::String& title, const juce::String& button)
{
    if (!waitForBox(title))
        return false;
    openBox(title)->triggerButtonClick(button);
    pumpUntil([&title] { return openBox(title) == nullptr; }, 3000);
    pumpFor(20);
    return true;
}

// Closes every open box as a dismissal (result 0).
inline void closeBoxes()
{
    for (int n = 0; n < 20; ++n)
    {
        auto* box = openBox();
        if (box == nullptr)
            return;
        box->exitModalState(0);
        pumpFor(20);
    }
}
} // namespace qztest
