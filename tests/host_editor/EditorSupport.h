#pragma once
// What the host editor tests share: a private home folder for the whole test process (data folder, Music
// folder and "~/.vst3" are the test's own), a processor with its editor at design size, and helpers to find
// the message boxes that the editor opens asynchronously.
#include "host/QZDornaProcessor.h"
#include "host_editor/QZDornaEditor.h"
#include "widgets/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qzedtest
{
juce::File home();
// Empties the home folder.
void clearHome();
juce::File dataFolder();
juce::File presetFolder();
juce::File themeFile();

// Copies the synth fixture's bundle into "~/.vst3".
juce::File installSynthFixture();

// The open message box with this title, or null.
juce::AlertWindow* findBox(const juce::String& title);
// Waits for the box, presses one of its buttons; false when there was no such box.
bool pressBoxButton(const juce::String& title, const juce::String& button);
void closeAllBoxes();

struct EditorFixture
{
    std::unique_ptr<QZDornaProcessor> processor;
    std::unique_ptr<QZDornaEditor> editor;

    explicit EditorFixture(bool open = true);
    ~EditorFixture();

    void openEditor();
    // The editor at 1440 x 964, one design unit one pixel.
    juce::Image render(const juce::String& screenshotName = {});
    juce::Point<int> toEditor(juce::Point<int> canvas) const { return canvas; }
    juce::RangedAudioParameter* param(const juce::String& id) const { return processor->apvts.getParameter(id); }
    float value(const juce::String& id) const { return processor->apvts.getRawParameterValue(id)->load(); }
    void set(const juce::String& id, float plain) const;
    // The session as the processor saves it, as XML.
    std::unique_ptr<juce::XmlElement> savedState() const;
    // Runs the editor's timer and the embedded instrument editor's, as the message loop would.
    void tick(int n = 1);
};
} // namespace qzedtest
