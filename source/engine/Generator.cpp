// The generator: every active seed takes the steps that are due and schedules its echoes.
#include "engine/Engine.h"

namespace sg
{
void Engine::stepGenerator() noexcept
{
}
} // namespace sg
