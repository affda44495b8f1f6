#pragma once
// The host editor's clickable rounded button: page tabs, header pills and every action button of the host pages.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qzd
{
class Pill : public juce::Component
{
public:
    Pill(juce::String text, juce::Colour colour);
    ~Pill() override = default;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // A pill is drawn faded while disabled, and the framework does not repaint on that change.
    void enablementChanged() override;

    // Replaces the text and repaints, only when it differs.
    void setTextIfChanged(const juce::String& t);
    // Replaces the lit flag and repaints, only when it differs.
    void setLitIfChanged(bool on);

    juce::String text;
    juce::Colour colour;
    bool lit = false;
    bool solid = false;
    std::function<void()> onClick;
    bool hover = false;
};
} // namespace qzd
