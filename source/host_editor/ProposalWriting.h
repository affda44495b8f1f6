#pragma once
// The end of a listening: proposals from the averaged spectrum written into the bands that are switched off,
// each value as its own gesture, and the equaliser switched on. Bands that are on are never touched.
#include "eq/Analysis.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace qzd
{
// How the finish step finds the parameters of the listened equaliser.
struct ProposalParams
{
    // band 0..7, suffix such as "On" or "Freq"; null when the tree has no such parameter.
    std::function<juce::RangedAudioParameter*(int band, const char* suffix)> band;
    juce::RangedAudioParameter* eqSwitch = nullptr;
};

struct ProposalOutcome
{
    juce::String message;
    bool clearLater = false; // the message goes away after a few seconds
    int written = 0;
};

// A rate that is not a positive number is never used as a divisor: the program's priming rate stands in.
double usableSampleRate(double sampleRate);

// The bands whose "On" reads below 0.5, in band order.
std::vector<int> freeBands(const ProposalParams& params);

// Proposal i goes into free band i (both lowest first); then the equaliser is switched on.
ProposalOutcome applyProposals(const std::vector<qeq::Suggestion>& proposals, const std::vector<int>& free,
                               const ProposalParams& params);

// The whole finish step: free bands, proposals for them from the averaged spectrum, and their writing.
ProposalOutcome writeProposals(const std::vector<double>& spectrum, double sampleRate, int target,
                               const ProposalParams& params);

// setValue of the normalised value followed by the value-changed message, as the graph and the finish step do.
void setPlainValue(juce::RangedAudioParameter* p, float value);
} // namespace qzd
