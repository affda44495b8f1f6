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
        takeFocus(component);
        pumpFor(20);
    }

    // Gives the component's window the keyboard focus. JUCE closes an open pop-up menu when
    // the process is not the foreground one, which on Linux means one of its windows got the
    // focus; under Xvfb nothing else gives it.
    static void takeFocus(juce::Component& c)
    {
        if (auto* p = c.getPeer())
        {
            p->grabFocus();
            pumpUntil([] { return juce::Process::isForegroundProcess(); }, 500);
        }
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
