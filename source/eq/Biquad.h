#pragma once
// One biquad section in double precision, shared by the engine, the steep bell and the drawn response so the
// curve on screen is built from exactly the coefficients that are heard.
#include <complex>

namespace qeq
{
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); the default is the identity.
struct BQ
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    // Transposed direct form II: keeps its state in two values per channel, z[0] and z[1].
    double run(double x, double* z) const noexcept
    {
        const double y = b0 * x + z[0];
        z[0] = b1 * x - a1 * y + z[1];
        z[1] = b2 * x - a2 * y;
        return y;
    }

    // The section's value at z^-1 = zInv.
    std::complex<double> at(std::complex<double> zInv) const noexcept
    {
        const auto zInv2 = zInv * zInv;
        return (b0 + b1 * zInv + b2 * zInv2) / (1.0 + a1 * zInv + a2 * zInv2);
    }
};
} // namespace qeq
