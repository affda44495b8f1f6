// Page EFFETTI: nine effect tiles that switch and select the effects, the selected effect's
// controls, the output and the two LFOs.
#include "sorvel_editor/SorvelEditor.h"

using namespace qzui;

namespace
{
// Decodes the bytes as UTF-8, because the plain const char* constructor of juce::String is meant
// for ASCII only. An accented letter added to a caption later stays readable if it goes through
// here.
juce::String u(const char* text)
{
    return juce::String::fromUTF8(text);
}

// One row per effect. The row number is the effect's identity on the whole page: the same j picks
// the tile in fxTiles, the controls in fxGroups and the argument of selectFx.
struct TileInfo
{
    const char* name;
    const char* onId;
    qzui::FxTile::Icon icon;
    // A function pointer instead of a stored colour, so the palette is read when a tile or group
    // is built and not while this file's statics are being initialised. Captureless lambdas
    // convert to it.
    juce::Colour (*colour)();
};

// The row order is tied to the group(0) to group(8) calls in buildFx. Moving a row without moving
// its group would put one effect's controls under another effect's tile.
const TileInfo tiles[9] {
    { "GLIDE", "pgOn", qzui::FxTile::Icon::glide, [] { return col::ocra; } },
    { "GLITCH", "gliOn", qzui::FxTile::Icon::glitch, [] { return col::rosso; } },
    { "DISTORSIONE", "distOn", qzui::FxTile::Icon::distortion, [] { return col::arancio; } },
    { "TREMOLO", "tremOn", qzui::FxTile::Icon::tremolo, [] { return col::prugna; } },
    { "CHORUS", "chorOn", qzui::FxTile::Icon::chorus, [] { return col::blu; } },
    { "ECO", "echoOn", qzui::FxTile::Icon::echo, [] { return col::muschio; } },
    { "DELAY", "dlyOn", qzui::FxTile::Icon::delay, [] { return col::turchese; } },
    { "RIVERBERO", "revOn", qzui::FxTile::Icon::reverb, [] { return col::blu; } },
    { "ABISSO", "abOn", qzui::FxTile::Icon::abyss, [] { return col::prugna; } },
};

struct KnobInfo
{
    const char* id;
    const char* label;
};
} // namespace

// Builds the page in three passes: the tiles, then nine groups of controls laid over the same
// rectangle, then the fixed output and LFO sections. The groups share coordinates, so they rely on
// only the selected one being shown.
void QZSorvelEditor::buildFx()
{
    for (int j = 0; j < 9; ++j)
    {
        // The unique_ptr is handed over to adopt; the pointer that comes back is used for set-up
        // here and kept in fxTiles.
        auto* tile = adopt(std::make_unique<qzui::FxTile>(instrument.apvts, tiles[j].onId, tiles[j].name, tiles[j].icon,
                                                               tiles[j].colour()));
        // A step of 157 leaves 7 pixels between tiles 150 wide. The last one, j = 8, starts at 16
        // + 1256 = 1272 and ends at 1422.
        tile->setBounds(16 + 157 * j, 156, 150, 120);
        tile->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        // j is captured by value because the click arrives long after the loop variable is gone.
        tile->onClick = [this, j] { selectFx(j); };
        pages[5].addAndMakeVisible(tile);
        fxTiles[(size_t) j] = tile;
    }

    section("EFFETTO", "clic sulla scheda = i suoi controlli, clic sul led (o doppio clic) = acceso/spento",
            { 16, 288, 940, 236 }, col::turchese);

    // Has to run before an effect's own controls are created: it points openGroup at that effect's
    // group and takes the colour from the tile table.
    const auto group = [this](int j, const char* note, int noteWidth) {
        openGroup = &fxGroups[(size_t) j];
        sectionColour = tiles[j].colour();
        text(u(note), { 32, 316, noteWidth, 16 }, true);
        // Uses the same parameter as the tile's led, so this switch and the led are two views of
        // one state.
        toggle(tiles[j].onId, { 32, 344, 100, 28 }, "ACCESO", "SPENTO");
    };
    // Walks both lists in step, so xs needs at least as many entries as row; a shorter one would
    // be read past its end. In the GLITCH row the second knob, gliProb, takes the second position,
    // 242.
    const auto knobRow = [this](std::initializer_list<KnobInfo> row, std::initializer_list<int> xs) {
        auto x = xs.begin();
        for (const auto& k : row)
            knob(k.id, k.label, *x++, 330, 44);
    };

    group(0, "GLIDE: ogni nota scivola dalla precedente.", 600);
    knob("pgTime", "TEMPO", 162, 330, 44);
    toggle("pgHold", { 262, 344, 150, 28 }, "SOLO LEGATO", "SEMPRE");

    group(1, "GLITCH: sulla griglia, a caso, pezzi appena suonati si ripetono, si rovesciano, cambiano velocita' o si "
             "fermano.",
          880);
    knobRow({ { "gliDiv", "GRIGLIA" }, { "gliProb", "PROBABILITA" }, { "gliLen", "PEZZO" }, { "gliStut", "RIBATTUTO" },
              { "gliRev", "AL CONTRARIO" }, { "gliPitch", "VELOCITA" }, { "gliStop", "NASTRO FERMO" }, { "gliMix", "DOSE" } },
            { 152, 242, 332, 422, 512, 602, 692, 782 });

    group(2, "DISTORSIONE: nastro, valvola, fuzz, onda ripiegata, bit.", 600);
    seg("distMode", { "NASTRO", "VALVOLA", "FUZZ", "RIPIEGATA", "BIT" }, { 152, 344, 420, 28 });
    // The mode selector above spans 152 to 572, which is why this row starts at 592 and not at
    // 152.
    knobRow({ { "distDrive", "SPINTA" }, { "distTone", "TONO" }, { "distMix", "DOSE" } }, { 592, 682, 772 });

    group(3, "TREMOLO a tempo; STEREO lo alterna fra destra e sinistra.", 600);
    knob("tremDiv", "VALORE", 152, 330, 44);
    knob("tremDepth", "PROFONDITA", 242, 330, 44);
    seg("tremShape", { "SENO", "QUADRA", "RAMPA" }, { 342, 344, 240, 28 });
    knob("tremStereo", "STEREO", 602, 330, 44);

    group(4, "CHORUS (Airwindows StereoChorus).", 600);
    knobRow({ { "chorSpeed", "VELOCITA" }, { "chorDepth", "PROFONDITA" }, { "chorMix", "DOSE" } }, { 152, 242, 332 });

    group(5, "ECO a nastro: ritorno saturato e scuro, il tempo scivola quando lo cambi.", 700);
    toggle("echoSync", { 32, 380, 100, 28 }, "A TEMPO", "LIBERO");
    knobRow({ { "echoTime", "TEMPO" }, { "echoDiv", "VALORE" }, { "echoFb", "RITORNO" }, { "echoMix", "DOSE" },
              { "echoSat", "SATURAZIONE" }, { "echoTone", "TONO" }, { "echoWow", "WOW" } },
            { 152, 242, 332, 422, 512, 602, 692 });

    group(6, "DELAY ping-pong a tempo, con nastro e tono nel ritorno.", 600);
    knobRow({ { "dlyDiv", "TEMPO" }, { "dlyFb", "RITORNO" }, { "dlyMix", "DOSE" }, { "dlyTone", "TONO" },
              { "dlyPing", "PING-PONG" }, { "dlyWow", "NASTRO" } },
            { 152, 242, 332, 422, 512, 602 });

    group(7, "RIVERBERO (Airwindows Verbity2), in parallelo.", 600);
    knobRow({ { "revSize", "GRANDEZZA" }, { "revSus", "CODA" }, { "revMix", "DOSE" } }, { 152, 242, 332 });

    group(8, "ABISSO: riverbero enorme, code fino a un minuto; SHIMMER aggiunge un'ottava sopra, CONGELA tiene il suono "
             "sospeso.",
          880);
    toggle("abFreeze", { 32, 380, 100, 28 }, "CONGELATO", "CONGELA");
    knobRow({ { "abSize", "GRANDEZZA" }, { "abDecay", "CODA" }, { "abDamp", "SCURO" }, { "abShim", "SHIMMER" },
              { "abMod", "MOVIMENTO" }, { "abMix", "DOSE" } },
            { 152, 242, 332, 422, 512, 602 });
    // Closes the last group. Without this the output and LFO controls below would be created with
    // openGroup still on ABISSO, although they belong to no effect.
    openGroup = nullptr;

    label("Ordine: voci > glitch > distorsione > tremolo > chorus > eco > delay > riverbero > abisso > EQ > lo-fi > "
          "arresto nastro > uscita.",
          { 32, 470, 900, 14 }, true);

    section("USCITA", "", { 968, 288, 456, 236 }, col::turchese);
    knob("outWidth", "STEREO", 984, 324, 44);
    knob("outLimit", "LIMITE", 1068, 324, 44);
    knob("master", "VOLUME", 1152, 324, 52);
    knob("eqBass", "BASSI", 984, 420, 44);
    knob("eqTreble", "ALTI", 1068, 420, 44);
    knob("poly", "POLIFONIA", 1152, 420, 44);
    label("LIMITE: tetto del limitatore morbido.", { 1244, 334, 180, 14 }, true);
    label("STEREO: 0 = mono, 200% = largo.", { 1244, 352, 180, 14 }, true);
    // Both captions are equal on purpose of layout: the text stays the same in either state.
    toggle("nrOn", { 1244, 378, 150, 26 }, "ANTI-FRUSCIO", "ANTI-FRUSCIO");
    knob("nrThr", "SOGLIA", 1244, 420, 44);

    section("LFO 1", "a tempo", { 16, 536, 698, 206 }, col::prugna);
    knob("l1Div", "VALORE", 32, 580, 44);
    knob("l1Shape", "FORMA", 116, 580, 44);
    // The same parameter also has a knob on the filter page, LFO 1 > TAGLIO, so a change of
    // identifier must be made in both places.
    knob("l1Cut", "> TAGLIO", 200, 580, 44);
    knob("l1Morph", "> MORPH", 284, 580, 44);
    knob("l1Pitch", "> INTONAZIONE", 368, 580, 44);

    section("LFO 2", "a tempo", { 726, 536, 698, 206 }, col::blu);
    knob("l2Div", "VALORE", 742, 580, 44);
    knob("l2Shape", "FORMA", 826, 580, 44);
    knob("l2Grain", "> GRANI", 910, 580, 44);
    knob("l2Pan", "> PANORAMA", 994, 580, 44);
}
