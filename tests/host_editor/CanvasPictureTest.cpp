/*
 * Checks that the canvas reuses its painted picture until its key or scale changes, and that the
 * copy matches direct painting pixel for pixel. BlockCanvas plugs its own painter and key into the
 * content and counts the painter's calls; render goes through the canvas, while direct bypasses it
 * to give the reference image.
 */
#include "host_editor/Page.h"

#include "support/ComponentImage.h"

#include <gtest/gtest.h>

namespace
{
// A canvas whose still picture is a few hard-edged blocks, so any resampling or offset shows.
struct BlockCanvas
{
    BlockCanvas()
    {
        window.setSize(1224, 819); // the canvas at 0.85 covers 819.4 rows: the picture has whole rows
        window.addAndMakeVisible(content);
        content.setBounds(0, 0, 1440, 964);
        content.painter = [this](juce::Graphics& g) { paintBlocks(g); };
        // The key must carry whatever the painter depends on. Here that is page alone, so changing
        // page is what asks for a new picture.
        content.stillKey = [this] {
            qzd::StillKey key;
            key.page = page;
            return key;
        };
    }

    void paintBlocks(juce::Graphics& g)
    {
        ++paints;
        g.fillAll(juce::Colours::white);
        g.setColour(page == 0 ? juce::Colours::black : juce::Colours::red);
        // The last block, i = 11, spans x 1084 to 1125 and y 684 to 713, inside the canvas. At
        // 0.85 the first left edge falls at 14.45, between pixels, so a shifted copy would blend
        // differently.
        for (int i = 0; i < 12; ++i)
            g.fillRect(juce::Rectangle<float>(17.0f + 97.0f * (float) i, 13.0f + 61.0f * (float) i, 41.0f, 29.0f));
    }

    juce::Image render() { return qztest::renderComponent(window, 1224, 819); }

    // The same blocks painted straight onto the window, at the canvas's scale.
    juce::Image direct()
    {
        juce::Image image(juce::Image::ARGB, 1224, 819, true);
        juce::Graphics g(image);
        g.addTransform(content.getTransform());
        // fillAll paints the whole clip region, so without this limit white would spill past the
        // canvas, which at 0.5 covers only 720 by 482 pixels of the image.
        g.reduceClipRegion(content.getLocalBounds());
        const int before = paints;
        paintBlocks(g);
        // Painting the reference must not count, or the tests could not tell how often the canvas
        // itself painted.
        paints = before;
        return image;
    }

    // Declared before content, so content is destroyed first and leaves its parent while the
    // parent still exists.
    juce::Component window;
    qzd::Content content;
    int page = 0;
    int paints = 0;
};

TEST(HostCanvas, KeepsItsStillPictureUntilWhatItShowsChanges)
{
    BlockCanvas canvas;
    canvas.content.setTransform(juce::AffineTransform::scale(0.85f));

    const auto first = canvas.render();
    EXPECT_EQ(canvas.paints, 1);
    EXPECT_TRUE(qztest::sameImage(first, canvas.direct())) << "copied onto whole pixels, not resampled";
    canvas.render();
    EXPECT_EQ(canvas.paints, 1) << "nothing changed: the picture is copied";

    canvas.page = 1;
    const auto changed = canvas.render();
    EXPECT_EQ(canvas.paints, 2);
    EXPECT_TRUE(qztest::sameImage(changed, canvas.direct()));

    canvas.content.setTransform(juce::AffineTransform::scale(0.5f));
    const auto smaller = canvas.render();
    EXPECT_EQ(canvas.paints, 3) << "a new scale paints a new picture";
    EXPECT_TRUE(qztest::sameImage(smaller, canvas.direct()));
}
} // namespace
