/*
 * Opens the MIDI-learn menu and paints the marks that show a control's learn state. The menu reads
 * the link's state once, as it is built, and the user's choice arrives later in a callback that
 * runs one of the link's functions. The drawing functions read what they need at each paint and
 * keep nothing, so the caller repaints to show a change and drives the blinking.
 */
#include "widgets/LearnLink.h"

#include "widgets/Palette.h"

namespace qzui
{
namespace
{
// Ids start at 1 because JUCE reports 0 when a popup menu is dismissed without a choice.
enum MenuItem { learnItem = 1, forgetItem = 2, cancelItem = 3 };

void act(const LearnLink& link, int result)
{
    // The nullptr arm makes this expression a temporary std::function, which the const reference
    // keeps alive until the function returns. It is empty for a dismissed menu or a callback the
    // owner left unset, and then nothing runs.
    const auto& call = result == learnItem    ? link.learn
                       : result == forgetItem ? link.forget
                       : result == cancelItem ? link.cancel
                                              : nullptr;
    if (call)
        call();
}
} // namespace

bool isMenuPress(const juce::ModifierKeys& mods)
{
    return mods.isCtrlDown() || mods.isRightButtonDown();
}

void showLearnMenu(LearnLink& link, juce::Component* component)
{
    if (link.empty())
        return;
    const int n = link.cc();
    juce::PopupMenu menu;
    menu.addSectionHeader(n < 0 ? juce::String("Nessun CC assegnato") : "Assegnato al CC " + juce::String(n));
    if (link.isLearning && link.isLearning())
        menu.addItem(cancelItem, "Annulla MIDI Learn");
    else
        menu.addItem(learnItem, "MIDI Learn: muovi un controllo MIDI");
    // With n at -1 the item is still listed but disabled, as there is nothing to remove.
    menu.addItem(forgetItem, "Rimuovi assegnazione", n >= 0);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(component),
                       [copy = link](int result) { act(copy, result); });
}

void drawLearnBadge(juce::Graphics& g, LearnLink& link, juce::Rectangle<float> anchor, bool blink)
{
    if (link.empty())
        return;
    // `isLearning` may be unset, and calling an empty std::function throws, so it is tested first.
    const bool learning = link.isLearning && link.isLearning();
    const int n = link.cc();
    if (!learning && n < 0)
        return;

    const juce::String text = learning ? juce::String("LEARN") : "CC " + juce::String(n);
    const auto badgeFont = font(8.5f, true);
    const float width = badgeFont.getStringWidthFloat(text) + 8.0f;
    const juce::Rectangle<float> badge(anchor.getRight() - width, anchor.getY(), width, 13.0f);

    // Only a learning badge alternates between filled and outlined; an assigned CC is filled
    // whatever `blink` says.
    if (blink || !learning)
    {
        g.setColour(col::amber);
        g.fillRoundedRectangle(badge, 3.0f);
        g.setColour(col::onAccent);
    }
    else
    {
        g.setColour(col::amber.withAlpha((juce::uint8) 0x59));
        g.drawRoundedRectangle(badge, 3.0f, 1.0f);
        g.setColour(col::amber);
    }
    g.setFont(badgeFont);
    g.drawText(text, badge, juce::Justification::centred, false);
}

void drawLearnOutline(juce::Graphics& g, juce::Rectangle<float> box, float width, bool blink)
{
    g.setColour(blink ? col::amber : col::amber.withAlpha((juce::uint8) 0x4c));
    g.drawRoundedRectangle(box, 5.0f, width);
}
} // namespace qzui
