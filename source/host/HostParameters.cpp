/*
 * Builds the host's parameters in two steps: small row makers fill one table, and makeParameter
 * turns each row into a framework parameter when the layout is created. The table is built once
 * and its order becomes the order of registration. Float and integer parameters carry a text rule
 * that hostValueText applies, while toggles and choices keep the framework's texts. Identifiers
 * are assembled from a prefix and a suffix, and other code finds parameters by the same strings,
 * so both sides must change together.
 */
#include "host/HostParameters.h"

#include "loading/NoteName.h"
#include "sorvel/FiniteParameters.h"

#include <cfenv>
#include <cmath>

namespace qzd
{
namespace
{
using T = HostText;

// Nearest integer, a half going to the even neighbour.
int roundedEven(float v)
{
    // nearbyint follows the thread's rounding mode, by default to nearest even: 2.5 gives 2 and
    // 3.5 gives 4.
    return (int) std::nearbyint((double) v);
}

// A logarithmic range's trip through its normalised form moves a value by a few ulps, so a band
// stored at 10 kHz reads back as 9999.99. Five significant digits is finer than any frequency
// text shows, and lands such values back on the number the user set before the text's unit and
// decimals are chosen.
float toFiveSignificantDigits(float v)
{
    // Zero has no logarithm and a value that is not finite has no digits to count, so both go back
    // unchanged.
    if (!std::isfinite(v) || v == 0.0f)
        return v;
    // For 9999.99 the logarithm's floor is 3, so the scale is 10: 99999.9 rounds to 100000, and
    // dividing gives 10000.
    const double scale = std::pow(10.0, 4 - (int) std::floor(std::log10(std::abs((double) v))));
    return (float) (std::nearbyint((double) v * scale) / scale);
}

// The range stays 0 to 1 and the text rule stays at its default, since makeParameter reads neither
// for a toggle.
HostParamRow toggle(const juce::String& id, const juce::String& name, bool def)
{
    HostParamRow r;
    r.id = id;
    r.name = name;
    r.kind = HostKind::toggle;
    r.end = 1.0f;
    r.defaultValue = def ? 1.0f : 0.0f;
    return r;
}

HostParamRow flt(const juce::String& id, const juce::String& name, float start, float end, float skew, float def,
                 HostText text)
{
    HostParamRow r;
    r.id = id;
    r.name = name;
    r.kind = HostKind::floating;
    r.start = start;
    r.end = end;
    r.skew = skew;
    r.defaultValue = def;
    r.text = text;
    return r;
}

// The skew of 1 is only a filler, because makeParameter builds this kind's range from logRange.
// Both ends must be above zero, as the range divides by the lower one and takes logarithms.
HostParamRow logFlt(const juce::String& id, const juce::String& name, float lo, float hi, float def, HostText text)
{
    auto r = flt(id, name, lo, hi, 1.0f, def, text);
    r.kind = HostKind::logFloating;
    return r;
}

HostParamRow num(const juce::String& id, const juce::String& name, int minimum, int maximum, int def, HostText text)
{
    HostParamRow r;
    r.id = id;
    r.name = name;
    r.kind = HostKind::integer;
    r.start = (float) minimum;
    r.end = (float) maximum;
    r.defaultValue = (float) def;
    r.text = text;
    return r;
}

// The end is the last index, not the count: six choices give a range of 0 to 5.
HostParamRow choice(const juce::String& id, const juce::String& name, const juce::StringArray& list, int def)
{
    HostParamRow r;
    r.id = id;
    r.name = name;
    r.kind = HostKind::choice;
    r.end = (float) (list.size() - 1);
    r.defaultValue = (float) def;
    r.choices = list;
    return r;
}

// A skew above 1 gives the upper values more of the control's travel, one below 1 the lower
// values. Halfway, the level is -60 + 72 * 0.5^(1/2.2), about -7.5 dB, and the hold time is 0.3 +
// 11.7 * 0.5^2, about 3.2 s.
constexpr float levelSkew = 2.2f;
constexpr float captureSkew = 0.5f;

// Adds 17 rows, the number laneParameterCount states. readCaptureSettings looks up the Cap
// suffixes by name, and a suffix changed only here would leave it on its fallbacks without any
// error. Those fallbacks equal the defaults below.
void addLane(std::vector<HostParamRow>& t, const char* prefix, const char* namePrefix)
{
    const juce::String p(prefix), n(namePrefix);
    t.push_back(toggle(p + "On", n + "acceso", true));
    t.push_back(flt(p + "Gain", n + "volume", -60.0f, 12.0f, levelSkew, 0.0f, T::level));
    t.push_back(flt(p + "Pan", n + "pan", -100.0f, 100.0f, 1.0f, 0.0f, T::pan));
    t.push_back(toggle(p + "Mute", n + "mute", false));
    t.push_back(toggle(p + "Solo", n + "solo", false));
    t.push_back(toggle(p + "Phase", n + "fase invertita", false));
    t.push_back(num(p + "Oct", n + "ottava", -3, 3, 0, T::signedInt));
    t.push_back(num(p + "Semi", n + "semitoni", -12, 12, 0, T::signedInt));
    t.push_back(num(p + "Lo", n + "nota piu' bassa", 0, 127, 0, T::note));
    t.push_back(num(p + "Hi", n + "nota piu' alta", 0, 127, 127, T::note));
    t.push_back(toggle(p + "Live", n + "dal vivo", false));
    t.push_back(num(p + "CapLo", n + "cattura da", 0, 127, 24, T::note));
    t.push_back(num(p + "CapHi", n + "cattura fino a", 0, 127, 96, T::note));
    // These labels run parallel to capStepSemis, which is read by the same index, so an entry
    // added or moved here needs the same change there.
    t.push_back(choice(p + "CapStep", n + "cattura ogni (semitoni)", { "1", "2", "3", "4", "6", "12" }, 2));
    t.push_back(choice(p + "CapVel", n + "cattura dinamiche", capVelNames(), 0));
    t.push_back(flt(p + "CapHold", n + "cattura: nota tenuta", 0.3f, 12.0f, captureSkew, 3.0f, T::seconds));
    t.push_back(flt(p + "CapTail", n + "cattura: coda", 0.1f, 8.0f, captureSkew, 2.0f, T::seconds));
}

const char* const eqNamePrefixes[] = { "EQ A ", "EQ B ", "EQ master " };

// Adds 5 shared rows and 8 bands of 9 rows, 77 in all, as eqParameterCount states.
void addEqualiser(std::vector<HostParamRow>& t, int eq)
{
    // Repeats the prefix rule of bandId, so that "aeqOn" and "aeq1On" belong to the same
    // equaliser. The two must stay alike.
    const juce::String p = juce::String(eq == 0 ? "a" : eq == 1 ? "b" : "m") + "eq";
    const juce::String n(eqNamePrefixes[juce::jlimit(0, 2, eq)]);
    t.push_back(toggle(p + "On", n + "acceso", true));
    t.push_back(choice(p + "Shape", n + "carattere", { "AIRWINDOWS", "PRECISA" }, 0));
    t.push_back(flt(p + "Out", n + "uscita", -24.0f, 12.0f, 1.0f, 0.0f, T::level));
    t.push_back(logFlt(p + "Att", n + "attacco dinamica", 0.5f, 200.0f, 10.0f, T::attack));
    t.push_back(logFlt(p + "Rel", n + "rilascio dinamica", 10.0f, 2000.0f, 150.0f, T::release));

    for (int b = 0; b < 8; ++b)
    {
        const auto d = bandDefault(b);
        const juce::String bn = n + juce::String(b + 1) + " ";
        t.push_back(toggle(bandId(eq, b, "On"), bn + "acceso", false));
        t.push_back(choice(bandId(eq, b, "Type"), bn + "tipo", eqTypeNames(), d.type));
        t.push_back(logFlt(bandId(eq, b, "Freq"), bn + "frequenza", 20.0f, 20000.0f, d.freq, T::frequency));
        t.push_back(flt(bandId(eq, b, "Gain"), bn + "guadagno", -24.0f, 24.0f, 1.0f, 0.0f, T::signedDb));
        t.push_back(logFlt(bandId(eq, b, "Q"), bn + "Q", 0.1f, 12.0f, d.q, T::q));
        t.push_back(choice(bandId(eq, b, "Slope"), bn + "pendenza", { "12 dB", "24 dB", "48 dB" }, 1));
        t.push_back(toggle(bandId(eq, b, "Dyn"), bn + "dinamica", false));
        t.push_back(flt(bandId(eq, b, "Thr"), bn + "soglia", -60.0f, 0.0f, 1.0f, -24.0f, T::threshold));
        t.push_back(flt(bandId(eq, b, "Range"), bn + "escursione", -24.0f, 24.0f, 1.0f, -6.0f, T::signedDb));
    }
}

// The row's position becomes the parameter's index, so a row inserted in the middle shifts all
// those after it. The total is 2 * 17 lane rows, 1 master level, 3 * 77 equaliser rows and 8
// macros: 274.
std::vector<HostParamRow> buildTable()
{
    std::vector<HostParamRow> t;
    t.reserve(numHostParameters);
    addLane(t, "a", "A ");
    addLane(t, "b", "B ");
    t.push_back(flt("mGain", "Volume generale", -60.0f, 12.0f, levelSkew, 0.0f, T::level));
    for (int eq = 0; eq < 3; ++eq)
        addEqualiser(t, eq);
    for (int m = 1; m <= 8; ++m)
        t.push_back(flt("macro" + juce::String(m), "Macro " + juce::String(m), 0.0f, 1.0f, 1.0f, 0.0f, T::percent));
    // Checked in debug builds only. A row added or removed needs numHostParameters changed with
    // it.
    jassert((int) t.size() == numHostParameters);
    return t;
}

// The framework's default number form: up to six significant digits, no trailing zeros.
juce::String plainNumber(float v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", (double) v);
    return text;
}

// The rule is captured by value, so the function stays valid after the row is gone. The
// framework's length argument is ignored and the text comes back whole.
std::function<juce::String(float, int)> floatText(HostText rule)
{
    return [rule](float v, int) { return hostValueText(rule, v); };
}

std::function<juce::String(int, int)> intText(HostText rule)
{
    return [rule](int v, int) { return hostValueText(rule, (float) v); };
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const HostParamRow& row)
{
    const juce::ParameterID id { row.id, 1 };
    switch (row.kind)
    {
        case HostKind::toggle:
            return std::make_unique<qzsg::FiniteBool>(id, row.name, row.defaultValue > 0.5f);
        case HostKind::choice:
            return std::make_unique<qzsg::FiniteChoice>(id, row.name, row.choices, (int) row.defaultValue);
        case HostKind::integer:
            return std::make_unique<qzsg::FiniteInt>(
                id, row.name, (int) row.start, (int) row.end, (int) row.defaultValue,
                juce::AudioParameterIntAttributes().withStringFromValueFunction(intText(row.text)));
        case HostKind::floating:
            // An interval of 0 leaves the value continuous, and the last argument keeps the skew
            // one-sided instead of mirrored around the centre.
            return std::make_unique<qzsg::FiniteFloat>(
                id, row.name, juce::NormalisableRange<float>(row.start, row.end, 0.0f, row.skew, false),
                row.defaultValue, juce::AudioParameterFloatAttributes().withStringFromValueFunction(floatText(row.text)));
        case HostKind::logFloating:
            return std::make_unique<qzsg::FiniteFloat>(
                id, row.name, logRange(row.start, row.end), row.defaultValue,
                juce::AudioParameterFloatAttributes().withStringFromValueFunction(floatText(row.text)));
    }
    // Each enumerator returns above, so this is reached only by a kind outside the enumeration.
    return nullptr;
}
} // namespace

juce::String hostValueText(HostText rule, float v)
{
    switch (rule)
    {
        case T::framework:
            return juce::String(v);
        case T::level:
            // The bottom of the range reads as silence: -60 gives "-inf", while -59.8 gives "-59.8
            // dB".
            return v <= -59.9f ? juce::String("-inf") : juce::String(v, 1) + " dB";
        case T::pan:
        {
            // Rounded before the side is chosen, so 0.4 reads "C" rather than "R0", and -30 reads
            // "L30".
            const int n = roundedEven(v);
            return n == 0 ? juce::String("C") : n > 0 ? "R" + juce::String(n) : "L" + juce::String(-n);
        }
        case T::seconds:
            return juce::String(v, 1) + " s";
        case T::percent:
            return juce::String(roundedEven(v * 100.0f)) + " %";
        case T::signedInt:
        {
            const int n = roundedEven(v);
            return n > 0 ? "+" + juce::String(n) : juce::String(n);
        }
        case T::note:
            return qzsg::noteName(roundedEven(v));
        case T::attack:
            // Below 10 one decimal is forced, so 2 reads "2.0 ms". From 10 up trailing zeros go,
            // so 10 reads "10 ms" and 12.5 reads "12.5 ms".
            return (v < 10.0f ? juce::String(v, 1) : plainNumber(v)) + " ms";
        case T::release:
            return juce::String(roundedEven(v)) + " ms";
        case T::frequency:
            // Has to come before the comparisons: a stored 10 kHz that reads back as 9999.99 would
            // otherwise take the two-decimal branch and show "10.00 kHz" instead of "10.0 kHz".
            v = toFiveSignificantDigits(v);
            if (v < 1000.0f)
                return juce::String(roundedEven(v)) + " Hz";
            return juce::String(v / 1000.0f, v < 10000.0f ? 2 : 1) + " kHz";
        case T::signedDb:
            // Only a positive value needs a sign added: 3 gives "+3.0 dB", zero stays bare and a
            // negative number brings its own.
            return (v > 0.0f ? "+" : "") + juce::String(v, 1) + " dB";
        case T::q:
            return juce::String(v, 2);
        case T::threshold:
            return juce::String(v, 1) + " dB";
    }
    return {};
}

// Built at the first call and kept for the life of the program, so the reference stays valid and
// later calls cost nothing. The language makes that first build happen once even if threads race
// for it.
const std::vector<HostParamRow>& hostParameterTable()
{
    static const std::vector<HostParamRow> table = buildTable();
    return table;
}

// Makes new parameter objects at each call, in table order, and hands their ownership to the
// layout.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : hostParameterTable())
        layout.add(makeParameter(row));
    return layout;
}

// The order carries meaning: readCaptureSettings takes the index plus one as the number of
// dynamics.
juce::StringArray capVelNames()
{
    return { "1 DINAMICA", "2 DINAMICHE", "3 DINAMICHE" };
}

// The position is the type number that bandDefault uses and eqSettings copies, so reordering the
// names would change what stored numbers mean. Type 3, for example, is "TAGLIO BASSI", the default
// of the first band.
juce::StringArray eqTypeNames()
{
    return { "CAMPANA", "SCAFFALE BASSI", "SCAFFALE ALTI", "TAGLIO BASSI", "TAGLIO ALTI" };
}

// The band counts from 0 but is written from 1: equaliser 2, band 0 and "Freq" give "meq1Freq".
juce::String bandId(int eq, int band, const char* suffix)
{
    const char* prefix = eq == 0 ? "a" : eq == 1 ? "b" : "m";
    return juce::String(prefix) + "eq" + juce::String(band + 1) + suffix;
}

juce::NormalisableRange<float> logRange(float lo, float hi)
{
    const auto from0to1 = [](float start, float end, float v) { return start * std::pow(end / start, v); };
    const auto to0to1 = [](float start, float end, float x) { return std::log(x / start) / std::log(end / start); };
    const auto snap = [](float start, float end, float x) { return x < start ? start : x > end ? end : x; };
    return juce::NormalisableRange<float>(lo, hi, from0to1, to0to1, snap);
}

// A band outside 0 to 7 takes the nearest row, so 9 reads the last one. Each row holds type,
// frequency and Q.
BandDefault bandDefault(int band)
{
    static constexpr BandDefault rows[8] = {
        { 3, 40.0f, 0.71f },   { 1, 120.0f, 1.0f },  { 0, 300.0f, 1.0f },   { 0, 900.0f, 1.0f },
        { 0, 2500.0f, 1.0f },  { 0, 6000.0f, 1.0f }, { 2, 10000.0f, 1.0f }, { 4, 16000.0f, 0.71f },
    };
    return rows[juce::jlimit(0, 7, band)];
}
} // namespace qzd
