#include "eq/SteepBell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using cplx = std::complex<double>;

cplx cascadeAt(const qeq::BQ* sections, int count, double w)
{
    const cplx zInv = std::polar(1.0, -2.0 * M_PI * w);
    cplx h = 1.0;
    for (int i = 0; i < count; ++i)
        h *= sections[i].at(zInv);
    return h;
}

double dbAt(const qeq::BQ* sections, int count, double w)
{
    return 20.0 * std::log10(std::abs(cascadeAt(sections, count, w)));
}

struct BellCase
{
    int order;
    int sections;
    double w, q, gainDb;
};

// The centre carries the whole gain, DC and Nyquist none, and the band edges half of it in dB: the prototype is a
// Butterworth shelf, whose gain at its corner is the geometric mean of its two plateaus.
TEST(SteepBell, GainAtCentreEdgesDcAndNyquist)
{
    const BellCase cases[] = {
        { 0, 2, 1000.0 / 48000.0, 1.0, 6.0 },   { 1, 2, 1000.0 / 48000.0, 0.71, -12.0 },
        { 1, 2, 100.0 / 44100.0, 4.0, 18.0 },   { 1, 2, 12000.0 / 48000.0, 2.0, -9.0 },
        { 2, 4, 2500.0 / 48000.0, 1.5, 10.0 },  { 2, 4, 60.0 / 48000.0, 0.4, -15.0 },
        { 3, 8, 5000.0 / 96000.0, 3.0, 24.0 },  { 7, 8, 300.0 / 48000.0, 8.0, -24.0 },
        { 1, 2, 0.49, 1.0, 12.0 },              { 1, 2, 1e-5, 1.0, 6.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " w " << c.w << " q " << c.q << " gain " << c.gainDb);
        qeq::BQ out[8];
        ASSERT_EQ(qeq::steepBell(c.w, c.q, c.gainDb, c.order, out), c.sections);
        EXPECT_NEAR(dbAt(out, c.sections, c.w), c.gainDb, 1e-6);
        // Poles crowd towards z = 1 at the lowest centres, where the DC normalisation loses digits.
        const double dcTolerance = c.w < 1e-3 ? 1e-6 : 1e-9;
        EXPECT_NEAR(std::abs(cascadeAt(out, c.sections, 0.0)), 1.0, dcTolerance);
        if (c.w < 0.45)
        {
            EXPECT_NEAR(dbAt(out, c.sections, 0.5), 0.0, 1e-6);
        }
        for (int i = 0; i < c.sections; ++i)
            EXPECT_NEAR(std::abs(out[i].at(1.0)), 1.0, dcTolerance) << "section " << i;

        const double lowerEdge = c.w * std::exp(-std::asinh(1.0 / (2.0 * c.q)));
        if (lowerEdge > 1e-6)
        {
            EXPECT_NEAR(dbAt(out, c.sections, lowerEdge), c.gainDb / 2.0, 1e-6);
        }
    }
}

TEST(SteepBell, SkirtsFallFasterWithOrder)
{
    const double w = 1000.0 / 48000.0, twoOctavesUp = 4.0 * w;
    double previous = 1e9;
    for (int order : { 1, 2, 3 })
    {
        qeq::BQ out[8];
        const int n = qeq::steepBell(w, 2.0, 12.0, order, out);
        const double skirt = dbAt(out, n, twoOctavesUp);
        EXPECT_LT(skirt, previous) << "order " << order;
        previous = skirt;
    }
}

// Every order that is not 0, 1 or 2 (negative ones included) designs the steepest bell.
TEST(SteepBell, SectionCountByOrder)
{
    const struct
    {
        int order, sections;
    } cases[] = { { 0, 2 }, { 1, 2 }, { 2, 4 }, { 3, 8 }, { 7, 8 }, { -1, 8 }, { -1000, 8 } };
    for (const auto& c : cases)
    {
        qeq::BQ out[8];
        EXPECT_EQ(qeq::steepBell(1000.0 / 48000.0, 2.0, 12.0, c.order, out), c.sections) << "order " << c.order;
    }
}

TEST(SteepBell, ZeroGainIsIdentityAndOppositeGainsAreReciprocal)
{
    for (int order : { 1, 2, 3 })
    {
        qeq::BQ flat[8], up[8], down[8];
        const int n = qeq::steepBell(0.03, 1.3, 0.0, order, flat);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_NEAR(flat[i].b0, 1.0, 1e-12);
            EXPECT_NEAR(flat[i].b1, flat[i].a1, 1e-12);
            EXPECT_NEAR(flat[i].b2, flat[i].a2, 1e-12);
        }
        qeq::steepBell(0.03, 1.3, 12.0, order, up);
        qeq::steepBell(0.03, 1.3, -12.0, order, down);
        for (double w : { 0.001, 0.01, 0.03, 0.05, 0.2, 0.45 })
        {
            const cplx product = cascadeAt(up, n, w) * cascadeAt(down, n, w);
            EXPECT_NEAR(product.real(), 1.0, 1e-9) << "order " << order << " w " << w;
            EXPECT_NEAR(product.imag(), 0.0, 1e-9) << "order " << order << " w " << w;
        }
    }
}

TEST(SteepBell, QBelowTheFloorDesignsTheFloor)
{
    qeq::BQ low[8], floor[8];
    qeq::steepBell(0.02, 0.01, 9.0, 1, low);
    qeq::steepBell(0.02, 0.05, 9.0, 1, floor);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ(low[i].b0, floor[i].b0);
        EXPECT_DOUBLE_EQ(low[i].b1, floor[i].b1);
        EXPECT_DOUBLE_EQ(low[i].b2, floor[i].b2);
        EXPECT_DOUBLE_EQ(low[i].a1, floor[i].a1);
        EXPECT_DOUBLE_EQ(low[i].a2, floor[i].a2);
    }
}
} // namespace

namespace
{
double coefficientError(const qeq::BQ& a, const qeq::BQ& b)
{
    // Relative to the section's own scale: b0 and b2 may be near zero while the others are near 1 or 2.
    const double scale = 1.0 + std::abs(b.b0) + std::abs(b.b1) + std::abs(b.b2);
    return std::max({ std::abs(a.b0 - b.b0) / scale, std::abs(a.b1 - b.b1) / scale, std::abs(a.b2 - b.b2) / scale,
                      std::abs(a.a1 - b.a1), std::abs(a.a2 - b.a2) });
}

// The design the engine reruns while a gain moves (shape kept, gain applied) against the design from scratch: the
// same sections within rounding, over orders, centres from the lowest the engine designs (10 Hz at 192 kHz) to the
// highest, widths from the floor to the narrowest and large gains of both signs. Poles crowd towards z = 1 at the
// lowest centres, where both designs keep fewer digits of the response.
TEST(SteepBell, ReusedShapeDesignsTheSameSections)
{
    const double freqs[] = { 10.0 / 192000.0, 2e-4, 1000.0 / 48000.0, 0.1, 0.3, 0.49 };
    const double qs[] = { 0.01, 0.3, 1.0, 4.0, 30.0 };
    const double gains[] = { -30.0, -6.0, -0.004, 0.0, 0.3, 12.0, 30.0 };
    for (int order : { 0, 1, 2, 3 })
        for (double w : freqs)
            for (double q : qs)
            {
                const qeq::SteepBellShape shape = qeq::steepBellShape(w, q, order);
                for (double gainDb : gains)
                {
                    SCOPED_TRACE(testing::Message()
                                 << "order " << order << " w " << w << " q " << q << " gain " << gainDb);
                    qeq::BQ plain[8], fast[8];
                    const int n = qeq::steepBell(w, q, gainDb, order, plain);
                    ASSERT_EQ(qeq::steepBell(shape, gainDb, fast), n);
                    for (int i = 0; i < n; ++i)
                        EXPECT_LT(coefficientError(fast[i], plain[i]), 1e-9) << "section " << i;
                    const double dbTolerance = w < 1e-3 ? 1e-4 : 1e-5;
                    for (double at : { 0.0, 0.5 * w, w, 2.0 * w, 0.5 })
                        EXPECT_NEAR(dbAt(fast, n, at), dbAt(plain, n, at), dbTolerance) << "at " << at;
                }
            }
}
} // namespace
