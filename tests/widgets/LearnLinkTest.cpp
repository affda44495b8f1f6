/*
 * Exercises the MIDI learn popup menu and the badge that shows its state. The menu tests hand
 * showLearnMenu a link, usually taken from a LearnStore, then read or pick items through the menu
 * probe; the store's list of calls tells which callback ran. The badge tests draw into a
 * transparent or card-coloured image and read single pixels. A menu stays open after the call that
 * shows it, so a test waits for it before looking, and it has to be gone before the next one
 * opens.
 */
#include "WidgetFixtures.h"

#include "support/MenuProbe.h"
#include "support/OnScreen.h"

#include <gtest/gtest.h>

namespace
{
using namespace qzui;
using qzwtest::LearnStore;

const juce::String learnText = "MIDI Learn: muovi un controllo MIDI";

TEST(LearnMenu, ItemsFollowTheStore)
{
    // The header and the removal item depend on cc, the second item on learning alone: at {64,
    // true} the menu still names CC 64 and still offers removal while a learn runs. A cc of -1
    // means none, but 0 is a real controller, so a check for cc > 0 would fail the second row.
    struct Case { int cc; bool learning; const char* header; const char* second; bool removeEnabled; };
    const std::vector<Case> cases{
        {-1, false, "Nessun CC assegnato", "MIDI Learn: muovi un controllo MIDI", false},
        {0, false, "Assegnato al CC 0", "MIDI Learn: muovi un controllo MIDI", true},
        {127, false, "Assegnato al CC 127", "MIDI Learn: muovi un controllo MIDI", true},
        {64, true, "Assegnato al CC 64", "Annulla MIDI Learn", true},
        {-1, true, "Nessun CC assegnato", "Annulla MIDI Learn", false},
    };
    juce::Component target;
    qztest::OnScreen window(target, 60, 30);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.header);
        LearnStore store{c.cc, c.learning, {}};
        auto link = store.link();
        showLearnMenu(link, &target);
        ASSERT_TRUE(qztest::waitForMenu());
        const auto items = qztest::menuItems();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].text, c.header);
        EXPECT_TRUE(items[0].header);
        EXPECT_EQ(items[1].text, c.second);
        EXPECT_TRUE(items[1].enabled);
        EXPECT_EQ(items[2].text, "Rimuovi assegnazione");
        EXPECT_EQ(items[2].enabled, c.removeEnabled);
        // The menu has to go before the next round, or waitForMenu could be satisfied by this
        // case's menu and its texts would be compared with the wrong row.
        qztest::dismissMenus();
        EXPECT_TRUE(store.calls.isEmpty()) << "dismissing the menu changes nothing";
    }
}

TEST(LearnMenu, EachItemCallsItsCallback)
{
    struct Case { int cc; bool learning; const char* item; const char* call; };
    const std::vector<Case> cases{{-1, false, "MIDI Learn: muovi un controllo MIDI", "learn"},
                                  {3, false, "Rimuovi assegnazione", "forget"},
                                  {3, true, "Annulla MIDI Learn", "cancel"}};
    juce::Component target;
    qztest::OnScreen window(target, 60, 30);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        LearnStore store{c.cc, c.learning, {}};
        auto link = store.link();
        showLearnMenu(link, &target);
        ASSERT_TRUE(qztest::waitForMenu());
        link = {}; // the menu holds its own copy
        EXPECT_TRUE(qztest::pickMenuItem(c.item));
        // Comparing the whole joined list also rules out extra calls: a callback that ran twice
        // would give "learn learn".
        EXPECT_EQ(store.calls.joinIntoString(" "), c.call);
    }
}

// Deleting a control while its menu is open: the framework may close the menu (then nothing
// is called) or leave it open (then its items still work through the menu's own link copy).
TEST(LearnMenu, ControlDeletedWhileItsMenuIsOpen)
{
    LearnStore store;
    // Held by pointer and put on the desktop directly, so that reset() can destroy it in mid-test
    // while the menu is up.
    auto target = std::make_unique<juce::Component>();
    target->setBounds(60, 60, 60, 30);
    target->addToDesktop(0);
    target->setVisible(true);
    auto link = store.link();
    showLearnMenu(link, target.get());
    ASSERT_TRUE(qztest::waitForMenu());
    link = {};
    target.reset();
    // Lets pending messages run, since a closing set off by the deletion may arrive through the
    // message loop; openMenu is asked only after that.
    qztest::pumpFor(50);
    if (qztest::openMenu() != nullptr)
    {
        EXPECT_TRUE(qztest::pickMenuItem(learnText));
        EXPECT_EQ(store.calls.joinIntoString(" "), "learn");
    }
    else
    {
        EXPECT_TRUE(store.calls.isEmpty());
    }
    qztest::dismissMenus();
}

TEST(LearnMenu, EmptyLinkOpensNothing)
{
    juce::Component target;
    qztest::OnScreen window(target, 60, 30);
    LearnLink empty;
    showLearnMenu(empty, &target);
    EXPECT_FALSE(qztest::waitForMenu(200));
}

// The left edge of the badge on row y: the first pixel that is not background.
int leftEdge(const juce::Image& image, int y)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, y).getAlpha() > 0)
            return x;
    // A row without ink gives -1, which is below any column, so callers can test for ink (>= 0) as
    // well as for its absence.
    return -1;
}

juce::Image badge(LearnStore& store, bool blink, bool emptyLink = false)
{
    juce::Image image(juce::Image::ARGB, 120, 20, true);
    juce::Graphics g(image);
    auto link = emptyLink ? LearnLink{} : store.link();
    // The anchor covers x 10 to 110 and rows 2 to 14 of a 120 x 20 image, which leaves clear
    // pixels on all sides where overspill would show.
    drawLearnBadge(g, link, {10.0f, 2.0f, 100.0f, 13.0f}, blink);
    return image;
}

TEST(LearnBadge, TextWidthAndFill)
{
    struct Case { int cc; bool learning; bool blink; const char* text; bool filled; };
    // Learning wins over an assigned CC, as {5, true} reads LEARN. Blink matters only to a learn:
    // the CC badges are filled with it off (CC 5) and on (CC 0).
    const std::vector<Case> cases{{5, false, false, "CC 5", true},     {127, false, false, "CC 127", true},
                                  {0, false, true, "CC 0", true},      {5, true, true, "LEARN", true},
                                  {5, true, false, "LEARN", false},    {-1, true, false, "LEARN", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        LearnStore store{c.cc, c.learning, {}};
        const auto image = badge(store, c.blink);
        // The text's width plus 8 pixels of padding. The right edge is fixed at 110, so the left
        // edge moves with the text.
        const float width = font(8.5f, true).getStringWidthFloat(c.text) + 8.0f;
        EXPECT_NEAR(leftEdge(image, 8), 110.0f - width, 1.0f);
        EXPECT_GE(leftEdge(image, 2), 0);
        if (c.filled)
        {
            // A filled badge covers exactly its box; an outline spills half a pixel over it.
            EXPECT_EQ(leftEdge(image, 1), -1) << "the badge starts at the anchor's top";
            EXPECT_EQ(leftEdge(image, 15), -1) << "13 pixels high";
            EXPECT_EQ(image.getPixelAt(110, 8).getAlpha(), 0) << "right-aligned at the anchor's right edge";
        }
        // Just inside the left edge, where no text is: filled amber, or only the faint outline.
        const auto inside = image.getPixelAt((int) (110.0f - width) + 2, 8);
        if (c.filled)
            EXPECT_TRUE(qztest::colourNear(inside, col::amber)) << qztest::argb(inside);
        else
            EXPECT_EQ(inside.getAlpha(), 0) << qztest::argb(inside);
    }
    LearnStore one{5, false, {}}, three{127, false, {}};
    EXPECT_LT(leftEdge(badge(three, false), 8), leftEdge(badge(one, false), 8));
}

TEST(LearnBadge, NothingWithoutAStateOrALink)
{
    // Blink is on in both draws. The idle store has neither a CC nor a learn to show; the other
    // has both, so only the empty link can keep its image blank.
    LearnStore idle{-1, false, {}}, assigned{9, true, {}};
    const auto blank = juce::Image(juce::Image::ARGB, 120, 20, true);
    EXPECT_TRUE(qztest::sameImage(badge(idle, true), blank));
    EXPECT_TRUE(qztest::sameImage(badge(assigned, true, true), blank));
}

// The three looks of a badge on a card, in each theme's own colours: an assigned controller and a
// blinking learn filled amber with the text in the accent's ink, a learn between blinks only outlined.
TEST(LearnBadge, ThreeLooksOnACardInBothThemes)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(qzwtest::themeName(dark));
        qzwtest::ThemeScope theme(dark);
        juce::Image image(juce::Image::ARGB, 200, 20, true);
        {
            juce::Graphics g(image);
            g.fillAll(col::card);
            LearnStore a{7, false, {}}, b{-1, true, {}}, c{112, true, {}};
            auto la = a.link(), lb = b.link(), lc = c.link();
            drawLearnBadge(g, la, {0, 3, 60, 13}, false);
            drawLearnBadge(g, lb, {60, 3, 60, 13}, false);
            drawLearnBadge(g, lc, {120, 3, 60, 13}, true);
        }
        qzwtest::screenshot(image, "learn-badges", dark);

        struct Look { const char* text; int right; bool filled; };
        // The right edges 60, 120 and 180 repeat the three anchors above and must change with
        // them.
        for (const auto& look : {Look{"CC 7", 60, true}, Look{"LEARN", 120, false}, Look{"LEARN", 180, true}})
        {
            SCOPED_TRACE(look.text);
            const int left = (int) std::ceil((float) look.right - font(8.5f, true).getStringWidthFloat(look.text) - 8.0f);
            // Just inside the left edge, where no text is: the fill, or the card inside an outline.
            const auto inside = image.getPixelAt(left + 2, 9);
            EXPECT_TRUE(qztest::colourNear(inside, look.filled ? col::amber : col::card, 3)) << qztest::argb(inside);
            EXPECT_TRUE(qztest::colourNear(image.getPixelAt(left - 2, 9), col::card)) << "nothing left of the badge";
            const auto ink = look.filled ? col::onAccent : col::amber;
            int inked = 0;
            // Stays 4 pixels inside the left and right edges and clear of the top and bottom rows,
            // because the outline of an unfilled badge is amber too and would be counted as text.
            for (int x = left + 4; x < look.right - 4; ++x)
                for (int y = 5; y < 15; ++y)
                    inked += qztest::colourNear(image.getPixelAt(x, y), ink, 40) ? 1 : 0;
            EXPECT_GT(inked, 6) << "the badge's text";
        }
    }
}
} // namespace
