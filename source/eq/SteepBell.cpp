#include "eq/SteepBell.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qeq
{
namespace
{
using cplx = std::complex<double>;

int sectionsForOrder(int order) noexcept
{
    if (order == 0 || order == 1)
        return 2;
    return order == 2 ? 4 : 8;
}

// Bilinear transform with the prewarped frequency axis: s = (z - 1) / (z + 1).
cplx toZPlane(cplx s) noexcept
{
    return (1.0 + s) / (1.0 - s);
}

// The two band-pass roots of one prototype root r: s^2 - r Wb s + W0^2 = 0.
void bandPassRoots(cplx r, double wb, double c, cplx& plus, cplx& minus) noexcept
{
    const cplx rw = r * wb;
    const cplx d = std::sqrt(rw * rw - c);
    plus = toZPlane((rw + d) * 0.5);
    minus = toZPlane((rw - d) * 0.5);
}

double squaredMagnitude(cplx v) noexcept
{
    if (! std::isfinite(v.real()) || ! std::isfinite(v.imag()))
        return HUGE_VAL;
    return std::norm(v);
}

// A conjugate pole pair over a conjugate zero pair, scaled to gain 1 at z = 1.
BQ sectionFor(cplx pole, cplx zero) noexcept
{
    const double p2 = squaredMagnitude(pole);
    const double z2 = squaredMagnitude(zero);
    const double g = (1.0 - 2.0 * pole.real() + p2) / (1.0 - 2.0 * zero.real() + z2);
    return { g, -2.0 * zero.real() * g, z2 * g, -2.0 * pole.real(), p2 };
}
} // namespace

int steepBell(double w, double q, double gainDb, int order, BQ* out) noexcept
{
    const int n = sectionsForOrder(order);
    const double g = std::pow(10.0, gainDb / 20.0);
    const double beta = std::asinh(1.0 / (2.0 * std::max(q, 0.05)));
    const double w0 = std::tan(M_PI * w);
    const double f1 = w * std::exp(-beta);
    const double w1 = f1 < 1e-6 ? std::tan(M_PI * 1e-6) : std::tan(M_PI * std::min(0.49, f1));
    const double wb = w0 * w0 / w1 - w1;
    const double c = 4.0 * w0 * w0;
    const double rp = std::pow(g, -1.0 / (2.0 * n));
    const double rz = std::pow(g, 1.0 / (2.0 * n));

    for (int k = 1; k <= n / 2; ++k)
    {
        const double theta = M_PI / 2.0 + (2.0 * k - 1.0) * M_PI / (2.0 * n);
        const cplx dir = std::polar(1.0, theta);
        cplx pPlus, pMinus, zPlus, zMinus;
        bandPassRoots(rp * dir, wb, c, pPlus, pMinus);
        bandPassRoots(rz * dir, wb, c, zPlus, zMinus);

        const bool crossed = std::abs(zPlus - pPlus) + std::abs(zMinus - pMinus)
                             > std::abs(zMinus - pPlus) + std::abs(zPlus - pMinus);
        BQ* pair = out + 2 * (k - 1);
        pair[0] = sectionFor(pPlus, crossed ? zMinus : zPlus);
        pair[1] = sectionFor(pMinus, crossed ? zPlus : zMinus);
    }
    return n;
}
} // namespace qeq
