// The processor's dice with its one level of undo: a snapshot of the parameter tree before
// each roll, written back parameter by parameter on undo.
#include "sorvel/SorvelProcessor.h"

#include "sorvel/Dice.h"
#include "sorvel/ParamWrites.h"

#include <cmath>

void QZSorvelProcessor::dice()
{
    const auto snapshot = parameterTreeToSave(); // never a value its number writer cannot take
    diceUndo = snapshot.isValid() ? snapshot.createXml() : nullptr;

    juce::Random random;
    qzsg::rollDice(random, [this](const juce::String& id, float plain) { qzsg::setPlainNotifying(apvts, id, plain); });
}

void QZSorvelProcessor::undoDice()
{
    if (diceUndo == nullptr)
        return;
    const auto snapshot = juce::ValueTree::fromXml(*diceUndo);
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        if (ranged == nullptr)
            continue;
        const auto child = snapshot.getChildWithProperty("id", ranged->getParameterID());
        if (!child.isValid())
            continue;
        const auto value = (float) (double) child.getProperty("value");
        if (std::isfinite(value))
            qzsg::setPlainNotifying(*ranged, value);
    }
    diceUndo.reset();
}
