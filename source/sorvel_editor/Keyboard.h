#pragma once
// The on-screen keyboard along the bottom of the instrument's editor: plays notes into the
// instrument's keyboard state and lights the notes that state holds.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "sorvel/KeyboardState.h"
#include "widgets/KeptPicture.h"

#include <array>

namespace qzui
{
class Keyboard : public juce::Component
{
public:
    Keyboard(qzsg::KeyboardState& keyboardState, int low, int high);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override { play(e); }
    void mouseDrag(const juce::MouseEvent& e) override { play(e); }
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    void play(const juce::MouseEvent& e);
    // The key under a point, -1 for none.
    int keyAt(juce::Point<float> p) const;
    float whiteWidth() const;
    float velocityAt(float y) const;

    qzsg::KeyboardState& state;
    int lowNote = 24, highNote = 96;
    int current = -1;
    std::array<bool, 128> held {};

private:
    WholePicture resting; // the keyboard with no key down, at the last paint's pixel scale
    void paintKeys(juce::Graphics& g);
    void release();
    int whiteCount() const;
    // Left edge of the black key n (which follows a white key).
    float blackLeft(int note) const;
};
} // namespace qzui
