#pragma once
// The sampled E7 patches of the factory library: (library id, display name), in the
// order that numbers them everywhere (library maps, cache records, source choices).
#include <utility>
#include <vector>

namespace qzsg
{
const std::vector<std::pair<const char*, const char*>>& e7Patches();
} // namespace qzsg
