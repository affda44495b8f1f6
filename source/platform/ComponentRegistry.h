#pragma once
// The few operations of the system's audio component registry that the Audio Unit listing
// needs: walk the registered components of one type and read each one's codes, name and
// version without opening it. On systems without such a registry nothing is ever found.
#include <cstddef>
#include <cstdint>

namespace qzd
{
class ComponentRegistry
{
public:
    using Component = const void*; // opaque handle owned by the registry; null means none

    struct Description
    {
        uint32_t type = 0, subtype = 0, manufacturer = 0, flags = 0;
    };

    virtual ~ComponentRegistry() = default;

    // The next registered component of the given type after previous (null: the first),
    // or null when all have been returned.
    virtual Component findNext(Component previous, uint32_t type) = 0;

    virtual bool getDescription(Component c, Description& out) = 0;

    // The component's name as zero-terminated UTF-8 in out (capacity bytes, terminator
    // included); false when it has no name or the name does not fit.
    virtual bool copyName(Component c, char* out, size_t capacity) = 0;

    // major << 16 | minor << 8 | revision.
    virtual bool getVersion(Component c, uint32_t& version) = 0;
};

// The registry of the system the program runs on.
ComponentRegistry& systemComponentRegistry();
} // namespace qzd
