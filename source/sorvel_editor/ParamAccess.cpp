/*
 * Writes parameters and picks colours for the editor; setInGesture brackets setPlain so that the
 * host sees one complete gesture.
 */
#include "sorvel_editor/ParamAccess.h"

#include "sorvel_editor/Kit.h"

#include <algorithm>
#include <cmath>

namespace qzse
{
void setPlain(juce::RangedAudioParameter* p, float value)
{
    qzui::PDrag(p).set(value);
}

void setInGesture(juce::RangedAudioParameter* p, float value)
{
    if (p == nullptr)
        return;
    p->beginChangeGesture();
    setPlain(p, value);
    p->endChangeGesture();
}

juce::Colour paletteScale(float t)
{
    return qzui::col::scale(t);
}

juce::Colour noteColour(int note)
{
    // The second modulo brings negative notes into range: -1 gives 11, so 1.0, while 60 gives 0.0.
    return paletteScale((float) (((note % 12) + 12) % 12) / 11.0f);
}

juce::Colour withAlphaFraction(juce::Colour c, float a)
{
    return c.withAlpha((juce::uint8) juce::jlimit(0, 255, juce::roundToInt(a * 255.0f)));
}
} // namespace qzse
