#pragma once
// Puts a component into a real window on the desktop (Xvfb in tests) for as long as the
// object lives, so that mouse input and menus reach it the way they reach a user's window.
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"

namespace qztest
{
class OnScreen
{
public:
    OnScreen(juce::Component& c, int width, int height, int x = 60, int y = 60) : component(c)
    {
        component.setBounds(x, y, width, height);
        component.addToDesktop(0);
        component.setVisible(true);
        pumpUntil([this] { return component.isShowing(); }, 2000);
        pumpFor(20);
    }

    ~OnScreen()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpFor(10);
        component.removeFromDesktop();
    }

    juce::ComponentPeer& peer() const { return *component.getPeer(); }

    // What the window shows now, read back from the component (as the window paints it).
    juce::Image snapshot() const
    {
        return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    }

    OnScreen(const OnScreen&) = delete;
    OnScreen& operator=(const OnScreen&) = delete;

private:
    juce::Component& component;
};
} // namespace qztest
