/*
 * Turns an averaged spectrum into equaliser settings. writeProposals collects the bands that are
 * off, asks qeq::analyse for suggestions with their number as the limit, and passes both lists to
 * applyProposals, which pairs them by index. Band values travel as plain numbers and are
 * normalised just before they are set.
 */
#include "host_editor/ProposalWriting.h"

#include "eq/Analysis.h"
#include "host_editor/Utf8.h"

#include <cmath>

namespace qzd
{
namespace
{
// Begin and end bracket the change so that a host can record it as one edit, and they must stay
// paired. A null parameter returns before the gesture opens.
void writeAsGesture(juce::RangedAudioParameter* p, float value)
{
    if (p == nullptr)
        return;
    p->beginChangeGesture();
    const float v = p->convertTo0to1(value);
    p->setValue(v);
    p->sendValueChangedMessageToListeners(v);
    p->endChangeGesture();
}

void writeBand(const ProposalParams& params, int band, const qeq::Suggestion& s)
{
    writeAsGesture(params.band(band, "Type"), (float) juce::jlimit(0, 4, s.type));
    writeAsGesture(params.band(band, "Freq"), s.freq);
    writeAsGesture(params.band(band, "Gain"), s.gain);
    writeAsGesture(params.band(band, "Q"), juce::jlimit(0.1f, 12.0f, s.q));
    writeAsGesture(params.band(band, "Dyn"), s.dyn ? 1.0f : 0.0f);
    // For a band that is not dynamic, Thr and Range keep their earlier values.
    if (s.dyn)
    {
        writeAsGesture(params.band(band, "Thr"), juce::jlimit(-60.0f, 0.0f, s.thr));
        writeAsGesture(params.band(band, "Range"), juce::jlimit(-24.0f, 24.0f, s.range));
    }
    // On comes last, so the band starts working with its new settings already in place.
    writeAsGesture(params.band(band, "On"), 1.0f);
}
} // namespace

double usableSampleRate(double sampleRate)
{
    // Both tests are needed: infinity passes the comparison with zero, while 0 and negative rates
    // are finite. 48000 is returned as it is; 0 gives 44100.
    return std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
}

void setPlainValue(juce::RangedAudioParameter* p, float value)
{
    if (p == nullptr)
        return;
    const float v = p->convertTo0to1(value);
    p->setValue(v);
    p->sendValueChangedMessageToListeners(v);
}

std::vector<int> freeBands(const ProposalParams& params)
{
    std::vector<int> free;
    // A band without an "On" parameter does not count as free.
    for (int b = 0; b < 8; ++b)
        if (auto* on = params.band(b, "On"); on != nullptr && on->convertFrom0to1(on->getValue()) < 0.5f)
            free.push_back(b);
    return free;
}

ProposalOutcome writeProposals(const std::vector<double>& spectrum, double sampleRate, int target,
                               const ProposalParams& params)
{
    const auto free = freeBands(params);
    // This case is settled here because applyProposals, given no free band, would write nothing
    // and report a sound that is already balanced.
    if (free.empty())
    {
        ProposalOutcome out;
        out.message = utf8("Tutte le bande sono già accese: spegnine qualcuna");
        return out;
    }
    return applyProposals(qeq::analyse(spectrum, usableSampleRate(sampleRate), target, (int) free.size(), 8192), free,
                          params);
}

ProposalOutcome applyProposals(const std::vector<qeq::Suggestion>& proposals, const std::vector<int>& free,
                               const ProposalParams& params)
{
    ProposalOutcome out;
    // The shorter list sets the end: with free bands 1 and 4 and three proposals, the first two go
    // to bands 1 and 4 and the third is dropped.
    for (size_t i = 0; i < proposals.size() && i < free.size(); ++i)
    {
        writeBand(params, free[i], proposals[i]);
        ++out.written;
    }
    // The switch is set even when no proposal was written.
    if (params.eqSwitch != nullptr)
    {
        params.eqSwitch->setValue(1.0f);
        params.eqSwitch->sendValueChangedMessageToListeners(1.0f);
    }
    out.message = out.written == 0 ? utf8("Suona già equilibrato: nessuna correzione")
                                   : juce::String(out.written) + " bande proposte (spegnile o ritoccale a piacere)";
    out.clearLater = true;
    return out;
}
} // namespace qzd
