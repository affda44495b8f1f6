#pragma once
// An engine whose generator steps are predictable: every step plays, no random velocity,
// no reverse, grain or ratchet, the dry note off so the log holds only what the seeds make.
#include "EngineFixtures.h"

#include <vector>

namespace enginetest
{
struct Logged
{
    double beat;
    int note;
    int kind;
    float velocity;
};

inline std::vector<Logged> logOf(const sg::Engine& e)
{
    std::vector<Logged> out;
    const uint32_t n = e.eventCount.load();
    for (uint32_t i = n > (uint32_t) sg::Engine::kLogSize ? n - sg::Engine::kLogSize : 0; i < n; ++i)
    {
        const auto& entry = e.eventLog[i % (uint32_t) sg::Engine::kLogSize];
        out.push_back({ entry.beat.load(), entry.note.load(), entry.kind.load(), entry.velocity.load() });
    }
    return out;
}

inline void onlyInterval(sg::Params& p, int which)
{
    bool* switches[9] = { &p.iUni, &p.i3m, &p.i3M, &p.i4, &p.i5, &p.i8, &p.i5d, &p.i8d, &p.i15 };
    for (int i = 0; i < 9; ++i)
        *switches[i] = i == which;
}

inline void steadyGenerator(sg::Params& p)
{
    p.genOn = true;
    p.dry = false;
    p.genDiv = 7;    // 1/8: half a beat
    p.genRevDiv = 7; // look-ahead of one step
    p.genProb = 1.0f;
    p.genReps = 4;
    p.genDecay = 0.0f;
    p.genVelRnd = 0.0f;
    p.genRev = 0.0f;
    p.genGrain = 0.0f;
    p.genPan = 0.0f;
    p.genMode = 0;
    p.scale = 0;
    p.key = 0;
    p.genRange = 2;
    p.seqMut = 0.0f;
    p.revDry = 0.0f;
    onlyInterval(p, 5); // an octave up
}

constexpr double kSamplesPerBeat = 24000.0; // 120 BPM at 48 kHz

inline int beatsToSamples(double beats) { return (int) std::lround(beats * kSamplesPerBeat); }
} // namespace enginetest
