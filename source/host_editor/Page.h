#pragma once
// One page of the host editor: rounded cards with an accent bar, title and subtitle, drawn under the page's
// controls, and an optional highlight frame under them. The design canvas that holds the header and pages too,
// and paints the still picture under them once into an image.
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/KeptPicture.h"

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

    bool operator==(const CardInfo& o) const
    {
        return title == o.title && subtitle == o.subtitle && area == o.area && colour == o.colour;
    }
};

class Page : public juce::Component
{
public:
    ~Page() override = default;
    void paint(juce::Graphics& g) override;

    // Set when the canvas holding the page paints its cards into the picture it keeps: the page then
    // paints nothing itself.
    bool cardsOnCanvas = false;

    // The highlight frame and the cards, in the page's own coordinates.
    void paintCards(juce::Graphics& g) const;

    std::vector<CardInfo> cards;
    juce::Rectangle<int> highlight;
    juce::Colour highlightColour;
};

// Everything the canvas's still picture shows, compared whole at every paint.
struct StillKey
{
    int page = -1;
    std::vector<CardInfo> cards;
    juce::Rectangle<int> highlight;
    juce::Colour highlightColour;
    std::vector<juce::uint32> colours;

    bool operator==(const StillKey& o) const
    {
        return page == o.page && cards == o.cards && highlight == o.highlight && highlightColour == o.highlightColour
            && colours == o.colours;
    }
};

// The 1440 x 964 canvas. Its painter draws the still picture under every child (the header's backdrop
// and texts, the shown page's cards); that is painted once into an image at the screen's pixel scale
// and copied from then on, until the key it was painted for or the size changes.
class Content : public juce::Component
{
public:
    ~Content() override = default;
    void paint(juce::Graphics& g) override;

    std::function<void(juce::Graphics&)> painter;
    std::function<StillKey()> stillKey;

private:
    qzui::WholePicture still;
    StillKey stillPaintedFor;
};

// Width of a text in a font, as the painters measure it.
float textWidth(const juce::Font& font, const juce::String& text);
} // namespace qzd
