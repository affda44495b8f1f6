// The application shell: JUCE's standalone window around the processor, with the settings file
// in the program's data folder and, where a JACK server runs, a JACK MIDI input beside the
// MIDI devices of the settings dialog.
#include "platform/JackMidiInput.h"
#include "platform/SettingsFile.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
juce::File dataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile("Tarvenix")
        .getChildFile("QZ-Dorna");
}

class ShellApp final : public juce::JUCEApplication
{
public:
    ShellApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = dataFolder().getFullPathName();
        // JUCE's reader would hang or read past the end on some damaged files, at every start:
        // such a file is set aside before JUCE reads it, and the program starts with defaults.
        qzd::settingsFile::setAsideIfUnreadable(options.getDefaultFile());
        properties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return "QZ-Dorna"; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        window = std::make_unique<juce::StandaloneFilterWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(), false);
        window->setVisible(true);
        openJackMidi();
    }

    void shutdown() override
    {
        // The JACK port feeds the window's player: it goes first, the player after it.
        jackMidi.reset();
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }
        quit();
    }

private:
    void openJackMidi()
    {
        auto& collector = window->pluginHolder->player.getMidiMessageCollector();
        jackMidi = std::make_unique<qzd::JackMidiInput>(
            [&collector](const juce::MidiMessage& m) { collector.addMessageToQueue(m); });
        if (!jackMidi->open(getApplicationName() + " MIDI"))
            jackMidi.reset();
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<qzd::JackMidiInput> jackMidi;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ShellApp();
}
