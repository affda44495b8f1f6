// One equaliser's parameters copied into the plain record the engine and the graph read.
#include "host/QZDornaProcessor.h"

// Takes a fresh copy of the current plain values at each call. Shape, attack and release exist
// once per equaliser but are repeated in each band's record, so a band can be read without its
// parent. The index is not checked here.
qeq::Settings QZDornaProcessor::eqSettings(int eq) const
{
    const auto& p = eqParams[(size_t) eq];
    qeq::Settings s;
    s.out = p.out->get();
    const int shape = p.shape->getIndex() != 0 ? 1 : 0;
    const float att = p.att->get();
    const float rel = p.rel->get();
    for (int b = 0; b < qeq::Engine::numBands; ++b)
    {
        const auto& bp = p.bands[(size_t) b];
        auto& band = s.bands[b];
        band.on = bp.on->get();
        band.dyn = bp.dyn->get();
        band.type = bp.type->getIndex();
        band.slope = bp.slope->getIndex();
        band.freq = bp.freq->get();
        band.gain = bp.gain->get();
        band.q = bp.q->get();
        band.thr = bp.thr->get();
        band.range = bp.range->get();
        band.shape = shape;
        band.att = att;
        band.rel = rel;
    }
    return s;
}
