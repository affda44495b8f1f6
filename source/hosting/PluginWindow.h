#pragma once
// The desktop window that shows a hosted instrument's own editor (or the generic one).
// The slot owns it; the close button only asks the slot, later, to delete it.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qzd
{
class PluginWindow : public juce::DocumentWindow
{
public:
    // Takes ownership of content and shows the window centred and on top.
    PluginWindow(const juce::String& title, juce::Component* content, bool resizable);
    ~PluginWindow() override;

    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE(PluginWindow)
};
} // namespace qzd
