#pragma once
// A colour assertion that prints what it saw and what it wanted.
#include "support/ComponentImage.h"

#include <gtest/gtest.h>

#define EXPECT_COLOUR(actual, expected)                                                                                  \
    EXPECT_TRUE(qztest::colourNear((actual), (expected))) << "saw " << qztest::argb(actual) << ", wanted "              \
                                                          << qztest::argb(expected)
