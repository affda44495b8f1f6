#pragma once
// A desktop window without a display: a component placed in it collects the areas its
// repaint() calls ask for, and paintPending() paints exactly those into the window's picture,
// the way a window's repaint manager does. What a timer tick costs on screen, measured without a
// screen; and whether the areas asked for were enough, against a picture painted whole.
#include <juce_gui_basics/juce_gui_basics.h>

namespace qztest
{
class RecordingPeer : public juce::ComponentPeer
{
public:
    RecordingPeer(juce::Component& c, int peerFlags) : juce::ComponentPeer(c, peerFlags) {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible(bool) override {}
    void setTitle(const juce::String&) override {}
    void setBounds(const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised(bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon(const juce::Image&) override {}
    bool contains(juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains(p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop(bool) override { return false; }
    void toFront(bool) override {}
    void toBehind(juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint(const juce::Rectangle<int>& area) override { pending.add(area.getIntersection(bounds.withZeroOrigin())); }
    void performAnyPendingRepaintsNow() override { paintPending(); }
    void setAlpha(float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

    // Paints the areas asked for since the last call; the pixels they cover, for the report.
    juce::int64 paintPending()
    {
        juce::int64 pixels = 0;
        if (!pending.isEmpty())
        {
            if (image.getWidth() != bounds.getWidth() || image.getHeight() != bounds.getHeight())
                image = juce::Image(juce::Image::RGB, std::max(1, bounds.getWidth()), std::max(1, bounds.getHeight()), true);
            for (const auto& r : pending)
                pixels += (juce::int64) r.getWidth() * r.getHeight();
            juce::LowLevelGraphicsSoftwareRenderer context(image, {}, pending);
            pending.clear();
            handlePaint(context);
        }
        return pixels;
    }

    // The window's picture, made of every area painted so far.
    const juce::Image& picture() const { return image; }

    // The whole window painted now into a picture of its own; the pending areas stay pending.
    juce::Image paintWhole()
    {
        juce::Image whole(juce::Image::RGB, std::max(1, bounds.getWidth()), std::max(1, bounds.getHeight()), true);
        juce::LowLevelGraphicsSoftwareRenderer context(whole);
        handlePaint(context);
        return whole;
    }

private:
    juce::Rectangle<int> bounds;
    juce::RectangleList<int> pending;
    juce::Image image;
};

// The window: holds one component at its size; its peer is a RecordingPeer.
class RecordingWindow : public juce::Component
{
public:
    RecordingWindow(juce::Component& content, int width, int height)
    {
        setBounds(0, 0, width, height);
        addAndMakeVisible(content);
        content.setBounds(0, 0, width, height);
        addToDesktop(0);
        setVisible(true);
    }
    ~RecordingWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

    RecordingPeer& peer() { return *static_cast<RecordingPeer*>(getPeer()); }

private:
    juce::ComponentPeer* createNewPeer(int peerFlags, void*) override { return new RecordingPeer(*this, peerFlags); }
};
} // namespace qztest
