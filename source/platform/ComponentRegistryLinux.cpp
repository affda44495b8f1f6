#include "platform/ComponentRegistry.h"

#if !defined(__APPLE__)
namespace qzd
{
namespace
{
// This system registers no audio components, so the walk ends before it starts.
class EmptyRegistry final : public ComponentRegistry
{
public:
    Component findNext(Component, uint32_t) override { return nullptr; }
    bool getDescription(Component, Description&) override { return false; }
    bool copyName(Component, char*, size_t) override { return false; }
    bool getVersion(Component, uint32_t&) override { return false; }
};
} // namespace

ComponentRegistry& systemComponentRegistry()
{
    static EmptyRegistry registry;
    return registry;
}
} // namespace qzd
#endif
