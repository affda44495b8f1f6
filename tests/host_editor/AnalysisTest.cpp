/*
 * Drives the editor's equaliser analysis through its button, character menu and timer callback. A
 * test sets the lane parameters, starts listening, writes a tone into the processor's analysis
 * ring and then ticks the editor, watching the graph's message and the button. Equalisers 0 and 1
 * belong to lanes A and B and 2 is the master. The editor's own timer is stopped first, so
 * progress depends on counted ticks and not on elapsed time.
 */
#include "EditorSupport.h"

#include "host_editor/Utf8.h"
#include "support/MenuProbe.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using qzedtest::EditorFixture;

// Fills the whole ring with a main tone of amplitude 0.3 and a weak 97 Hz one of 0.05, so the sum
// is clearly not silence and stays within 0.35.
void fillRing(QZDornaProcessor::Ring& ring, double hz, double rate)
{
    for (int i = 0; i < QZDornaProcessor::ringSize; ++i)
        ring.data[i] = (float) (0.3 * std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate)
                                + 0.05 * std::sin(2.0 * juce::MathConstants<double>::pi * 97.0 * i / rate));
}

// Call it only while no analysis runs and the shown equaliser can listen: the same button cancels
// a running analysis, and on a captured lane it opens no menu.
void startListening(EditorFixture& fx, const juce::String& character)
{
    fx.editor->analyseButton->onClick();
    ASSERT_TRUE(qztest::waitForMenu());
    const auto items = qztest::menuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].header);
    ASSERT_TRUE(qztest::pickMenuItem(character));
}

TEST(HostEditorAnalysis, ListensToTheChosenEqualiserAndProposesIntoFreeBands)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->stopTimer();
    fx.editor->eqButtons[1]->onClick(); // lane B's equaliser
    fx.set("bLive", 1.0f);
    // Bands 1 and 4 are the free ones; the other six start on, and the last loop checks that they
    // still are.
    for (int b = 0; b < 8; ++b)
        fx.set(qzd::bandId(1, b, "On"), b == 1 || b == 4 ? 0.0f : 1.0f);
    startListening(fx, "Naturale");
    EXPECT_TRUE(fx.editor->analysisRunning);
    EXPECT_TRUE(fx.editor->analyseButton->lit);
    EXPECT_EQ(fx.editor->eqGraph->message, "ASCOLTO... suona qualcosa");

    fx.editor->eqButtons[2]->onClick(); // another equaliser shown: the listening keeps its own
    fx.tick(5);
    EXPECT_EQ(fx.editor->eqGraph->message, "ASCOLTO... suona qualcosa") << "silence does not count";
    // The tone goes into lane B's ring while equaliser 2 is shown, so any progress proves that the
    // analysis stayed with the equaliser it was started on.
    fillRing(fx.processor->analysisRing[1], 1000.0, fx.processor->sampleRate);
    fx.tick(5);
    EXPECT_EQ(fx.editor->eqGraph->message, "ASCOLTO... 4%");
    // Five ticks with sound make one of 24 steps, and the percentage is cut, not rounded: 1/24 is
    // 4.17 and shows 4, 12/24 shows 50, 23/24 is 95.8 and shows 95. The 24th step ends the run.
    // The five silent ticks earlier added nothing.
    fx.tick(5 * 11);
    EXPECT_EQ(fx.editor->eqGraph->message, "ASCOLTO... 50%");
    fx.tick(5 * 11);
    EXPECT_EQ(fx.editor->eqGraph->message, "ASCOLTO... 95%");
    fx.tick(5);
    EXPECT_FALSE(fx.editor->analysisRunning);
    EXPECT_FALSE(fx.editor->analyseButton->lit);
    // Both endings pass, so the test does not depend on how many corrections the analysis finds
    // for this tone.
    EXPECT_TRUE(fx.editor->eqGraph->message.endsWith("bande proposte (spegnile o ritoccale a piacere)")
                || fx.editor->eqGraph->message == qzd::utf8("Suona già equilibrato: nessuna correzione"))
        << fx.editor->eqGraph->message;
    EXPECT_EQ(fx.value("beqOn"), 1.0f);
    for (int b = 0; b < 8; ++b)
    {
        if (b != 1 && b != 4)
        {
            EXPECT_EQ(fx.value(qzd::bandId(1, b, "On")), 1.0f) << "bands that were on stay as they were";
        }
    }

    // With the editor's timer stopped and no ticks made here, the message has to disappear through
    // the message loop alone, which is why the test pumps in real time.
    ASSERT_TRUE(qztest::pumpUntil([&fx] { return fx.editor->eqGraph->message.isEmpty(); }, 6000));
}

TEST(HostEditorAnalysis, AClickWhileListeningCancels)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->stopTimer();
    fx.set("aLive", 1.0f);
    startListening(fx, "Caldo");
    fx.editor->analyseButton->onClick();
    EXPECT_FALSE(fx.editor->analysisRunning);
    EXPECT_FALSE(fx.editor->analyseButton->lit);
    // Checked without pumping: cancelling empties the message at once instead of leaving it to be
    // cleared later.
    EXPECT_TRUE(fx.editor->eqGraph->message.isEmpty());
}

TEST(HostEditorAnalysis, AllBandsOnOnlySaysSo)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->stopTimer();
    for (int b = 0; b < 8; ++b)
        fx.set(qzd::bandId(0, b, "On"), 1.0f);
    // Starts off so that the final check means something: a run that finds no free band must not
    // switch the equaliser on.
    fx.set("aeqOn", 0.0f);
    fx.set("aLive", 1.0f);
    startListening(fx, "Brillante");
    fillRing(fx.processor->analysisRing[0], 440.0, fx.processor->sampleRate);
    // 120 ticks are exactly the 24 steps of a full run.
    fx.tick(5 * 24);
    EXPECT_EQ(fx.editor->eqGraph->message, qzd::utf8("Tutte le bande sono già accese: spegnine qualcuna"));
    EXPECT_EQ(fx.value("aeqOn"), 0.0f);
}

// A lane's equaliser hears its lane only while the lane plays live: on a captured lane the analysis says so
// at once and does not start, and one running stops with the same words when its lane is captured.
TEST(HostEditorAnalysis, ALaneHeardThroughItsCaptureIsNotListenedTo)
{
    const struct { int eq; const char* live; const char* text; } lanes[] {
        { 0, "aLive", "EQ A vale solo DAL VIVO: lo strumento A è CATTURATO e non c'è suono dal vivo da ascoltare" },
        { 1, "bLive", "EQ B vale solo DAL VIVO: lo strumento B è CATTURATO e non c'è suono dal vivo da ascoltare" },
    };
    for (const auto& lane : lanes)
    {
        SCOPED_TRACE(lane.live);
        qzedtest::clearHome();
        EditorFixture fx;
        fx.editor->stopTimer();
        fx.editor->eqButtons[(size_t) lane.eq]->onClick();
        fx.set(lane.live, 0.0f);
        fx.editor->analyseButton->onClick();
        EXPECT_EQ(qztest::openMenu(), nullptr) << "no character to choose";
        EXPECT_FALSE(fx.editor->analysisRunning);
        EXPECT_FALSE(fx.editor->analyseButton->lit);
        EXPECT_EQ(fx.editor->eqGraph->message, qzd::utf8(lane.text));

        fx.set(lane.live, 1.0f);
        startListening(fx, "Naturale");
        ASSERT_TRUE(fx.editor->analysisRunning);
        fillRing(fx.processor->analysisRing[(size_t) lane.eq], 1000.0, fx.processor->sampleRate);
        fx.tick(5);
        EXPECT_EQ(fx.editor->eqGraph->message, "ASCOLTO... 4%");
        // Captured in mid-run, at 4%: the progress text must give way to the same words as a
        // refused start.
        fx.set(lane.live, 0.0f);
        fx.tick();
        EXPECT_FALSE(fx.editor->analysisRunning);
        EXPECT_FALSE(fx.editor->analyseButton->lit);
        EXPECT_EQ(fx.editor->eqGraph->message, qzd::utf8(lane.text));
    }
    // The master equaliser hears everything, captured lanes included: it always listens.
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->stopTimer();
    fx.editor->eqButtons[2]->onClick();
    startListening(fx, "Caldo");
    EXPECT_TRUE(fx.editor->analysisRunning);
}

TEST(HostEditorAnalysis, TheClearingTimerOutlivesNothing)
{
    qzedtest::clearHome();
    EditorFixture fx;
    fx.editor->stopTimer();
    fx.set("aLive", 1.0f);
    startListening(fx, "Naturale");
    fillRing(fx.processor->analysisRing[0], 2000.0, fx.processor->sampleRate);
    fx.tick(5 * 24);
    EXPECT_FALSE(fx.editor->eqGraph->message.isEmpty());
    fx.editor.reset(); // closed before the message is cleared
    // Gives a pending clear the chance to fire with the editor already gone while the processor
    // still lives; the test passes if nothing crashes.
    qztest::pumpFor(4200);
    SUCCEED();
}
} // namespace
