#include "EditorSupport.h"

#include "sorvel_editor/SorvelEditor.h"
#include "support/ComponentImage.h"

#include <gtest/gtest.h>

namespace
{
// Every page at design size in both themes, written as pictures when scripts/screenshots.sh asks for them; the
// check is that a page paints something of its own over the header's background.
TEST(HostEditorPages, EachPagePaintsInBothThemes)
{
    const char* names[] = { "mix", "sorvel", "strumento-a", "strumento-b", "paletta" };
    for (const bool dark : { true, false })
    {
        qzedtest::clearHome();
        if (!dark)
        {
            qzedtest::dataFolder().createDirectory();
            qzedtest::themeFile().replaceWithText("chiaro", false, false, nullptr);
        }
        qzedtest::EditorFixture fx;
        fx.editor->stopTimer();
        fx.tick(8);
        juce::Image previous;
        for (int p = 0; p < 5; ++p)
        {
            fx.editor->showPage(p);
            fx.editor->eqGraph->update();
            fx.tick(2); // what the timers fill in on the page just shown: preset box, last-touched line
            if (p == 1)
            {
                auto* sorvel = dynamic_cast<QZSorvelEditor*>(fx.editor->sorvelEditor.get());
                ASSERT_NE(sorvel, nullptr);
                EXPECT_EQ(sorvel->presetBox.getText(), "Iniziale - quinte e ottave");
            }
            if (p == 4)
            {
                EXPECT_EQ(fx.editor->lastTouchedLabel.getText(), "muovi un controllo per sceglierlo...");
            }
            const auto image = fx.render(juce::String("page-") + juce::String(p) + "-" + names[p] + (dark ? "" : "-light"));
            if (previous.isValid())
            {
                EXPECT_GT(qztest::differingPixels(image, previous), 10000) << names[p];
            }
            previous = image;
        }
    }
}
} // namespace
