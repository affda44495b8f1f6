/*
 * Copies a host's clock field by field into an empty position, limiting some values and leaving
 * out others that fail their check. SanePlayHead applies this each time it is asked for a
 * position. A field that saneClock does not copy never reaches the reader.
 */
#include "sorvel/HostClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qzsg
{
namespace
{
// Stands in for NaN only; it is not the lower limit, so a tempo of 5 stays 5.
constexpr double slowestTempo = 20.0;
constexpr double fastestTempo = 1000.0;
constexpr double furthestBeat = 1.0e9;
constexpr double furthestSecond = 1.0e5;
constexpr int64_t largestCount = int64_t { 1 } << 53;
constexpr int fastestFrameRate = 120;
constexpr int largestSignature = 256;

// Infinities and NaN fail here, and the limit itself still passes on both sides of zero.
bool within(double v, double limit) noexcept
{
    return std::isfinite(v) && std::abs(v) <= limit;
}

template <typename T>
juce::Optional<T> keptIf(const juce::Optional<T>& value, bool sane)
{
    return value && sane ? value : juce::nullopt;
}

juce::Optional<double> bounded(const juce::Optional<double>& value, double limit) noexcept
{
    // The argument is worked out before keptIf runs, so the presence test must come first to guard
    // the dereference.
    return keptIf(value, value && within(*value, limit));
}

juce::Optional<int64_t> limitedCount(const juce::Optional<int64_t>& value) noexcept
{
    if (!value)
        return juce::nullopt;
    return juce::jlimit(-largestCount, largestCount, *value);
}
} // namespace

juce::AudioPlayHead::PositionInfo saneClock(const juce::AudioPlayHead::PositionInfo& in) noexcept
{
    juce::AudioPlayHead::PositionInfo out;
    out.setIsPlaying(in.getIsPlaying());
    out.setIsRecording(in.getIsRecording());
    out.setIsLooping(in.getIsLooping());
    // NaN is tested first because jlimit would hand it through: its comparisons are all false.
    // Infinity becomes 1000 and -3 becomes 0.
    if (const auto bpm = in.getBpm())
        out.setBpm(std::isnan(*bpm) ? slowestTempo : juce::jlimit(0.0, fastestTempo, *bpm));
    out.setPpqPosition(bounded(in.getPpqPosition(), furthestBeat));
    out.setPpqPositionOfLastBarStart(bounded(in.getPpqPositionOfLastBarStart(), furthestBeat));
    // The two ends are kept or dropped together, so one bad end removes the loop.
    if (const auto loop = in.getLoopPoints())
        out.setLoopPoints(keptIf(loop, within(loop->ppqStart, furthestBeat) && within(loop->ppqEnd, furthestBeat)));
    out.setTimeInSeconds(bounded(in.getTimeInSeconds(), furthestSecond));
    out.setEditOriginTime(bounded(in.getEditOriginTime(), furthestSecond));
    out.setTimeInSamples(limitedCount(in.getTimeInSamples()));
    out.setBarCount(limitedCount(in.getBarCount()));
    // The time is unsigned; this limit keeps it from turning negative when a reader converts it to
    // int64_t.
    if (const auto ns = in.getHostTimeNs())
        out.setHostTimeNs(std::min(*ns, (uint64_t) std::numeric_limits<int64_t>::max()));
    if (const auto rate = in.getFrameRate())
        out.setFrameRate(keptIf(rate, rate->getBaseRate() >= 1 && rate->getBaseRate() <= fastestFrameRate));
    if (const auto sig = in.getTimeSignature())
        out.setTimeSignature(keptIf(sig, sig->numerator >= 1 && sig->numerator <= largestSignature
                                             && sig->denominator >= 1 && sig->denominator <= largestSignature));
    return out;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> SanePlayHead::getPosition() const
{
    // No source is set until follow is called, and follow may also pass null.
    if (source == nullptr)
        return juce::nullopt;
    if (const auto position = source->getPosition())
        return saneClock(*position);
    return juce::nullopt;
}
} // namespace qzsg
