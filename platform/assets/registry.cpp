#include "platform/assets/registry.h"

namespace platform
{

ComponentRegistry& ComponentRegistry::Global()
{
    static ComponentRegistry registry;
    return registry;
}

ComponentRegistry::Factory ComponentRegistry::Find(std::string_view typeName) const
{
    auto it = _factories.find(typeName);
    return it == _factories.end() ? nullptr : it->second;
}

AssetRegistry& AssetRegistry::Global()
{
    static AssetRegistry registry;
    return registry;
}

AssetRegistry::Factory AssetRegistry::Find(std::string_view typeName) const
{
    auto it = _factories.find(typeName);
    return it == _factories.end() ? nullptr : it->second;
}

} // namespace platform
