#pragma once
// One card of the effects page: the effect's name, its painted pictogram, an LED that switches
// the effect's on/off parameter, and a selection outline. A click tells the owner to show the
// effect's controls.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzui
{
class FxTile : public juce::Component
{
public:
    enum class Icon : int { glide = 0, glitch, distortion, tremolo, chorus, echo, delay, reverb, abyss };

    FxTile(juce::AudioProcessorValueTreeState& tree, const juce::String& onParameterID,
           juce::String name, Icon icon, juce::Colour colour);
    ~FxTile() override;

    std::function<void()> onClick; // after every click released inside the tile
    bool selected = false;
    juce::String name;
    Icon icon;
    juce::Colour colour;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment; // repaints on every change

    // The effect is on: its parameter's value in its own units is above 0.5.
    bool isLit() const;

    // The box the pictogram is drawn in, for a tile of the given size.
    static juce::Rectangle<float> pictogramBox(int width, int height);

    // Draws `path` as a painted stroke: a chain of dots about 1.5 px apart whose size and
    // lightness vary along the path.
    static void brush(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width);

    // Draws one pictogram into `box` in the colour `ic`.
    static void drawPictogram(juce::Graphics& g, Icon icon, juce::Rectangle<float> box, juce::Colour ic);

    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    void switchEffect();

    JUCE_DECLARE_NON_COPYABLE(FxTile)
};
} // namespace qzui
