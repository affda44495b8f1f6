#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FastMath, AgreesWithTheLibraryWellWithinFloatPrecision)
{
    double worstExp = 0.0, worstTrig = 0.0, worstTrigF = 0.0;
    for (int i = -4000; i <= 4000; ++i)
    {
        const double y = i * 0.01; // -40 .. 40 octaves, far beyond any pitch the chain asks for
        worstExp = std::max(worstExp, std::abs(sg::fastExp2(y) / std::exp2(y) - 1.0));
    }
    for (int i = 0; i <= 10000; ++i)
    {
        const double m = i / 10000.0;
        double c = 0.0, s = 0.0;
        sg::quarterCosSin(m, c, s);
        worstTrig = std::max({ worstTrig, std::abs(c - std::cos(m * M_PI / 2)), std::abs(s - std::sin(m * M_PI / 2)) });
        float cf = 0.0f, sf = 0.0f;
        sg::quarterCosSinF((float) m, cf, sf);
        const double mf = (float) m; // the position as the float form receives it
        worstTrigF = std::max({ worstTrigF, std::abs(cf - std::cos(mf * M_PI / 2)), std::abs(sf - std::sin(mf * M_PI / 2)) });
    }
    EXPECT_LT(worstExp, 1e-8);
    EXPECT_LT(worstTrig, 1e-9);
    EXPECT_LT(worstTrigF, 2e-7); // about two float steps at 1
}
