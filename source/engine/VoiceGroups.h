#pragma once
// Renders the engine's voices over a stretch, a pass at a time: each voice's pitch, morph and
// readers on its own, then the rest of the chain (filters, envelopes, gain and pan) of four
// voices side by side in vector lanes, so that one voice's dependent chain overlaps the others'.
// Every voice's frames come out as its own chain gives them, and each frame's mix adds the
// voices in voice order from zero.
#include "engine/Voice.h"

namespace sg
{
class VoiceGroups
{
public:
    static constexpr int kLanes = 4;
    static constexpr int kMaxVoices = 64;

    // Adds the n frames of every sounding voice of voices[0, count) into mix; count <= kMaxVoices.
    void render(Voice* voices, int count, const FrameContext& ctx, const FrameMod* mods, int n, float* mixL,
                float* mixR) noexcept;

    // Whether the lanes run the rest of the chain of a voice of this shape in this state: the
    // main state-variable filter in any type and slope or none, with neither slot B's synth
    // filter nor the tone filter, on a sounding voice that is not a reverse note, not fading
    // and not at its end.
    static bool lanesTake(const Voice& v, const FinishShape& shape) noexcept;

private:
    struct Member
    {
        Voice* voice;
        PassFrames* pass;
        float* outL;
        float* outR;
    };

    // A voice that left the lanes part way through the pass, to finish alone from a frame on.
    struct Leaver
    {
        Member member;
        int from;
    };

    PassFrames passes[kLanes];
    alignas(16) float out[kMaxVoices][2][kPassFrames];
    bool sounded[kMaxVoices] = {};
    Member group[kLanes];
    int groupSize = 0;
    FinishShape groupShape;
    alignas(16) float laneInL[kPassFrames * kLanes], laneInR[kPassFrames * kLanes];
    alignas(16) float laneOutL[kPassFrames * kLanes], laneOutR[kPassFrames * kLanes];

    void renderPass(Voice* voices, int count, const FrameContext& ctx, const FrameMod* mod, int m) noexcept;
    PassFrames* freePass() noexcept;
    void finishGroup(const FrameContext& ctx, const FrameMod* mod, int m) noexcept;
    void gatherInputs(const FrameMod* mod, int m) noexcept;
    void scatterOutputs(int m) noexcept;
    int runLanes(const FrameContext& ctx, const FrameMod* mod, const bool* live, int from, int m) noexcept;
};
} // namespace sg
