// The editor's 33 ms timer: keyboard lights, held peaks, the preset box, learn marks, the status
// cards, the mode panels, and the shown page's views (spectrum, sampler follow-up).
#include "sorvel_editor/SorvelEditor.h"

#include "sorvel/SampleFolder.h"

#include <cmath>

using namespace qzui;

namespace
{
// An infinity would never decay out of a held peak, since 0.85 times infinity is still infinity,
// and a NaN has no whole percentage to round to.
float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}
} // namespace

void QZSorvelEditor::timerCallback()
{
    if (shownPage == 3)
        generatorView.follow();
    followKeyboard();
    followPeaks();
    followPresetBox();
    // Counted once per tick, before the steps that divide it: the learn blink, the visibility
    // check and the spectrum.
    ++tickCount;
    followLearn();
    followStatusCards();
    // Every fourth tick is about every 132 ms.
    if (tickCount % 4 == 0)
        refreshVisibility();
    // Only the page on screen is followed. The views compare with what they last showed, so one
    // that was hidden catches up on its first tick back.
    switch (shownPage)
    {
        case 4: cellGrid->follow(); break;
        case 2:
            envGraph->follow();
            // The transform runs on every second tick, about every 66 ms, and before follow, so
            // that new levels reach the screen in the same tick.
            if (tickCount % 2 == 0)
            {
                const int written = instrument.outRing.copyTo(outRingCopy.data());
                filterGraph->updateSpectrum(outRingCopy.data(), QZSorvelProcessor::ringSize, (juce::uint32) written);
            }
            filterGraph->follow();
            break;
        case 1: followSampler(); break;
        default: break;
    }
}

void QZSorvelEditor::followKeyboard()
{
    std::array<bool, 128> lit {};
    // The mask 0xffff asks for all 16 MIDI channels. Notes outside the drawn range stay false and
    // so never cause a repaint.
    for (int n = keyboard->lowNote; n <= keyboard->highNote; ++n)
        lit[(size_t) n] = instrument.keyboardState.isNoteOnForChannels(0xffff, n);
    if (lit != keyboard->held)
    {
        keyboard->held = lit;
        keyboard->repaint();
    }
}

void QZSorvelEditor::followPeaks()
{
    for (int ch = 0; ch < 2; ++ch)
        heldPeak[ch] = std::max(heldPeak[ch] * 0.85f, finiteOrZero(instrument.outMeter[ch].take()));
}

void QZSorvelEditor::followStatusCards()
{
    StatusShown now;
    auto& holder = *instrument.libraryHolder;
    now.ready = holder.ready.load();
    now.failed = holder.failed.load();
    // Once the library is ready the progress is held at 0, so that it can no longer differ and
    // repaint the card.
    now.progress = now.ready ? 0.0f : holder.progress.load();
    {
        // The lock covers just the copy of the text, so the thread that writes it is hardly held
        // up.
        const juce::ScopedLock lock(holder.lock);
        now.status = holder.status;
    }
    now.tempo = Back::tempoText(instrument.hostBpm.load());
    now.playing = instrument.hostPlaying.load();
    now.voices = instrument.activeVoices.load();
    // The meters as drawn: levels below -60 dB, or not finite, all show the empty bar.
    for (int ch = 0; ch < 2; ++ch)
    {
        const float peak = heldPeak[ch];
        // A peak of 0.5 gives about -6 dB. Zero is handled apart because its logarithm is minus
        // infinity.
        const float dB = peak > 0.0f ? 20.0f * std::log10(peak) : -60.0f;
        now.meterDb[ch] = juce::jlimit(-60.0f, 0.0f, std::isfinite(dB) ? dB : -60.0f);
    }
    // Each card is repainted on its own: while notes play only the meters and the voice count move.
    const auto& was = followedStatus;
    // On the first call there is nothing to compare with, so every card is painted.
    const bool all = !statusFollowed;
    const bool library = all || now.ready != was.ready || now.failed != was.failed || now.progress != was.progress
                      || now.status != was.status;
    const bool tempo = all || now.tempo != was.tempo || now.playing != was.playing;
    const bool meters = all || now.voices != was.voices || now.meterDb[0] != was.meterDb[0]
                     || now.meterDb[1] != was.meterDb[1];
    const auto repaintCard = [this](juce::Rectangle<int> card) {
        back.repaint(card.expanded(2).getIntersection(back.getLocalBounds()));
    };
    if (library)
        repaintCard({ 1002, 30, 244, 44 });
    if (tempo)
        repaintCard({ 1256, 30, 80, 44 });
    if (meters)
        repaintCard({ 1346, 30, 78, 44 });
    // was refers to followedStatus, so the new values may replace it only after all the
    // comparisons.
    followedStatus = std::move(now);
    statusFollowed = true;
}

void QZSorvelEditor::followPresetBox()
{
    const auto& name = instrument.presetName;
    // A preset name takes precedence over the program number. Setting lastProgram to -2, which is
    // no program's index, makes the lower branch select the program again once the name is empty.
    if (name.isNotEmpty())
    {
        if (name != presetBox.getText())
        {
            presetBox.setText(name, juce::dontSendNotification);
            lastProgram = -2;
        }
        return;
    }
    const int program = instrument.getCurrentProgram();
    if (program != lastProgram)
    {
        lastProgram = program;
        // Ids are the program index plus one, because a combo box keeps id 0 for no selection. No
        // notification is sent, so this does not pass for a choice by the user.
        presetBox.setSelectedId(program + 1, juce::dontSendNotification);
    }
}

void QZSorvelEditor::followLearn()
{
    // b flips every 8 ticks, about 264 ms. follow leaves blink at the opposite of b, so the two
    // are equal again only after the next flip, and a learning widget is repainted once per flip
    // instead of on every tick.
    const int b = (tickCount / 8) & 1;
    const int counter = instrument.learnCounter.load();
    const bool changed = counter != lastLearnCounter;
    const auto follow = [&](auto* widget) {
        // When the counter moved, every widget is repainted whether it is learning or not, so that
        // one whose learning has just ended loses its mark.
        if (changed)
        {
            widget->blink = 1 - b;
            widget->repaint();
        }
        else if ((int) widget->blink == b && widget->link.isLearning && widget->link.isLearning())
        {
            widget->blink = 1 - b;
            widget->repaint();
        }
    };
    for (auto* k : knobs)
        follow(k);
    for (auto* t : toggles)
        follow(t);
    for (auto* s : segs)
        follow(s);
    lastLearnCounter = counter;
}

void QZSorvelEditor::showSample(sg::SamplePtr sample, bool followList)
{
    waveView->sample = sample;
    zoneStrip->sample = sample;
    if (followList && sample != nullptr)
    {
        sampleList->follow(sample);
        sampleList->repaint();
    }
}

void QZSorvelEditor::followSampler()
{
    const int changes = instrument.libraryChanges.load();
    if (changes != lastLibraryChanges)
    {
        lastLibraryChanges = changes;
        setEditSlot(editSlot);
    }
    // The raw pointer serves only for comparing and as the key of the lookup; what is shown is the
    // SamplePtr that findInSlotMap returns.
    const sg::Sample* started = (editSlot == 0 ? instrument.engine.lastSampleA : instrument.engine.lastSampleB).load();
    if (started != lastPlayed[editSlot])
    {
        // Remembered even when the lookup finds nothing, so that the search is not repeated on
        // every tick.
        lastPlayed[editSlot] = started;
        if (auto found = findInSlotMap(started))
            showSample(found, true);
    }
    // A sample that has left the slot's map is dropped from the views and the list before they are
    // followed below.
    if (waveView->sample != nullptr && findInSlotMap(waveView->sample.get()) == nullptr)
    {
        showSample(nullptr, false);
        sampleList->selected = nullptr;
    }
    waveView->follow();
    zoneStrip->follow();
    sampleList->followChanges();
    updateStatusLine();
}

void QZSorvelEditor::updateStatusLine()
{
    juce::String status;
    // Loading takes precedence over the sample count, and the notice of a cut search is added to
    // either or stands alone. With no loading, no map and no cut the line is empty.
    const auto& loader = *instrument.userLoaders[(size_t) editSlot];
    if (loader.isThreadRunning())
        status = "Carico i campioni... " + juce::String(juce::roundToInt(100.0f * finiteOrZero(loader.progress.load()))) + "%";
    else if (const auto& map = instrument.slotMaps[(size_t) editSlot])
        status = juce::String((int) map->samples.size()) + " campioni tuoi nello slot " + (editSlot == 0 ? "A" : "B");
    if (instrument.folderSearchCut[editSlot].load())
        status = status.isEmpty() ? juce::String(qzsg::folderSearchCutText) : status + " - " + qzsg::folderSearchCutText;
    if (statusLine->text != status)
    {
        statusLine->text = status;
        statusLine->repaint();
    }
}
