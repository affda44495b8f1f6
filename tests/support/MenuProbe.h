#pragma once
// Finds the pop-up menu that is open on the desktop, reads its items and picks or dismisses
// them. Menus open asynchronously: the helpers pump the message loop until the menu is there
// and until a pick has reached the menu's callback.
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"
#include "support/OnScreen.h"

#include <vector>

namespace qztest
{
struct MenuItem
{
    juce::String text;
    bool header = false;  // a section header: shown, never selectable
    bool enabled = false; // can be picked
};

inline juce::Component* openMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->isVisible())
            if (auto* h = c->getAccessibilityHandler(); h != nullptr && h->getRole() == juce::AccessibilityRole::popupMenu)
                return c;
    return nullptr;
}

// Waits for a menu to open, then keeps the process in the foreground while the focus moves
// to the menu's window (JUCE dismisses a menu of a background process).
inline bool waitForMenu(int timeoutMs = 2000)
{
    if (!pumpUntil([] { return openMenu() != nullptr; }, timeoutMs))
        return false;
    for (int i = 0; i < 10; ++i)
    {
        auto* menu = openMenu();
        if (menu == nullptr)
            return false;
        if (!juce::Process::isForegroundProcess())
            OnScreen::takeFocus(*menu);
        pumpFor(5);
    }
    return openMenu() != nullptr;
}

// The open menu's items in order, separators left out; empty when no menu is open.
inline std::vector<MenuItem> menuItems()
{
    std::vector<MenuItem> items;
    if (auto* menu = openMenu())
        for (auto* child : menu->getChildren())
        {
            auto* h = child->getAccessibilityHandler();
            if (h == nullptr || h->getTitle().isEmpty())
                continue;
            const bool pressable = h->getActions().contains(juce::AccessibilityActionType::press);
            items.push_back({h->getTitle(), !pressable && h->getRole() == juce::AccessibilityRole::menuItem, pressable});
        }
    return items;
}

// Picks the enabled item with this text and waits until the menu has closed; false when there
// is no such item.
inline bool pickMenuItem(const juce::String& text)
{
    if (auto* menu = openMenu())
        for (auto* child : menu->getChildren())
            if (auto* h = child->getAccessibilityHandler(); h != nullptr && h->getTitle() == text)
                if (h->getActions().invoke(juce::AccessibilityActionType::press))
                {
                    pumpUntil([] { return openMenu() == nullptr; }, 2000);
                    pumpFor(20);
                    return true;
                }
    return false;
}

// Closes every open menu as a click elsewhere would, and lets its callback run.
inline void dismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil([] { return openMenu() == nullptr; }, 2000);
    pumpFor(20);
}
} // namespace qztest
