// The arpeggiator over the arp list and the cellular pattern sequencer.
#include "engine/Engine.h"

namespace sg
{
void Engine::stepArpeggiator() noexcept
{
}

void Engine::stepCells() noexcept
{
}
} // namespace sg
