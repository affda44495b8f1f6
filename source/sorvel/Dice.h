#pragma once
// The dice: a new random sound from 87 parameter rules, written through a caller's setter so
// the rules can be exercised without a processor.
#include <juce_core/juce_core.h>

#include <functional>

namespace qzsg
{
// Receives an identifier and a plain value (in the parameter's own units).
using PlainSetter = std::function<void(const juce::String& id, float plain)>;

// Draws every rule in its fixed order from random and hands each result to set.
void rollDice(juce::Random& random, const PlainSetter& set);
} // namespace qzsg
