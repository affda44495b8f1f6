// The pointers the audio path and the timer read instead of looking parameters up by name,
// and the mirrors of the instrument's parameters.
#include "host/QZDornaProcessor.h"

namespace
{
// Gives null both for an unknown identifier and for a parameter of another type.
template <typename P>
P* find(juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return dynamic_cast<P*>(tree.getParameter(id));
}
} // namespace

// Builds each identifier from a lane or equaliser prefix and a suffix, such as "aGain" or
// "meqOut". readLaneFlags uses the lane pointers without a null check, so every lane identifier
// here must exist in the tree with exactly this type.
void QZDornaProcessor::cacheHostParameters()
{
    using Bool = juce::AudioParameterBool;
    using Float = juce::AudioParameterFloat;
    using Int = juce::AudioParameterInt;
    using Choice = juce::AudioParameterChoice;

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const juce::String p = lane == 0 ? "a" : "b";
        auto& c = laneParams[(size_t) lane];
        c.on = find<Bool>(apvts, p + "On");
        c.mute = find<Bool>(apvts, p + "Mute");
        c.solo = find<Bool>(apvts, p + "Solo");
        c.phase = find<Bool>(apvts, p + "Phase");
        c.live = find<Bool>(apvts, p + "Live");
        c.gain = find<Float>(apvts, p + "Gain");
        c.pan = find<Float>(apvts, p + "Pan");
        c.oct = find<Int>(apvts, p + "Oct");
        c.semi = find<Int>(apvts, p + "Semi");
        c.lo = find<Int>(apvts, p + "Lo");
        c.hi = find<Int>(apvts, p + "Hi");
    }

    for (int eq = 0; eq < numEqs; ++eq)
    {
        const juce::String p = juce::String(eq == 0 ? "a" : eq == 1 ? "b" : "m") + "eq";
        auto& c = eqParams[(size_t) eq];
        c.on = find<Bool>(apvts, p + "On");
        c.shape = find<Choice>(apvts, p + "Shape");
        c.out = find<Float>(apvts, p + "Out");
        c.att = find<Float>(apvts, p + "Att");
        c.rel = find<Float>(apvts, p + "Rel");
        for (int b = 0; b < qeq::Engine::numBands; ++b)
        {
            auto& band = c.bands[(size_t) b];
            band.on = find<Bool>(apvts, qzd::bandId(eq, b, "On"));
            band.type = find<Choice>(apvts, qzd::bandId(eq, b, "Type"));
            band.slope = find<Choice>(apvts, qzd::bandId(eq, b, "Slope"));
            band.freq = find<Float>(apvts, qzd::bandId(eq, b, "Freq"));
            band.gain = find<Float>(apvts, qzd::bandId(eq, b, "Gain"));
            band.q = find<Float>(apvts, qzd::bandId(eq, b, "Q"));
            band.dyn = find<Bool>(apvts, qzd::bandId(eq, b, "Dyn"));
            band.thr = find<Float>(apvts, qzd::bandId(eq, b, "Thr"));
            band.range = find<Float>(apvts, qzd::bandId(eq, b, "Range"));
        }
    }
    masterGainParam = find<Float>(apvts, "mGain");
}

// Needs the Sorvel instrument to exist already. Position i in forwards mirrors the instrument's
// parameter i, and notifyDirtyTargets relies on that when it looks a mirror up by parameter index.
void QZDornaProcessor::createForwards()
{
    const auto& params = sorvel->getParameters();
    const auto ids = qzd::forwardIds(params);
    forwards.reserve((size_t) params.size());
    for (int i = 0; i < params.size(); ++i)
    {
        auto mirror = std::make_unique<qzd::ForwardParam>(*params[i], ids[i], "Sv ");
        // addParameter takes ownership, so forwards holds plain pointers that stay valid as long
        // as the processor keeps its parameters.
        forwards.push_back(mirror.get());
        addParameter(mirror.release());
    }
}

void QZDornaProcessor::cacheSorvelValues()
{
    // The order must match the SorvelRaw enum: "gSize" stands third because rawSize is 2. The live
    // grains are handed the address of the rawGrain entry, so a swapped name would feed them the
    // wrong value without any error. A name missing from the end would leave a null pointer.
    static const char* const ids[numSorvelRaw] = { "morph",  "grain", "gSize", "gDens", "gSpray",
                                                   "gPitch", "gQuant", "gRev", "gSpread" };
    for (int i = 0; i < numSorvelRaw; ++i)
        sorvelRaw[(size_t) i] = qzsg::ParamValue::resolve(sorvel->apvts, ids[i]);
}
