#pragma once
// The maker's logo, laid over the editor in proportion to the editor's size; takes no clicks.
#include <juce_gui_basics/juce_gui_basics.h>

class QZStudioLogo : public juce::Component
{
public:
    QZStudioLogo();
    void paint(juce::Graphics& g) override;

    // Places the logo on an editor of the given size (nothing when the image is invalid).
    void placeIn(int editorWidth, int editorHeight);

    float xFraction = 0.33f;
    float yFraction = 0.025f;
    float heightFraction = 0.024f;
    bool plate = true;
    juce::Image image;
};
