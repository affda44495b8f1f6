#pragma once
// The per-sample work of one band over a sub-block, both channels at once in one vector register: the engine's
// hot path, kept apart from its control logic.
#include "eq/EqEngine.h"

namespace qeq
{
// Left and right of one frame. GCC and Clang turn arithmetic on it into paired double instructions.
typedef double Pair __attribute__((vector_size(16)));

inline Pair pairOf(double v) noexcept
{
    return Pair { v, v };
}

// Runs one active band over frames[0..m) in place; a mono engine passes channels 1 and leaves lane 1 at zero.
void runBandKernel(Engine::BandState& st, bool dynamic, Pair* frames, int m, int channels, double kMix, double kGain,
                   double drive) noexcept;
} // namespace qeq
