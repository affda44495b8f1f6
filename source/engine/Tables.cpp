/*
 * Holds the fixed tempo divisions and sequence patterns and answers lookups into them. Names and
 * beat lengths come from the same array, so a position in the list of names is also the index for
 * the length. Reordering the array therefore shifts both together, and an index stored earlier
 * would then mean another division.
 */
#include "engine/Tables.h"

#include <algorithm>
#include <array>

namespace sg
{
namespace
{
struct Division
{
    const char* name;
    double beats;
};

// Index order is not length order: the triplets sit between their neighbours.
constexpr std::array<Division, numDivisions> divisions { {
    { "1/64", 0.0625 }, { "1/32", 0.125 },   { "1/32T", 1.0 / 12.0 }, { "1/16T", 1.0 / 6.0 },
    { "1/16", 0.25 },   { "1/16.", 0.375 },  { "1/8T", 1.0 / 3.0 },   { "1/8", 0.5 },
    { "1/8.", 0.75 },   { "1/4T", 2.0 / 3.0 }, { "1/4", 1.0 },        { "1/4.", 1.5 },
    { "1/2", 2.0 },     { "1/2.", 3.0 },     { "1 bar", 4.0 },        { "2 bar", 8.0 },
    { "4 bar", 16.0 },
} };
} // namespace

double divisionBeats(int index) noexcept
{
    // Clamping comes before the cast, so a negative index gives the first entry, 0.0625, instead
    // of a huge offset. Index 6 gives a third of a beat.
    return divisions[(size_t) std::clamp(index, 0, numDivisions - 1)].beats;
}

const std::vector<PatternDef>& patterns()
{
    constexpr int R = patternRest;
    // Built on the first call, which allocates; later calls return the same table, so references
    // to it stay valid. The patterns differ in length, from 4 to 16 steps.
    static const std::vector<PatternDef> table {
        { "Arpeggio su", { 0, 2, 4, 7 } },
        { "Arpeggio giu", { 7, 4, 2, 0 } },
        { "Su e giu", { 0, 2, 4, 7, 4, 2 } },
        { "Alberti", { 0, 4, 2, 4 } },
        { "Ostinato 1-5-8-5", { 0, 4, 7, 4 } },
        { "Cascata", { 14, 11, 9, 7, 4, 2, 0, R } },
        { "Campane", { 7, 4, 0, R, 7, 4, R, R } },
        { "Pendolo", { 0, 4, 0, 5, 0, 4, 0, 2 } },
        { "Minimalista", { 0, 2, 4, 2, 0, 2, 4, 2, 1, 3, 5, 3, 1, 3, 5, 3 } },
        { "Domanda e risposta", { 0, 2, 4, R, R, 4, 2, 0, R, R } },
        { "Quinte sovrapposte", { 0, 4, 8, 12, R, 8, 4, R } },
        { "Gocce", { 7, R, R, 4, R, 9, R, R, 2, R, R, R } },
        { "Ninna nanna", { 4, 2, 4, 2, 3, 1, 0, R } },
        { "Respiro", { 0, R, 4, R, 7, R, 9, R, 7, R, 4, R } },
        { "Tessitura", { 0, 7, 2, 9, 4, 11 } },
        { "Onda", { 0, 2, 4, 6, 8, 10, 12, R } },
        { "Terze che scendono", { 9, 7, 8, 6, 7, 5, 6, 4 } },
        { "Carillon", { 14, 9, 11, 7, 9, 4, 7, R } },
    };
    return table;
}
} // namespace sg

namespace qzsg
{
juce::StringArray divNames()
{
    juce::StringArray names;
    for (const auto& d : sg::divisions)
        names.add(d.name);
    return names;
}
} // namespace qzsg
