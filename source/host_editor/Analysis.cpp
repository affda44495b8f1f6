// The equaliser analysis the mix page's "ANALIZZA" pill starts: a menu of three characters, about four seconds
// of listening driven by the editor's timer, then proposals written into the free bands.
#include "host_editor/QZDornaEditor.h"

#include "host/QZDornaProcessor.h"
#include "host_editor/ProposalWriting.h"
#include "host_editor/Utf8.h"

namespace
{
// A lane's equaliser is in its path only while the lane plays live; a lane heard through its
// capture (or not at all) gives it silence, and listening would wait for sound for ever.
bool laneOffLive(QZDornaProcessor& p, int eq)
{
    // Index 2, the master, belongs to no lane and so is never held back; a missing switch
    // parameter counts as live too.
    if (eq < 0 || eq > 1)
        return false;
    auto* live = p.apvts.getRawParameterValue(eq == 0 ? "aLive" : "bLive");
    return live != nullptr && live->load() < 0.5f;
}

juce::String notLiveText(int eq)
{
    const juce::String lane = eq == 0 ? "A" : "B";
    return "EQ " + lane + " vale solo DAL VIVO: lo strumento " + lane
         + qzd::utf8(" è CATTURATO e non c'è suono dal vivo da ascoltare");
}
} // namespace

// Works as a toggle: a click during a run cancels it and opens no menu. Otherwise the run starts
// only once a character is picked, so closing the menu changes nothing.
void QZDornaEditor::analyseClicked()
{
    if (analysisRunning)
    {
        analysisRunning = false;
        analysis.cancel();
        eqGraph->message = {};
        analyseButton->lit = false;
        analyseButton->repaint();
        eqGraph->repaint();
        return;
    }
    if (const int shown = eqGraph->eqIndex; laneOffLive(processor, shown))
    {
        eqGraph->message = notLiveText(shown);
        eqGraph->repaint();
        return;
    }
    juce::PopupMenu menu;
    menu.addSectionHeader(qzd::utf8("Ascolta 4 secondi il suono prima dell'EQ e propone le bande (come QZ-Brimfold EQ)"));
    menu.addItem(1, "Naturale");
    menu.addItem(2, "Brillante");
    menu.addItem(3, "Caldo");
    // The menu answers after this call has returned, when the editor may be gone; the safe pointer
    // then reads null and the choice is dropped.
    juce::Component::SafePointer<QZDornaEditor> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(analyseButton.get()), [safe](int r) {
        if (safe == nullptr || r <= 0)
            return;
        // Menu ids start at 1 because 0 means dismissed, so Brillante, id 2, is passed on as 1.
        safe->analysis.start(safe->eqGraph->eqIndex, r - 1);
        safe->analysisRunning = true;
        safe->analyseButton->lit = true;
        safe->analyseButton->repaint();
        safe->eqGraph->message = qzd::SpectrumListening::waitingText();
        safe->eqGraph->repaint();
    });
}

void QZDornaEditor::tickAnalysis()
{
    const int eq = juce::jlimit(0, 2, analysis.analysisEq);
    // The lane can leave live play after the start, so each tick checks again, for the equaliser
    // being analysed rather than the one now shown.
    if (laneOffLive(processor, eq))
    {
        analysisRunning = false;
        analysis.cancel();
        analyseButton->lit = false;
        analyseButton->repaint();
        eqGraph->message = notLiveText(eq);
        eqGraph->repaint();
        return;
    }
    // Both sides must agree on the length, because the ring is handed over as a bare pointer with
    // only the write position.
    static_assert(QZDornaProcessor::Ring::size == qzd::SpectrumListening::ringSize);
    const int writePos = processor.analysisRing[(size_t) eq].copyTo(analysisCopy.data());
    const auto step = analysis.tick(analysisCopy.data(), writePos);
    if (step.hasMessage)
    {
        eqGraph->message = step.message;
        eqGraph->repaint();
    }
    if (step.finished)
    {
        analysisRunning = false;
        analyseButton->lit = false;
        analyseButton->repaint();
        finishAnalysis();
    }
}

// Uses the analysed equaliser's index for the band lookups and for the on switch, so the proposals
// land there even if another equaliser is shown by now.
void QZDornaEditor::finishAnalysis()
{
    const int eq = juce::jlimit(0, 2, analysis.analysisEq);
    qzd::ProposalParams params { [this, eq](int band, const char* suffix) {
                                    return processor.apvts.getParameter(qzd::bandId(eq, band, suffix));
                                },
                                 processor.apvts.getParameter((eq == 0 ? "a" : eq == 1 ? "b" : "m") + juce::String("eqOn")) };
    const auto out = qzd::writeProposals(analysis.analysisSum, processor.sampleRate, analysis.analysisTarget, params);
    eqGraph->message = out.message;
    eqGraph->repaint();
    if (out.clearLater)
    {
        // The delayed call is not tied to the graph's lifetime; the safe pointer keeps it from
        // touching a graph destroyed in the meantime.
        juce::Component::SafePointer<qzd::EQGraph> graph(eqGraph.get());
        juce::Timer::callAfterDelay(4000, [graph] {
            if (graph != nullptr)
            {
                graph->message = {};
                graph->repaint();
            }
        });
    }
}
