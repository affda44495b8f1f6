#include "hosting/PluginWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qzd
{
namespace
{
// Fixed, whatever theme the host editor shows: many plug-in editors paint with transparent
// edges and expect a light frame behind them.
const juce::Colour windowBackground { 0xffedeae4 };
} // namespace

PluginWindow::PluginWindow(const juce::String& title, juce::Component* content, bool resizable)
    : juce::DocumentWindow(title, windowBackground,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(true);
    setContentOwned(content, true);
    setResizable(resizable, false);
    setAlwaysOnTop(true);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
    toFront(true);
}

PluginWindow::~PluginWindow()
{
    // The framework's editor contract: the processor is told before its editor goes.
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*>(getContentComponent()))
        editor->processor.editorBeingDeleted(editor);
    clearContentComponent();
}

void PluginWindow::closeButtonPressed()
{
    if (!onClose)
        return;
    // Deleting the window from inside its own button handler would pull the ground from
    // under the framework's event dispatch, so the deletion waits for the next message.
    juce::MessageManager::callAsync(onClose);
}
} // namespace qzd
