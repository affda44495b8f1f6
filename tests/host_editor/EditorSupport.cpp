/*
 * Provides a throwaway home folder and a processor with its editor for the editor tests. Static
 * initialisers create the folder and point HOME at it, and a static object deletes it at exit.
 * EditorFixture owns the processor and the editor, sets parameters, renders, and steps the timers
 * by hand, while the box helpers search the desktop for alert windows and pump the message loop as
 * they wait.
 */
#include "EditorSupport.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace qzedtest
{
namespace
{
// Runs before main: JUCE reads HOME whenever it resolves the data folder, the Music folder or "~".
std::string makeHome()
{
    // mkdtemp replaces the X's in place, so it needs a writable string; each process gets a folder
    // of its own.
    std::string pattern = "/tmp/qz-editor-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    return pattern;
}

// Order matters here: homePath must exist before setenv reads it, and because it is built before
// removeHomeAtExit it is still alive when that destructor uses it.
const std::string homePath = makeHome();
const int homeSet = setenv("HOME", homePath.c_str(), 1);
// JUCE opens libX11 itself and closes it at shutdown; kept mapped, what it holds stays visible to leak checks.
void* const keptX11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NODELETE);

struct RemoveHomeAtExit
{
    ~RemoveHomeAtExit() { juce::File(homePath).deleteRecursively(); }
} removeHomeAtExit;
} // namespace

// Mentioning the two constants makes them count as used; their work was done when they were
// initialised.
juce::File home()
{
    (void) homeSet;
    (void) keptX11;
    return juce::File(homePath);
}

// Empties the folder but keeps it, since HOME goes on pointing there. Hidden entries such as an
// installed .vst3 folder are meant to go too.
void clearHome()
{
    for (const auto& child : home().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();
}

juce::File dataFolder() { return qzd::PluginCatalog::dataDir(); }
juce::File presetFolder() { return home().getChildFile("Music").getChildFile("QZ-Dorna").getChildFile("Preset"); }
juce::File themeFile() { return dataFolder().getChildFile("tema.txt"); }

juce::File installSynthFixture()
{
    // A VST3 bundle keeps its library at Name.vst3/Contents/architecture/Name.so, so three steps
    // up from the library is the bundle itself.
    const auto source = juce::File(QZ_FIXTURE_SYNTH_SO).getParentDirectory().getParentDirectory().getParentDirectory();
    const auto folder = home().getChildFile(".vst3");
    folder.createDirectory();
    const auto copy = folder.getChildFile(source.getFileName());
    source.copyDirectoryTo(copy);
    return copy;
}

juce::AlertWindow* findBox(const juce::String& title)
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
            if (box->getName() == title)
                return box;
    return nullptr;
}

// Returns false only if the box does not appear within 3 seconds. True means that the button was
// triggered; the wait for the box to close is not reported.
bool pressBoxButton(const juce::String& title, const juce::String& button)
{
    if (!qztest::pumpUntil([&title] { return findBox(title) != nullptr; }, 3000))
        return false;
    findBox(title)->triggerButtonClick(button);
    qztest::pumpUntil([&title] { return findBox(title) == nullptr; }, 3000);
    qztest::pumpFor(20);
    return true;
}

// Closes one box per round and searches afresh each time, because pumping can delete a box or
// bring up another. Ten rounds bound the loop if boxes keep coming.
void closeAllBoxes()
{
    for (int n = 0; n < 10; ++n)
    {
        juce::AlertWindow* box = nullptr;
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0 && box == nullptr;)
            box = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i));
        if (box == nullptr)
            return;
        box->exitModalState(0);
        qztest::pumpFor(20);
    }
}

EditorFixture::EditorFixture(bool open)
{
    processor = std::make_unique<QZDornaProcessor>();
    processor->prepareToPlay(44100.0, 512);
    if (open)
        openEditor();
}

// Boxes and menus go first, while the editor their callbacks may refer to still exists. The editor
// must go before its processor, as JUCE requires, and the shared palette is reset for the next
// test.
EditorFixture::~EditorFixture()
{
    closeAllBoxes();
    juce::PopupMenu::dismissAllActiveMenus();
    qztest::pumpFor(10);
    editor.reset();
    processor->releaseResources();
    processor.reset();
    qzui::col::applyTheme(false);
}

void EditorFixture::openEditor()
{
    // An editor already open is deleted before another is created, so the processor does not have
    // two at once.
    editor.reset();
    editor.reset(dynamic_cast<QZDornaEditor*>(processor->createEditor()));
    editor->setSize(1440, 964);
}

juce::Image EditorFixture::render(const juce::String& screenshotName)
{
    auto image = qztest::renderComponent(*editor, 1440, 964);
    if (screenshotName.isNotEmpty())
        qztest::saveScreenshot(image, "host-" + screenshotName);
    return image;
}

// Takes the value in the parameter's own units, such as 60 for a note, and converts it to the 0 to
// 1 range JUCE expects; listeners are notified as for a host change.
void EditorFixture::set(const juce::String& id, float plain) const
{
    auto* p = param(id);
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

// Gives null if the saved block is not in JUCE's binary XML form.
std::unique_ptr<juce::XmlElement> EditorFixture::savedState() const
{
    juce::MemoryBlock m;
    processor->getStateInformation(m);
    return juce::AudioProcessor::getXmlFromBinary(m.getData(), (int) m.getSize());
}

// Calls the callbacks directly, so it works after stopTimer. The cast gives null when there is no
// embedded editor or it has no timer, and that callback is then skipped.
void EditorFixture::tick(int n)
{
    // The embedded instrument editor has a timer of its own (its preset box, its lights).
    auto* instrumentTimer = dynamic_cast<juce::Timer*>(editor->sorvelEditor.get());
    for (int i = 0; i < n; ++i)
    {
        editor->timerCallback();
        if (instrumentTimer != nullptr)
            instrumentTimer->timerCallback();
    }
}
} // namespace qzedtest
