// The play head a lane's instrument sees is the host's clock made sane: a hostile clock reaches
// the fixture instrument's VST3 wrapper only finite and bounded (the wrapper converts the edit
// origin to integer subframes).
#include "HostRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class HostileClock : public juce::AudioPlayHead
{
public:
    double value = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(value);
        info.setPpqPosition(value);
        info.setTimeInSeconds(value);
        info.setEditOriginTime(value);
        info.setTimeInSamples(0);
        info.setFrameRate(juce::AudioPlayHead::fps30);
        info.setIsPlaying(true);
        return info;
    }
};
} // namespace

TEST(LaneClock, AHostileHostClockReachesTheLanesSane)
{
    qzhost::HostRig rig(48000.0, 256);
    ASSERT_TRUE(rig.load(0, qzhost::synthBundle()));
    HostileClock clock;
    rig.host().setPlayHead(&clock);
    for (const double v : { -8.8e14, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300 })
    {
        SCOPED_TRACE(v);
        clock.value = v;
        rig.block();
        auto* head = rig.instance(0)->getPlayHead();
        ASSERT_NE(head, nullptr);
        const auto pos = head->getPosition();
        ASSERT_TRUE(pos.hasValue());
        EXPECT_FALSE(pos->getEditOriginTime().hasValue());
        EXPECT_FALSE(pos->getPpqPosition().hasValue());
        EXPECT_TRUE(std::isfinite(*pos->getBpm()));
    }
    clock.value = 42.0; // a sane clock arrives as it is
    rig.block();
    const auto pos = rig.instance(0)->getPlayHead()->getPosition();
    EXPECT_EQ(*pos->getEditOriginTime(), 42.0);
    EXPECT_EQ(*pos->getPpqPosition(), 42.0);
    rig.host().setPlayHead(nullptr);
    rig.block();
    EXPECT_EQ(rig.instance(0)->getPlayHead(), nullptr); // no clock of the host, none for the lane
}
