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

// The band-pass transform's bandwidth and 4 W0^2 for a centre and a width.
void bandPassTerms(double w, double q, double& wb, double& c) noexcept
{
    const double beta = std::asinh(1.0 / (2.0 * std::max(q, 0.05)));
    const double w0 = std::tan(M_PI * w);
    const double f1 = w * std::exp(-beta);
    const double w1 = f1 < 1e-6 ? std::tan(M_PI * 1e-6) : std::tan(M_PI * std::min(0.49, f1));
    wb = w0 * w0 / w1 - w1;
    c = 4.0 * w0 * w0;
}

double rootAngle(int k, int n) noexcept
{
    return M_PI / 2.0 + (2.0 * k - 1.0) * M_PI / (2.0 * n);
}

// The fast design in plain real arithmetic: the library's complex square root and division guard against
// ranges these roots never reach, and cost several times more.
struct Root
{
    double re, im;
};

// The principal square root, in the form that loses no digits whichever sign the real part has.
Root squareRoot(double u, double v) noexcept
{
    const double m = std::sqrt(u * u + v * v);
    if (m == 0.0)
        return { 0.0, 0.0 };
    if (u >= 0.0)
    {
        const double t = std::sqrt(0.5 * (m + u));
        return { t, 0.5 * v / t };
    }
    const double t = std::sqrt(0.5 * (m - u));
    return { 0.5 * std::abs(v) / t, std::copysign(t, v) };
}

// (1 + s) / (1 - s) and its squared magnitude. The section's gain at DC, 1 - 2 Re z + |z|^2, cancels nearly every
// digit for a root close to z = 1; taking |z|^2 from the very Re z and Im z the section stores keeps that
// cancellation consistent with the coefficients, so each section still passes DC at unity.
struct ZRoot
{
    double re, im, norm;
};

ZRoot toZ(double x, double y) noexcept
{
    const double inv = 1.0 / ((1.0 - x) * (1.0 - x) + y * y);
    const double re = (1.0 - x * x - y * y) * inv, im = 2.0 * y * inv;
    const double norm = re * re + im * im;
    return { re, im, std::isfinite(norm) ? norm : HUGE_VAL };
}

// The larger root comes by addition, the smaller as W0^2 over it: the difference of two near values would lose
// the small root's digits where the band is wide or the centre low.
void bandPassRoots(double rr, double ri, double wb, double c, ZRoot& plus, ZRoot& minus) noexcept
{
    const double a = rr * wb, b = ri * wb;
    const Root d = squareRoot(a * a - b * b - c, 2.0 * a * b);
    const double sign = a * d.re + b * d.im >= 0.0 ? 1.0 : -1.0;
    const double lx = 0.5 * (a + sign * d.re), ly = 0.5 * (b + sign * d.im);
    const double k = 0.25 * c / (lx * lx + ly * ly);
    const ZRoot large = toZ(lx, ly), small = toZ(k * lx, -k * ly);
    plus = sign > 0.0 ? large : small;
    minus = sign > 0.0 ? small : large;
}

double distance(const ZRoot& p, const ZRoot& q) noexcept
{
    const double dr = p.re - q.re, di = p.im - q.im;
    return std::sqrt(dr * dr + di * di);
}

BQ sectionFor(const ZRoot& pole, const ZRoot& zero) noexcept
{
    const double g = (1.0 - 2.0 * pole.re + pole.norm) / (1.0 - 2.0 * zero.re + zero.norm);
    return { g, -2.0 * zero.re * g, zero.norm * g, -2.0 * pole.re, pole.norm };
}
} // namespace

int steepBell(double w, double q, double gainDb, int order, BQ* out) noexcept
{
    const int n = sectionsForOrder(order);
    const double g = std::pow(10.0, gainDb / 20.0);
    double wb = 0.0, c = 0.0;
    bandPassTerms(w, q, wb, c);
    const double rp = std::pow(g, -1.0 / (2.0 * n));
    const double rz = std::pow(g, 1.0 / (2.0 * n));

    for (int k = 1; k <= n / 2; ++k)
    {
        const cplx dir = std::polar(1.0, rootAngle(k, n));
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

SteepBellShape steepBellShape(double w, double q, int order) noexcept
{
    SteepBellShape shape;
    shape.sections = sectionsForOrder(order);
    bandPassTerms(w, q, shape.wb, shape.c);
    shape.rootExponent = std::log(10.0) / (40.0 * shape.sections);
    for (int k = 1; k <= shape.sections / 2; ++k)
    {
        const double theta = rootAngle(k, shape.sections);
        shape.cosTheta[k - 1] = std::cos(theta);
        shape.sinTheta[k - 1] = std::sin(theta);
    }
    return shape;
}

int steepBell(const SteepBellShape& shape, double gainDb, BQ* out) noexcept
{
    // g^(1 / 2n) with g = 10^(gainDb / 20), and the poles' radius its reciprocal.
    const double rz = std::exp(gainDb * shape.rootExponent);
    const double rp = 1.0 / rz;
    for (int k = 0; k < shape.sections / 2; ++k)
    {
        const double cr = shape.cosTheta[k], ci = shape.sinTheta[k];
        ZRoot pPlus, pMinus, zPlus, zMinus;
        bandPassRoots(rp * cr, rp * ci, shape.wb, shape.c, pPlus, pMinus);
        bandPassRoots(rz * cr, rz * ci, shape.wb, shape.c, zPlus, zMinus);

        const bool crossed = distance(zPlus, pPlus) + distance(zMinus, pMinus)
                             > distance(zMinus, pPlus) + distance(zPlus, pMinus);
        BQ* pair = out + 2 * k;
        pair[0] = sectionFor(pPlus, crossed ? zMinus : zPlus);
        pair[1] = sectionFor(pMinus, crossed ? zPlus : zMinus);
    }
    return shape.sections;
}
} // namespace qeq
