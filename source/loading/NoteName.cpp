/*
 * Splits a clamped note number into pitch name and octave, so results run from DO-1 to SOL9.
 */
#include "loading/NoteName.h"

namespace qzsg
{
juce::String noteName(int n)
{
    static const char* const names[12] = { "DO", "DO#", "RE", "RE#", "MI", "FA",
                                           "FA#", "SOL", "SOL#", "LA", "LA#", "SI" };
    n = juce::jlimit(0, 127, n);
    return juce::String(names[n % 12]) + juce::String(n / 12 - 1);
}
} // namespace qzsg
