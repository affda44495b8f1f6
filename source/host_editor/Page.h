#pragma once
// One page of the host editor: rounded cards with an accent bar, title and subtitle, drawn under the page's
// controls, and an optional highlight frame under them. The design canvas that holds the header and pages too.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qzd
{
struct CardInfo
{
    juce::String title;
    juce::String subtitle;
    juce::Rectangle<int> area;
    juce::Colour colour;
};

class Page : public juce::Component
{
public:
    ~Page() override = default;
    void paint(juce::Graphics& g) override;

    std::vector<CardInfo> cards;
    juce::Rectangle<int> highlight;
    juce::Colour highlightColour;
};

// The 1440 x 964 canvas; its painter draws under every child.
class Content : public juce::Component
{
public:
    ~Content() override = default;
    void paint(juce::Graphics& g) override;

    std::function<void(juce::Graphics&)> painter;
};

// Width of a text in a font, as the painters measure it.
float textWidth(const juce::Font& font, const juce::String& text);
} // namespace qzd
