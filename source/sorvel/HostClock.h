#pragma once
// A host may send any value as its clock. This is the one rule that makes it sane, for the
// instrument's own clock and for the play head the host's lanes see: every value finite and
// bounded, so no reader (the engine, a framework wrapper converting it to integers) meets a
// value it cannot take.
#include <juce_audio_basics/juce_audio_basics.h>

namespace qzsg
{
// A tempo that is not a number counts as the slowest (20 BPM, as the effects take it); any
// other stays within 0..1000 BPM. A song position (and a bar start, a loop point) that is not
// finite or lies beyond a billion beats is no position; a time, an edit origin beyond 1e5 s
// (where the framework's VST3 wrapper would overflow the SMPTE offset), a frame rate outside
// 1..120 or a time signature outside 1..256 is left out. Counts are limited to what a double
// holds exactly; the transport flags pass as they are.
juce::AudioPlayHead::PositionInfo saneClock(const juce::AudioPlayHead::PositionInfo& position) noexcept;

// Reads another play head through saneClock. Audio thread: `follow` once per block, before the
// processor that holds this as its play head runs.
class SanePlayHead final : public juce::AudioPlayHead
{
public:
    void follow(juce::AudioPlayHead* head) noexcept { source = head; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    juce::AudioPlayHead* source = nullptr;
};
} // namespace qzsg
