// This system registers no audio components.
#include "platform/ComponentRegistry.h"

#include <gtest/gtest.h>

TEST(ComponentRegistry, ThisSystemListsNothing)
{
    auto& registry = qzd::systemComponentRegistry();
    EXPECT_EQ(registry.findNext(nullptr, 0x61756D75), nullptr);
    EXPECT_EQ(registry.findNext(nullptr, 0), nullptr);
}
