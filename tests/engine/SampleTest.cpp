#include "engine/Sample.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) { SUCCEED(); }
