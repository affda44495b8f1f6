#pragma once
// The instrument's 45 built-in sounds: each a name and the parameter values it sets over the defaults.
#include <utility>
#include <vector>

namespace qzsg
{
struct Preset
{
    const char* name;
    // Plain values in each parameter's own terms (choice index, 0/1 for a switch), applied in order.
    std::vector<std::pair<const char*, float>> values;
};

// Built once on first use, never changed; the position of a preset is its program index.
const std::vector<Preset>& factoryPresets();
} // namespace qzsg
