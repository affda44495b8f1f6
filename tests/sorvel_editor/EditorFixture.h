#pragma once
// What the instrument editor's tests share: the dark theme the host editor gives it, a prepared
// instrument in a private HOME, its editor at the design size, timer ticks on demand, and
// screenshots.
#include "sorvel/SorvelProcessor.h"
#include "sorvel_editor/ParamAccess.h"
#include "sorvel_editor/SorvelEditor.h"
#include "widgets/Palette.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace qzsetest
{
// HOME points at a fresh folder for the life of the object, so the Music folder is private.
class PrivateHome
{
public:
    PrivateHome()
    {
        const char* old = std::getenv("HOME");
        previous = old != nullptr ? old : "";
        setenv("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateHome()
    {
        setenv("HOME", previous.toRawUTF8(), 1);
        folder.getFile().deleteRecursively();
    }
    juce::File home() const { return folder.getFile(); }

private:
    juce::TemporaryFile folder;
    juce::String previous;
    struct Made
    {
        explicit Made(const juce::File& f) { f.createDirectory(); }
    } made { folder.getFile() };
};

struct ThemeScope
{
    explicit ThemeScope(bool dark) { qzui::col::applyTheme(dark); }
    ~ThemeScope() { qzui::col::applyTheme(false); }
};

class EditorTest : public ::testing::Test
{
protected:
    EditorTest()
    {
        instrument.prepareToPlay(48000.0, 512);
        editor = std::make_unique<QZSorvelEditor>(instrument);
        editor->setSize(1440, 900);
    }

    ~EditorTest() override
    {
        editor.reset();
        qztest::pumpFor(10);
    }

    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
    }

    juce::Image render()
    {
        return qztest::renderComponent(*editor, 1440, 900);
    }

    void screenshot(const juce::String& name)
    {
        qztest::saveScreenshot(render(), "sorvel-" + name);
    }

    // Runs one block through the instrument with the given MIDI.
    void process(juce::MidiBuffer& midi, int frames = 512)
    {
        juce::AudioBuffer<float> buffer(2, frames);
        buffer.clear();
        instrument.processBlock(buffer, midi);
    }

    // The widget of this type whose parameter has the identifier (first in building order).
    template <typename Widget>
    Widget* widgetOn(int page, const juce::String& id)
    {
        for (auto* c : editor->pages[(size_t) page].getChildren())
            if (auto* w = dynamic_cast<Widget*>(c); w != nullptr && c->getComponentID() == id)
                return w;
        return nullptr;
    }

    PrivateHome home;
    ThemeScope theme { true };
    QZSorvelProcessor instrument;
    std::unique_ptr<QZSorvelEditor> editor;
};
} // namespace qzsetest
