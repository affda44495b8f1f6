/*
 * Builds the two captions from note numbers, sorting each pair of ends first so the lower note is
 * named first.
 */
#include "host_editor/KeyZoneTexts.h"

#include "host_editor/Utf8.h"
#include "loading/NoteName.h"

#include <algorithm>

namespace qzd::keyzones
{
juce::String zoneText(int lo, int hi)
{
    return "ZONA  " + qzsg::noteName(std::min(lo, hi)) + utf8("  –  ") + qzsg::noteName(std::max(lo, hi));
}

// A shift of 0 gets its own wording; 5 reads "+5", while -3 brings its own minus sign.
juce::String transposeText(int semitones, int otherLo, int otherHi)
{
    const auto shift = semitones == 0 ? juce::String("nessuna trasposizione")
                                      : "trasposizione " + juce::String(semitones > 0 ? "+" : "") + juce::String(semitones)
                                            + " semitoni";
    return shift + utf8("   ·   l'altro dorna: ") + qzsg::noteName(std::min(otherLo, otherHi)) + utf8(" – ")
           + qzsg::noteName(std::max(otherLo, otherHi));
}
} // namespace qzd::keyzones
