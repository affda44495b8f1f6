// The one rule that makes a host's clock sane, for the instrument and for the lanes: every
// value that comes out is finite and bounded, a sane value comes out as it went in.
#include "sorvel/HostClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Info = juce::AudioPlayHead::PositionInfo;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Puts v in each floating-point field. The integer extremes, the base rate of 1 << 30 and the 0
// over -4 signature do not depend on v, so they are tried on every call.
Info hostile(double v)
{
    Info in;
    in.setBpm(v);
    in.setPpqPosition(v);
    in.setPpqPositionOfLastBarStart(v);
    in.setLoopPoints(juce::AudioPlayHead::LoopPoints { v, v });
    in.setTimeInSeconds(v);
    in.setEditOriginTime(v);
    in.setTimeInSamples(std::numeric_limits<int64_t>::min());
    in.setBarCount(std::numeric_limits<int64_t>::max());
    in.setHostTimeNs(std::numeric_limits<uint64_t>::max());
    in.setFrameRate(juce::AudioPlayHead::FrameRate().withBaseRate(1 << 30));
    in.setTimeSignature(juce::AudioPlayHead::TimeSignature { 0, -4 });
    in.setIsPlaying(true);
    return in;
}

void expectSane(const Info& out)
{
    // A missing value passes, because the rule may drop a field instead of limiting it. A value
    // that is present must be finite and within the limit on both sides of zero.
    const auto bounded = [](const juce::Optional<double>& v, double limit) { return !v || (std::isfinite(*v) && std::abs(*v) <= limit); };
    EXPECT_TRUE(bounded(out.getBpm(), 1000.0));
    EXPECT_TRUE(bounded(out.getPpqPosition(), 1e9));
    EXPECT_TRUE(bounded(out.getPpqPositionOfLastBarStart(), 1e9));
    EXPECT_TRUE(bounded(out.getTimeInSeconds(), 1e5));
    EXPECT_TRUE(bounded(out.getEditOriginTime(), 1e5));
    if (const auto loop = out.getLoopPoints())
        EXPECT_TRUE(bounded(loop->ppqStart, 1e9) && bounded(loop->ppqEnd, 1e9));
    // The cast comes before abs, since the lowest int64_t has no positive counterpart and taking
    // its absolute value as an integer would overflow.
    if (const auto t = out.getTimeInSamples())
        EXPECT_LE(std::abs((double) *t), 9.1e15);
    if (const auto b = out.getBarCount())
        EXPECT_LE(std::abs((double) *b), 9.1e15);
    if (const auto ns = out.getHostTimeNs())
        EXPECT_LE(*ns, (uint64_t) std::numeric_limits<int64_t>::max());
    // Together with the 1e5 second limit on the edit origin, a rate of at most 120 keeps the
    // subframe product below at 80 * 1e5 * 120 = 9.6e8, well inside a 32-bit integer.
    if (const auto rate = out.getFrameRate())
        EXPECT_TRUE(rate->getBaseRate() >= 1 && rate->getBaseRate() <= 120);
    if (const auto sig = out.getTimeSignature())
        EXPECT_TRUE(sig->numerator >= 1 && sig->denominator >= 1);
    // What the framework's VST3 wrapper turns into an integer: the edit origin in subframes.
    if (const auto origin = out.getEditOriginTime())
        if (const auto rate = out.getFrameRate())
            EXPECT_LT(std::abs(80.0 * *origin * rate->getEffectiveRate()), 2147483647.0);
}
} // namespace

TEST(HostClock, HostileValuesComeOutFiniteAndBounded)
{
    // Three values are not finite; the other three are finite but beyond each limit in expectSane,
    // two of them negative so that the lower side is tried as well.
    for (const double v : { notANumber, infinity, -infinity, 1e300, -8.8e14, -1e12 })
    {
        SCOPED_TRACE(v);
        const auto out = qzsg::saneClock(hostile(v));
        expectSane(out);
        EXPECT_TRUE(out.getIsPlaying());
        EXPECT_FALSE(out.getPpqPosition().hasValue()); // no position rather than a wrong one
        EXPECT_FALSE(out.getEditOriginTime().hasValue());
    }
    // Unlike the position, the tempo is replaced and not dropped, so it can be read here without
    // asking whether it is present.
    EXPECT_EQ(*qzsg::saneClock(hostile(notANumber)).getBpm(), 20.0); // the slowest, as the effects take it
    EXPECT_EQ(*qzsg::saneClock(hostile(infinity)).getBpm(), 1000.0);
}

TEST(HostClock, ASaneClockPassesUnchanged)
{
    Info in;
    in.setBpm(93.5);
    in.setPpqPosition(17.25);
    in.setPpqPositionOfLastBarStart(16.0);
    in.setLoopPoints(juce::AudioPlayHead::LoopPoints { 8.0, 24.0 });
    in.setTimeInSeconds(11.1);
    in.setEditOriginTime(3.0);
    // Agrees with the time in seconds: 11.1 s at 48000 samples per second is 532800.
    in.setTimeInSamples(532800);
    in.setBarCount(4);
    in.setHostTimeNs(123456789);
    in.setFrameRate(juce::AudioPlayHead::fps25);
    in.setTimeSignature(juce::AudioPlayHead::TimeSignature { 7, 8 });
    in.setIsPlaying(true);
    in.setIsLooping(true);
    EXPECT_TRUE(qzsg::saneClock(in) == in);
    // An empty position must stay empty; filling in a default tempo or signature would make the
    // two differ.
    EXPECT_TRUE(qzsg::saneClock(Info {}) == Info {});
}
