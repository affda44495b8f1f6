// Page CAMPIONATORE: both slots' switches, sources and morph; the edited slot's samples, waveform
// and key zones; its loop, spread, window and reading mode with that mode's controls.
#include "sorvel_editor/SorvelEditor.h"

#include "sorvel_editor/ParamAccess.h"

#include <cmath>

using namespace qzui;

namespace
{
// Needed for the texts that come from tables as plain char pointers, such as the notes of the mode
// panels.
juce::String u(const char* text)
{
    return juce::String::fromUTF8(text);
}

// Slot B's key-tracking switch has its own identifier: "bKey" is the synth filter's.
juce::String slotId(int slot, const char* suffix)
{
    const juce::String s(suffix);
    if (slot == 1 && s == "Key")
        return "bKeytrack";
    // Slot 0 turns "Loop" into "aLoop"; slot 1 turns it into "bLoop". The suffix must keep its
    // capital letter, because the result is used as a parameter identifier.
    return (slot == 0 ? "a" : "b") + s;
}

// The knob array has a fixed size of four. A mode with fewer knobs fills the rest with null
// identifiers, which buildSamplerSlot skips while keeping the positions of the others.
struct ModePanel
{
    const char* note;
    struct K { const char* id; const char* label; } knobs[4];
};

// Indexed by reading mode, in the same order as the captions of the Mode selector. The identifiers
// carry no slot prefix, so the panels of slot A and slot B operate the same parameters.
const ModePanel modePanels[5] {
    { "Il campione suona com'e', a ogni nota. Con DOSE GRANI una parte diventa nuvola.",
      { { "grain", "DOSE GRANI" }, { "gSize", "GRANDEZZA" }, { "gSpray", "SPARGI" }, { "gSpeed", "VELOCITA" } } },
    { "Intonazione e tempo separati: la nota cambia senza accelerare, VELOCITA allunga o accorcia.",
      { { "stSpeed", "VELOCITA" }, { "stSize", "GRANO" }, { nullptr, nullptr }, { nullptr, nullptr } } },
    { "Nuvola di grani: le altre manopole sono nella pagina SUONO > GRANULARE.",
      { { "gSize", "GRANDEZZA" }, { "gDens", "DENSITA" }, { "gSpray", "SPARGI" }, { "gPitch", "INTONAZ. CASO" } } },
    { "La zona e' divisa in fette: a tempo si salta da una all'altra (o una fetta per tasto).",
      { { "slN", "FETTE" }, { "slDiv", "OGNI" }, { "slOrder", "ORDINE" }, { "slRev", "AL CONTRARIO" } } },
    { "Il campione riparte sulla figura ritmica, a tempo con il progetto.",
      { { "rtPat", "FIGURA" }, { "rtDiv", "PASSO" }, { "rtGate", "DURATA" }, { "rtProb", "PROBABILITA" } } },
};

// Returns a bare pointer from new, so the caller has to pass it on at once; the calls here wrap it
// in own. The pill is not bound to a parameter: its lit state is just the flag set here until
// other code changes it.
qzui::Pill* makePill(const juce::String& text, juce::Colour colour, juce::Rectangle<int> bounds, std::function<void()> click,
                     bool lit = false)
{
    auto* pill = new qzui::Pill(text, colour);
    pill->setBounds(bounds);
    pill->onClick = std::move(click);
    pill->on = lit;
    return pill;
}
} // namespace

// Lays out what is common to both slots, then calls buildSamplerSlot once for each. The two sets
// of slot controls occupy the same places, so they are kept in separate groups and only the edited
// slot's set is meant to be seen.
void QZSorvelEditor::buildSampler()
{
    section("SLOT A", "", { 16, 156, 560, 76 }, col::rosso);
    section("", "", { 588, 156, 264, 76 }, col::prugna);
    section("SLOT B", "", { 864, 156, 560, 76 }, col::blu);
    section("CAMPIONI", "", { 16, 276, 380, 466 }, col::arancio);
    section(u("FORMA D'ONDA"), "rotella = zoom, trascina = scorri, doppio clic = tutto", { 404, 276, 664, 466 }, col::arancio);
    section("MOTORE E NASTRO", "", { 1076, 276, 348, 466 }, col::rosso);

    sectionColour = col::rosso;
    toggle("aOn", { 28, 188, 70, 28 }, "ACCESO", "SPENTO");
    combo("srcA", { 110, 192, 230, 28 }, "SORGENTE");
    knob("pianoLvl", "VOLUME", 352, 166, 34);
    text("pianoforte della libreria o i tuoi campioni", { 432, 188, 136, 34 }, true);
    sectionColour = col::prugna;
    knob("morph", "MORPH A > B", 600, 162, 36);
    knob("morphRnd", "CASO", 676, 162, 36);
    knob("morphDiv", "META OGNI", 752, 162, 36);
    sectionColour = col::blu;
    toggle("bOn", { 876, 188, 70, 28 }, "ACCESO", "SPENTO");
    combo("srcB", { 958, 192, 230, 28 }, "SORGENTE");
    knob("bLevel", "VOLUME", 1200, 166, 34);
    knob("octB", "OTTAVA", 1276, 166, 34);

    // Choosing a slot here changes which one is edited; the ACCESO switches above decide
    // separately whether each slot is on.
    slotPills[0] = own(makePill("MODIFICA SLOT A", col::rosso, { 16, 242, 160, 26 }, [this] { setEditSlot(0); }));
    slotPills[1] = own(makePill("MODIFICA SLOT B", col::blu, { 184, 242, 160, 26 }, [this] { setEditSlot(1); }));

    sampleList = std::make_unique<qzui::SampleList>(instrument);
    sampleList->setBounds(24, 302, 364, 352);
    // Uses waveView and zoneStrip, which are created further down, so no selection may be reported
    // before this method has built them both.
    sampleList->onSelect = [this](sg::SamplePtr s) {
        waveView->sample = s;
        // Goes back to the whole sample, because a zoom window left from the previous one would
        // show an arbitrary part of the new one.
        waveView->setView(0.0f, 1.0f);
        waveView->repaint();
        zoneStrip->sample = s;
    };
    pages[1].addAndMakeVisible(*sampleList);

    sectionColour = col::arancio;
    addPill = own(makePill("+ AGGIUNGI FILE", col::arancio, { 24, 662, 170, 28 }, [this] { addFiles(); }, true));
    removeMinePill = own(makePill("TOGLI I MIEI", col::arancio, { 202, 662, 120, 28 }, [this] { removeMyFiles(); }));
    // Starts empty; the pointer is kept so that the line can be filled in later.
    statusLine = text("", { 26, 694, 362, 16 }, true);
    text("Trascina file o cartelle sulla finestra. La nota si legge dal nome (es. D#3, SOL2); clic = scegli, trascina "
         "VOL/INTON. su e giu, doppio clic = azzera, tasto destro = altro.",
         { 26, 708, 362, 32 }, true);

    waveView = std::make_unique<qzui::WaveView>(instrument);
    waveView->setBounds(412, 302, 648, 226);
    pages[1].addAndMakeVisible(*waveView);
    zoneStrip = std::make_unique<qzui::ZoneStrip>(instrument);
    zoneStrip->setBounds(412, 534, 648, 44);
    pages[1].addAndMakeVisible(*zoneStrip);

    own(makePill("ZOOM +", col::amber, { 838, 586, 70, 24 }, [this] { zoomWave(true); }));
    own(makePill("ZOOM -", col::amber, { 912, 586, 70, 24 }, [this] { zoomWave(false); }));
    own(makePill("TUTTO", col::amber, { 986, 586, 70, 24 }, [this] {
        waveView->setView(0.0f, 1.0f);
        waveView->repaint();
    }));
    own(makePill("SNAP INIZIO", col::amber, { 838, 616, 106, 24 }, [this] { snapStart(); }));
    own(makePill("SNAP FINE", col::amber, { 950, 616, 106, 24 }, [this] { snapEnd(); }));

    sectionColour = col::rosso;
    text("NASTRO", { 1088, 534, 120, 16 }, false);
    // The glide controls use the same parameters as the GLIDE effect on the effects page, so there
    // is one glide and not one per slot.
    knob("pgTime", "GLIDE", 1250, 548, 40);
    toggle("pgOn", { 1334, 560, 82, 24 }, "GLIDE", "GLIDE");
    toggle("pgHold", { 1334, 590, 82, 24 }, "LEGATO", "SEMPRE");
    toggle("tapeStop", { 1242, 668, 98, 28 }, "NASTRO FERMO", "STOP NASTRO");
    knob("tapeStopT", "TEMPO STOP", 1344, 656, 36);

    // Each call leaves openGroup on its last mode's group, so it is cleared after both. Otherwise
    // controls built later would be added to slot B's last panel.
    buildSamplerSlot(0);
    buildSamplerSlot(1);
    openGroup = nullptr;
}

// Builds one slot's controls in two levels: those that hold for every reading mode go into
// slotGroups, and each mode's note and knobs go into modeGroups, where the five panels overlap in
// one place.
void QZSorvelEditor::buildSamplerSlot(int slot)
{
    sectionColour = slot == 0 ? col::rosso : col::blu;
    openGroup = &slotGroups[(size_t) slot];
    seg(slotId(slot, "Loop"), { "CLASSICO", "ONE SHOT", "LOOP", "AUTO LOOP" }, { 412, 586, 416, 24 });
    seg(slotId(slot, "Spread"), { "SOLO SOTTO", "CENTRATO", "SOLO SOPRA" }, { 412, 616, 300, 24 });
    toggle(slotId(slot, "Single"), { 718, 616, 110, 24 }, "SINGOLO", "MULTI");
    knob(slotId(slot, "Start"), "INIZIO", 412, 652, 36);
    knob(slotId(slot, "End"), "FINE", 488, 652, 36);
    knob(slotId(slot, "Fin"), "FADE IN", 564, 652, 36);
    knob(slotId(slot, "Fout"), "FADE OUT", 640, 652, 36);
    toggle(slotId(slot, "Norm"), { 726, 664, 110, 26 }, "NORMALIZZA", "NORMALIZZA");
    // These two parameters have no slot prefix and exist once, so they are offered with slot A
    // only.
    if (slot == 0)
    {
        toggle("tuned", { 842, 664, 110, 26 }, "ACCORDATO", "ORIGINALE");
        knob("variation", "VARIAZIONE", 962, 652, 36);
    }
    text("MODO DI LETTURA", { 1088, 300, 200, 16 }, false);
    seg(slotId(slot, "Mode"), { "CLASSICO", "STRETCH", "GRANI", "SLICE", "RITMO" }, { 1086, 320, 330, 28 });
    knob(slotId(slot, "Vari"), "VARISPEED", 1086, 548, 40);
    knob(slotId(slot, "Wow"), "WOW/FLUTTER", 1166, 548, 40);
    seg(slotId(slot, "Dir"), { "AVANTI", "INDIETRO", "PING-PONG" }, { 1086, 632, 240, 24 });
    toggle(slotId(slot, "Key"), { 1086, 668, 150, 28 }, "KEYTRACK", "NOTA FISSA");

    // openGroup moves to the mode's own group here, so a control common to the whole slot has to
    // be created before this loop.
    for (int mode = 0; mode < 5; ++mode)
    {
        openGroup = &modeGroups[(size_t) slot][(size_t) mode];
        const auto& panel = modePanels[mode];
        text(u(panel.note), { 1086, 366, 330, 30 }, true);
        const int xs[4] { 1086, 1166, 1246, 1326 };
        for (int k = 0; k < 4; ++k)
            if (panel.knobs[k].id != nullptr)
                knob(panel.knobs[k].id, panel.knobs[k].label, xs[k], 406, 44);
        // Mode 3 is SLICE. Its switch is added by hand because the panel table can describe knobs
        // only.
        if (mode == 3)
            toggle("slAuto", { 1086, 490, 150, 24 }, "A TEMPO", "UNA PER TASTO");
    }
}

void QZSorvelEditor::removeMyFiles()
{
    // There is no separate clearing call: the edited slot's loader is given an empty list.
    instrument.userLoaders[(size_t) editSlot]->load({});
}

// Opens the chooser and returns at once. The files reach collectInto later, from the callback.
void QZSorvelEditor::addFiles()
{
    // Copied now, since the user may switch to the other slot while the dialog is open; the files
    // still go to the slot named in its title.
    const int slot = editSlot;
    // Held in a member because an asynchronous chooser must outlive this method; destroying it
    // would end the dialog.
    chooser = std::make_unique<juce::FileChooser>(slot == 0 ? "Campioni per lo slot A" : "Campioni per lo slot B",
                                                  juce::File::getSpecialLocation(juce::File::userMusicDirectory),
                                                  "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg", true);
    const int chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems;
    // The editor can be closed before the dialog answers. The safe pointer then becomes null and
    // the callback stops, where a captured this would dangle.
    juce::Component::SafePointer<QZSorvelEditor> self(this);
    chooser->launchAsync(chooserFlags, [self, slot](const juce::FileChooser& fc) {
        const auto results = fc.getResults();
        // An empty result means the dialog was cancelled, and what is loaded stays as it is.
        if (self == nullptr || results.isEmpty())
            return;
        juce::StringArray paths;
        for (const auto& f : results)
            paths.add(f.getFullPathName());
        // Chosen folders are searched off the message thread, like dropped ones.
        self->collectInto(slot, paths);
    });
}

// Halves or doubles the shown window around its centre, in fractions of the sample's length.
// Zooming out from 0.8 to 1.0 gives a centre of 0.9, a width of 0.4 and a start of 0.7, which is
// pulled back to 0.6 so that the view ends at 1.0.
void QZSorvelEditor::zoomWave(bool in)
{
    const float s = waveView->viewStart, e = waveView->viewEnd;
    const float c = (s + e) / 2.0f;
    // The lower limit stops repeated zooming in from shrinking the window to nothing; the upper
    // one is the whole sample.
    const float w = juce::jlimit(0.002f, 1.0f, in ? (e - s) / 2.0f : (e - s) * 2.0f);
    float start = c - w / 2.0f;
    // Shifts the window at the edges instead of cutting it, so the width stays as computed.
    start = start < 0.0f ? 0.0f : std::min(start, 1.0f - w);
    waveView->setView(start, start + w);
    waveView->repaint();
}

namespace
{
// The first channel's raw magnitude of frame i.
int magnitudeAt(const sg::Sample& s, int i)
{
    // Frames are interleaved: in stereo, frame 10 starts at index 20. The multiplication is done
    // in size_t so that long samples don't overflow an int, and a channel count of 0 is read as 1.
    return std::abs((int) s.data[(size_t) i * (size_t) std::max(1, s.channels)]);
}

// The shown sample can be scanned: frames, data and the raw peak all make sense.
bool scannable(const sg::Sample* s)
{
    // The order matters: frames is known to be at least 2 before it is cast to size_t, where a
    // negative count would become huge. The finite and positive checks protect the division by
    // scale and the casts in the two snap methods.
    return s != nullptr && s->frames >= 2 && s->data.size() >= (size_t) s->frames * (size_t) std::max(1, s->channels)
        && std::isfinite(s->scale) && s->scale > 0.0f && std::isfinite(s->peak) && std::isfinite(s->sampleRate)
        && s->sampleRate > 0.0;
}
} // namespace

// Moves the start just before the first frame louder than 1% of the peak. At 48000 Hz, with 100000
// frames and the first loud one at 4824, the margin of half a millisecond is 24 frames, so the
// start becomes 4800 / 100000 = 0.048.
void QZSorvelEditor::snapStart()
{
    const auto sample = waveView->sample;
    if (!scannable(sample.get()))
        return;
    const auto& s = *sample;
    // Dividing by scale turns the peak into the raw units of the stored data. With a peak of 0.5
    // and a scale of 1/32768 the threshold is 163. The cap keeps a tiny scale from giving a value
    // too large for an int.
    const int threshold = (int) std::min(40000.0f, s.peak * 0.01f / s.scale);
    for (int i = 0; i < s.frames; ++i)
        if (magnitudeAt(s, i) > threshold)
        {
            const double start = std::max(0.0, ((double) i - s.sampleRate * 0.0005) / (double) s.frames);
            // Only the first hit counts. In a silent sample no frame exceeds the threshold, and
            // the parameter keeps its value.
            qzse::setInGesture(waveView->pStart, (float) start);
            break;
        }
    waveView->repaint();
}

// The mirror of snapStart, scanning backwards. Its threshold is ten times lower, 0.1% of the peak,
// so that a fading tail isn't cut early.
void QZSorvelEditor::snapEnd()
{
    const auto sample = waveView->sample;
    if (!scannable(sample.get()))
        return;
    const auto& s = *sample;
    const int threshold = (int) std::min(40000.0f, s.peak * 0.001f / s.scale);
    for (int j = s.frames - 1; j >= 1; --j)
        if (magnitudeAt(s, j) > threshold)
        {
            // Adds 10 milliseconds after the last loud frame, but never goes past the end. At
            // 48000 Hz, with 100000 frames and the last loud one at 79520, the end is 80000 /
            // 100000 = 0.8.
            const double end = std::min(1.0, ((double) j + s.sampleRate * 0.01) / (double) s.frames);
            qzse::setInGesture(waveView->pEnd, (float) end);
            break;
        }
    waveView->repaint();
}
