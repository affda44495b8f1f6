#pragma once
// Mouse gestures sent through the window's peer, so JUCE's own mouse input source turns them
// into enter, down, drag, up, double-click and wheel events for the component under the
// pointer, exactly as for a user. The target must be showing in a window (see OnScreen.h).
// Coordinates are in the target's own pixels.
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"

namespace qztest
{
inline const juce::ModifierKeys noKeys{};
inline const juce::ModifierKeys ctrl{juce::ModifierKeys::ctrlModifier};
inline const juce::ModifierKeys alt{juce::ModifierKeys::altModifier};
inline const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};
inline const juce::ModifierKeys command{juce::ModifierKeys::commandModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

class Mouse
{
public:
    explicit Mouse(juce::Component& targetComponent) : target(targetComponent)
    {
        // Well past any earlier click, so the first press here is never a double click.
        clock() += 1000;
    }

    ~Mouse() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }

    Mouse& move(float x, float y)
    {
        at = {x, y};
        send(keys);
        return *this;
    }

    // Presses at (x, y): the left button unless `mods` holds the right or middle button;
    // keyboard modifiers in `mods` stay held until the release. Every press comes long after
    // the one before, so only doubleClick makes double clicks.
    Mouse& press(float x, float y, juce::ModifierKeys mods = noKeys)
    {
        clock() += 1000;
        return pressNow(x, y, mods);
    }

    // Presses at once, without the pause press() leaves: the second press of a double click.
    Mouse& pressNow(float x, float y, juce::ModifierKeys mods = noKeys)
    {
        keys = mods.withoutMouseButtons();
        button = mods.isAnyMouseButtonDown() ? juce::ModifierKeys(mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers)
                                              : juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        at = {x, y};
        send(keys);
        send(keys.withFlags(button.getRawFlags()));
        return *this;
    }

    // Moves the held pointer by (dx, dy) in `steps` equal moves.
    Mouse& drag(float dx, float dy, int steps = 8)
    {
        const auto from = at;
        for (int i = 1; i <= steps; ++i)
        {
            at = from + juce::Point<float>(dx, dy) * ((float) i / (float) steps);
            send(keys.withFlags(button.getRawFlags()));
        }
        return *this;
    }

    Mouse& release()
    {
        send(keys);
        keys = noKeys;
        juce::ModifierKeys::currentModifiers = keys;
        return *this;
    }

    Mouse& click(float x, float y, juce::ModifierKeys mods = noKeys) { return press(x, y, mods).release(); }

    Mouse& doubleClick(float x, float y, juce::ModifierKeys mods = noKeys)
    {
        click(x, y, mods);
        return pressNow(x, y, mods).release();
    }

    // One wheel step: deltaY > 0 is the wheel pushed away from the user.
    Mouse& wheel(float x, float y, float deltaY, juce::ModifierKeys mods = noKeys)
    {
        at = {x, y};
        send(mods);
        juce::MouseWheelDetails wheelDetails{0.0f, deltaY, false, false, false};
        peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, inPeer(), tick(), wheelDetails);
        juce::ModifierKeys::currentModifiers = noKeys;
        return *this;
    }

private:
    juce::ComponentPeer& peer() const
    {
        auto* p = target.getPeer();
        jassert(p != nullptr); // the target is not in a window
        return *p;
    }

    juce::Point<float> inPeer() const { return peer().getComponent().getLocalPoint(&target, at); }

    // Event times run on one clock for every Mouse of the process, always forwards.
    static juce::int64& clock()
    {
        static juce::int64 now = juce::Time::currentTimeMillis() + 10000;
        return now;
    }

    static juce::int64 tick() { return clock() += 10; }

    void send(juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, tick());
    }

    juce::Component& target;
    juce::Point<float> at;
    juce::ModifierKeys keys, button;
};
} // namespace qztest
