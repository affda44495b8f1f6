// The host editor's frame: construction in its fixed order, the header, page switching, the control builders,
// the 33 ms tick with the meters and the periodic text refresh, and destruction.
#include "host_editor/QZDornaEditor.h"

#include "BinaryData.h"
#include "host/QZDornaProcessor.h"
#include "host_editor/Utf8.h"
#include "widgets/Palette.h"

namespace
{
const juce::String laneLetter[2] = { "A", "B" };
// Parameter IDs begin with the lane's lower-case letter: lane 0 with "Live" gives "aLive".
juce::String lanePrefix(int lane) { return lane == 0 ? "a" : "b"; }
juce::Colour laneColour(int lane) { return lane == 0 ? qzui::col::rosso : qzui::col::blu; }
} // namespace

// The static is set up once per process, so the count goes on when an editor is closed and another
// opened. It is a plain integer, meant for the message thread on which the timer runs.
std::uint64_t& QZDornaEditor::tickCounter()
{
    static std::uint64_t ticks = 0;
    return ticks;
}

QZDornaEditor::QZDornaEditor(QZDornaProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    // The theme comes first because the look-and-feel table and the controls built below copy
    // their colours from the palette.
    qzui::col::applyTheme(darkPreferred());
    applyLookAndFeelColours();
    setLookAndFeel(&lookAndFeel);
    logo = juce::ImageCache::getFromMemory(BinaryData::studio_logo_png, BinaryData::studio_logo_pngSize);

    addAndMakeVisible(content);
    content.setBounds(0, 0, designWidth, designHeight);
    content.painter = [this](juce::Graphics& g) { paintStill(g); };
    content.stillKey = [this] { return stillKey(); };
    content.setOpaque(true); // the still picture covers the canvas: the window's own fill is skipped under it
    // The pages start hidden and showPage reveals one of them. They let clicks on their empty
    // areas through while their child controls still receive them. Their cards belong to the still
    // picture that paintStill draws on the canvas.
    for (auto& page : pages)
    {
        content.addChildComponent(page);
        page.setBounds(0, 64, 1440, 900);
        page.setInterceptsMouseClicks(false, true);
        page.cardsOnCanvas = true;
    }
    buildHeader();
    buildMix();

    // The engine may offer no editor, so the pointer can be null and is tested here and in the
    // destructor. The embedded editor keeps a fixed size of 1440 by 900 and is scaled along with
    // the canvas.
    sorvelEditor.reset(processor.sorvel->createEditorIfNeeded());
    if (sorvelEditor != nullptr)
    {
        sorvelEditor->setResizable(false, false);
        pages[1].addAndMakeVisible(*sorvelEditor);
        sorvelEditor->setBounds(0, 0, 1440, 900);
    }
    buildInstrument(0);
    buildInstrument(1);
    buildPalette();

    // The stored page and selections are restored only after the build calls, since showPage uses
    // the tabs and, for pages 2 and 3, the browsers.
    showPage(processor.page.load());
    selectEq(processor.shownEq.load());
    selectMacro(processor.selectedMacro.load());
    refreshTexts();

    setResizable(true, true);
    setResizeLimits(720, 482, 1920, 1285);
    // resized scales by width alone, so the fixed ratio is what keeps the canvas height in step
    // with the window.
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio((double) designWidth / (double) designHeight);
    setSize(1224, 819);
    // The timer starts last because its callback uses the controls built above.
    startTimer(33);
}

QZDornaEditor::~QZDornaEditor()
{
    // No tick may run while members are being taken down, so the timer stops first. The
    // attachments go next, before the controls they are bound to.
    stopTimer();
    sliderAttachments.clear();
    comboAttachments.clear();
    // The framework's editor contract: the instrument is told before its editor goes.
    if (sorvelEditor != nullptr)
        processor.sorvel->editorBeingDeleted(sorvelEditor.get());
    sorvelEditor.reset();
    // lookAndFeel is a member of this editor, so the component has to let go of it before the
    // member is destroyed.
    setLookAndFeel(nullptr);
}

// The colours are copied into lookAndFeel, so this has to run after applyTheme and again whenever
// the palette changes.
void QZDornaEditor::applyLookAndFeelColours()
{
    namespace col = qzui::col;
    const std::pair<int, juce::Colour> table[] = {
        { juce::PopupMenu::backgroundColourId, col::panel },
        { juce::PopupMenu::textColourId, col::text },
        { juce::PopupMenu::highlightedBackgroundColourId, col::amber },
        { juce::PopupMenu::highlightedTextColourId, col::onAccent },
        { juce::BubbleComponent::backgroundColourId, col::panel },
        { juce::BubbleComponent::outlineColourId, col::amber },
        { juce::TooltipWindow::textColourId, col::text },
        { juce::TextEditor::backgroundColourId, col::panel },
        { juce::TextEditor::textColourId, col::text },
        { juce::AlertWindow::backgroundColourId, col::panel },
        { juce::AlertWindow::textColourId, col::text },
        { juce::ComboBox::textColourId, col::text },
        { juce::ScrollBar::thumbColourId, col::track },
    };
    for (const auto& [id, colour] : table)
        lookAndFeel.setColour(id, colour);
}

void QZDornaEditor::buildHeader()
{
    const char* names[] = { "MIX ED EQ", "SORVEL", "STRUMENTO A", "STRUMENTO B", "PALETTA" };
    const juce::Colour colours[] = { qzui::col::turchese, qzui::col::ocra, qzui::col::rosso, qzui::col::blu,
                                     qzui::col::prugna };
    // The index i is also the page number, so the order of names must match the order of pages.
    // Tabs are 98 wide on a step of 104: the last one, i = 4, spans 892 to 990 and ends before the
    // theme pill at 1004.
    for (int i = 0; i < 5; ++i)
    {
        tabs[(size_t) i] = std::make_unique<qzd::Pill>(names[i], colours[i]);
        tabs[(size_t) i]->setBounds(476 + 104 * i, 17, 98, 30);
        tabs[(size_t) i]->onClick = [this, i] { showPage(i); };
        content.addAndMakeVisible(*tabs[(size_t) i]);
    }
    presetButton = std::make_unique<qzd::Pill>("PRESET", qzui::col::corteccia);
    presetButton->setBounds(1094, 17, 182, 30);
    themeButton = std::make_unique<qzd::Pill>(qzui::col::darkTheme ? "SCURO" : "CHIARO", qzui::col::corteccia);
    themeButton->setBounds(1004, 17, 82, 30);
    themeButton->onClick = [this] { themeClicked(); };
    content.addAndMakeVisible(*themeButton);
    presetButton->onClick = [this] { showPresetMenu(); };
    content.addAndMakeVisible(*presetButton);

    knob(content, "mGain", "VOLUME", 1290, 1, 30, qzui::col::corteccia);
    masterMeter.colour = qzui::col::corteccia;
    content.addAndMakeVisible(masterMeter);
    masterMeter.setBounds(1384, 10, 26, 44);
}

void QZDornaEditor::paintHeader(juce::Graphics& g)
{
    namespace col = qzui::col;
    g.fillAll(col::bg);
    g.setGradientFill(juce::ColourGradient(col::rosso.withAlpha((juce::uint8) (col::darkTheme ? 0x1A : 0x0F)), 180.0f,
                                           20.0f, col::bg.withAlpha((juce::uint8) 0), 900.0f, 700.0f, true));
    g.fillAll();
    if (logo.isValid())
    {
        // The logo is always 50 high and its width follows the picture: an image of 200 by 100
        // becomes 100 wide, on a plate 112 wide in the light theme. The isValid test above also
        // keeps the height from being zero in this division.
        const float w = 50.0f * (float) logo.getWidth() / (float) logo.getHeight();
        if (!col::darkTheme)
        {
            g.setColour(juce::Colour(0xff15110e));
            g.fillRoundedRectangle(10.0f, 5.0f, 12.0f + w, 54.0f, 8.0f);
        }
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(logo, juce::Rectangle<float>(16.0f, 7.0f, w, 50.0f), juce::RectanglePlacement::centred);
    }
    g.setColour(col::corteccia);
    g.setFont(qzui::font(26.0f, false));
    g.drawText("QZ-Dorna", 246, 6, 230, 34, juce::Justification::centredLeft, true);
    g.setColour(col::dim);
    g.setFont(qzui::font(11.0f, false));
    g.drawText(qzd::utf8("2 strumenti + motore Sorvel  ·  EQ  ·  Paletta"), 248, 39, 222, 16,
               juce::Justification::centredLeft, true);
    g.setColour(col::border.withAlpha((juce::uint8) 0x99));
    g.fillRect(16, 63, 1408, 1);
}

// Draws the canvas background: the header, then the cards of the shown page. The origin moves to
// the page before clipping because the page's local bounds are in its own coordinates, and the
// saved state puts both back on return.
void QZDornaEditor::paintStill(juce::Graphics& g)
{
    paintHeader(g);
    const auto& page = pages[(size_t) shownPage];
    if (!page.isVisible())
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(page.getPosition());
    g.reduceClipRegion(page.getLocalBounds());
    page.paintCards(g);
}

// Gathers values the still picture depends on: page, cards, highlight, palette colours and the
// presence of the logo. The page number is -1 when the page is hidden, matching the early return
// in paintStill. A new changeable value read by the still painting belongs here too.
qzd::StillKey QZDornaEditor::stillKey() const
{
    namespace col = qzui::col;
    const auto& page = pages[(size_t) shownPage];
    return { page.isVisible() ? shownPage : -1,
             page.cards,
             page.highlight,
             page.highlightColour,
             { col::bg.getARGB(), col::rosso.getARGB(), col::corteccia.getARGB(), col::dim.getARGB(),
               col::border.getARGB(), col::card.getARGB(), (juce::uint32) col::darkTheme,
               (juce::uint32) logo.isValid() } };
}

void QZDornaEditor::paint(juce::Graphics& g) { g.fillAll(qzui::col::bg); }

void QZDornaEditor::resized()
{
    // Children keep their design coordinates and only the canvas is transformed: a window half as
    // wide as designWidth gives a scale of 0.5.
    const float s = (float) getWidth() / (float) designWidth;
    content.setTransform(juce::AffineTransform::scale(s));
}

void QZDornaEditor::showPage(int page)
{
    // Numbers out of range are clamped, so -1 opens page 0 and 9 opens page 4. The result is
    // stored in the processor, where the constructor of a later editor reads it back.
    const int p = juce::jlimit(0, 4, page);
    shownPage = p;
    processor.page.exchange(p);
    for (int k = 0; k < 5; ++k)
    {
        pages[(size_t) k].setVisible(k == p);
        tabs[(size_t) k]->lit = k == p;
        tabs[(size_t) k]->repaint();
    }
    // Pages 2 and 3 hold the browsers of lanes 0 and 1. tick is called only for the page on show,
    // so the list is brought up to date on arrival.
    if (p == 2 || p == 3)
        browsers[(size_t) (p - 2)]->refresh();
}

// Builds a knob tied to a parameter and places it in the parent. The owned array deletes it, so
// the returned pointer is for adjusting it and must not be deleted by the caller. Its box is 80
// wide and size + 32 high: a size of 30 gives 62.
qzui::Knob* QZDornaEditor::knob(juce::Component& parent, const juce::String& paramID, const char* label, int x, int y,
                                int size, juce::Colour colour)
{
    auto* k = new qzui::Knob(processor.apvts, paramID, label != nullptr ? label : "", qzui::Knob::Style::standard, size);
    parent.addAndMakeVisible(k);
    owned.add(k);
    // Masking the hash gives 0 to 127 even when it is negative, so the number passed is 3 to 130
    // and stays the same for the same parameter ID.
    k->setAccent(colour, (paramID.hashCode() & 127) + 3);
    k->setBounds(x, y, 80, size + 32);
    return k;
}

// Ownership is as in knob. Null labels become empty text, and both pass through utf8, so they may
// hold accented letters.
qzui::Toggle* QZDornaEditor::toggle(juce::Component& parent, const juce::String& paramID, juce::Rectangle<int> area,
                                    const char* labelOn, const char* labelOff, juce::Colour colour)
{
    auto* t = new qzui::Toggle(processor.apvts, paramID, qzd::utf8(labelOn != nullptr ? labelOn : ""),
                               qzd::utf8(labelOff != nullptr ? labelOff : ""));
    parent.addAndMakeVisible(t);
    owned.add(t);
    t->accent = colour;
    t->setBounds(area);
    return t;
}

// The array owned also deletes this control, while the parent only displays it.
qzui::Segmented* QZDornaEditor::seg(juce::Component& parent, const juce::String& paramID, juce::StringArray labels,
                                    juce::Rectangle<int> area, juce::Colour colour)
{
    auto* s = new qzui::Segmented(processor.apvts, paramID, labels, 10.5f);
    parent.addAndMakeVisible(s);
    owned.add(s);
    s->accent = colour;
    s->setBounds(area);
    return s;
}

void QZDornaEditor::tickMeters()
{
    qzd::Meter* meters[] = { &masterMeter, &laneMeters[0], &laneMeters[1] };
    // Pairs each drawn meter with its source in the processor: index 2 feeds the master, 0 and 1
    // feed the lanes.
    const int source[] = { 2, 0, 1 };
    for (int i = 0; i < 3; ++i)
    {
        meters[i]->take(processor.meters[source[i]].take());
        meters[i]->repaint();
    }
}

// Runs about every 33 ms. Meters and a running analysis advance on whichever page is shown, while
// the graph, the browsers and the last-touched label are served only when their page is open.
void QZDornaEditor::timerCallback()
{
    const auto tick = ++tickCounter();
    tickMeters();
    if (shownPage == 0)
    {
        eqGraph->update();
        // Every third tick is about every 100 ms, a slower pace than the graph's.
        if (tick % 3 == 0)
            for (auto& k : keyZones)
                k->repaint();
        applyBandEnabling();
    }
    if (analysisRunning)
        tickAnalysis();
    if (shownPage == 2 || shownPage == 3)
        browsers[(size_t) (shownPage - 2)]->tick();

    // Texts are refreshed every eighth tick, about 264 ms, and also every third tick during a
    // capture so that the percentage moves more smoothly.
    const bool capturing = processor.capturers[0].isThreadRunning() || processor.capturers[1].isThreadRunning();
    if (tick % 8 == 0 || (capturing && tick % 3 == 0))
        refreshTexts();

    // The counters are read once into locals, and those same values are stored after the
    // comparison. A change that arrives in between therefore still differs on the next tick and is
    // not lost.
    const int macroChanges = processor.targetsCounter.load(), statusChanges = processor.statusCounter.load();
    if (macroChanges != lastMacroChanges || statusChanges != lastStatusChanges)
    {
        lastMacroChanges = macroChanges;
        lastStatusChanges = statusChanges;
        for (auto& row : targetRows)
            row->refresh();
        selectMacro(currentMacro);
        refreshTexts();
    }
    if (shownPage == 4)
    {
        // The counter is read before the details, so a touch that lands between the two reads
        // leads to another update on the next tick.
        const int touches = processor.touchedCounter.load();
        if (touches != lastTouchChanges)
        {
            lastTouchChanges = touches;
            const auto touched = processor.lastTouched();
            lastTouchedLabel.setText(touched.kind != 0 ? "ultimo toccato:  " + touched.label
                                                       : juce::String("muovi un controllo per sceglierlo..."),
                                     juce::dontSendNotification);
        }
    }
}

// Brings the card, status line, pills and info texts of one lane in line with the processor.
// cardsChanged is only ever set to true here, so the caller can pass one flag through both lanes
// and repaint once.
void QZDornaEditor::refreshLane(int lane, bool& cardsChanged)
{
    auto& slot = processor.slots[(size_t) lane];
    auto& capturer = processor.capturers[(size_t) lane];
    const auto& L = laneLetter[lane];
    // hasInstance means that an instrument exists now; has is also true during a first load, when
    // there is just a pending description. In that state the lane can be emptied, but its
    // interface cannot be opened.
    const bool hasInstance = slot.instance != nullptr;
    const bool has = slot.loading || hasInstance;
    const auto d = slot.loading ? slot.pendingDesc : slot.desc;

    auto& card = pages[0].cards[(size_t) lane];
    const auto title = L + qzd::utf8("  ·  ") + (has ? d.name.toUpperCase() : juce::String("NESSUNO STRUMENTO"));
    const auto subtitle = has ? d.manufacturerName : juce::String("scegli uno strumento");
    // The card is written only when a text differs, so a periodic refresh with nothing new causes
    // no repaint.
    if (card.title != title || card.subtitle != subtitle)
    {
        card.title = title;
        card.subtitle = subtitle;
        cardsChanged = true;
    }

    const auto* liveValue = processor.apvts.getRawParameterValue(lanePrefix(lane) + "Live");
    const bool live = liveValue != nullptr && liveValue->load() >= 0.5f;
    const bool running = capturer.isThreadRunning();
    const float progress = capturer.progress.load();
    const int pct = juce::roundToInt(std::isfinite(progress) ? progress * 100.0f : 0.0f);
    const bool captured = processor.captured[lane].load();
    // A capture is out of date when the swap or touch count has moved since it was recorded: with
    // capturedTouch at 5 and touchCount at 6 it is. Without a capture there is nothing to compare,
    // so the result is false.
    const bool changed = captured
                         && (slot.swapCount.load() != processor.capturedSwap[lane]
                             || slot.touchCount.load() != processor.capturedTouch[lane]);
    const int latency = hasInstance ? slot.instance->getLatencySamples() : 0;

    // The first state that applies wins: loading, no instrument, capture running, live, and last
    // the stored capture text. A capture in progress is therefore reported even when the lane is
    // live.
    juce::String status;
    if (slot.loading)
        status = slot.status;
    else if (!has)
        status = "nessuno strumento: SCEGLI";
    else if (running)
        status = "cattura in corso: " + juce::String(pct) + "%";
    else if (live)
        status = "DAL VIVO" + (latency > 0 ? qzd::utf8("  ·  latenza ") + juce::String(latency) + " campioni (allineata)" : juce::String());
    else
        status = processor.captureStatus[lane].isNotEmpty() ? processor.captureStatus[lane] : juce::String("non ancora catturato");
    if (const auto invalid = processor.invalidOutputText(lane); invalid.isNotEmpty() && has && !slot.loading)
        status << qzd::utf8("  ·  ") << invalid;
    // The warning waits while a capture is running, although the pills below stay lit in both
    // cases.
    const bool warn = !running && changed;
    if (warn)
        status << qzd::utf8("  ·  il suono è cambiato: ricattura");
    laneStatus[(size_t) lane].setColour(juce::Label::textColourId, warn ? laneColour(lane) : qzui::col::dim);
    laneStatus[(size_t) lane].setText(status, juce::dontSendNotification);

    const auto pillText = running ? "ANNULLA " + juce::String(pct) + "%"
                          : changed ? qzd::utf8("RICATTURA •")
                          : juce::String(captured ? "RICATTURA" : "CATTURA");
    // Two pills show the same capture state and are updated together. They need a finished
    // instance, so they are disabled during a load even if an older instance is still there.
    for (auto* pill : { captureButtons[(size_t) lane].get(), pageCaptureButtons[(size_t) lane].get() })
    {
        pill->setTextIfChanged(pillText);
        pill->setEnabled(hasInstance && !slot.loading);
        pill->setLitIfChanged(running || changed);
    }
    interfaceButtons[(size_t) lane]->setEnabled(hasInstance);
    openButtons[(size_t) lane]->setEnabled(hasInstance);
    removeButtons[(size_t) lane]->setEnabled(has);

    juce::String info;
    if (has)
    {
        info << d.name << "\n" << d.manufacturerName << "\n"
             << (d.pluginFormatName == "AudioUnit" ? juce::String("Audio Unit") : d.pluginFormatName);
        if (d.version.isNotEmpty())
            info << qzd::utf8("  ·  versione ") << d.version;
        info << "\n\n" << slot.status;
        if (hasInstance && live)
            info << "\n" << (latency > 0 ? "latenza: " + juce::String(latency) + " campioni, compensata" : juce::String("nessuna latenza"));
    }
    else
        info = qzd::utf8("Nessuno strumento.\nSceglilo dall'elenco qui a sinistra (doppio clic).");
    // A Label ignores a text equal to its own, so setting it at each refresh costs no repaint.
    instrumentInfo[(size_t) lane].setText(info, juce::dontSendNotification);

    juce::String captureText;
    if (running)
        captureText = "Catturo... " + juce::String(pct) + "%  (premi ANNULLA per fermare)";
    else if (live)
        captureText = "Lo strumento suona DAL VIVO: la cattura serve quando torni a CATTURATO.";
    else
        captureText = processor.captureStatus[lane].isNotEmpty() ? processor.captureStatus[lane] : juce::String("Non ancora catturato.");
    if (warn)
        captureText << "\n" << qzd::utf8("Il suono dello strumento è cambiato dopo la cattura: premi RICATTURA.");
    captureInfo[(size_t) lane].setText(captureText, juce::dontSendNotification);
}

// Shared by the timer, the counter changes and the constructor. It rereads everything from the
// processor, so it can be called at any time once the controls exist.
void QZDornaEditor::refreshTexts()
{
    bool cardsChanged = false;
    refreshLane(0, cardsChanged);
    refreshLane(1, cardsChanged);
    if (cardsChanged)
        pages[0].repaint();
    presetButton->text = processor.presetName.isNotEmpty() ? "PRESET: " + processor.presetName : juce::String("PRESET");
    presetButton->repaint();
    for (int k = 0; k < 8; ++k)
    {
        auto& label = macroNames[(size_t) k];
        // A name being typed is left alone, or the refresh would overwrite it. The label is set
        // without notification so that a name coming from the processor is not taken for an edit
        // by the user.
        if (!label.isBeingEdited() && label.getText() != processor.macros[(size_t) k].name)
            label.setText(processor.macros[(size_t) k].name, juce::dontSendNotification);
    }
}
