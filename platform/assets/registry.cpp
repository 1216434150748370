/*
 * Turns type names and tags read from content into factories and tag rules. Each registry is one
 * process-wide instance, filled by Add calls and then queried; nothing here takes a lock. A Find
 * for a name that was not registered gives null, so callers must test the result before using it.
 */
#include "platform/assets/registry.h"

namespace platform
{

ComponentRegistry& ComponentRegistry::Global()
{
    static ComponentRegistry registry;
    return registry;
}

// The map compares with std::less<>, so the string_view is looked up directly, without building a
// temporary string.
ComponentRegistry::Factory ComponentRegistry::Find(std::string_view typeName) const
{
    auto it = _factories.find(typeName);
    return it == _factories.end() ? nullptr : it->second;
}

bool ComponentRegistry::IsSceneOnly(std::string_view typeName) const
{
    return _sceneOnly.find(typeName) != _sceneOnly.end();
}

std::vector<std::string> ComponentRegistry::Names() const
{
    std::vector<std::string> names;
    for (const auto& [name, factory] : _factories)
        names.push_back(name);
    return names;
}

TagRegistry& TagRegistry::Global()
{
    static TagRegistry registry;
    return registry;
}

void TagRegistry::Add(std::string_view tag, std::string_view requiredComponent)
{
    if (Find(tag))
        return; // registration runs once per test as well; the first word stands
    _entries.push_back({std::string(tag), std::string(requiredComponent)});
}

// The pointer leads into _entries, so a later Add that grows the vector can leave it dangling.
const TagRegistry::Entry* TagRegistry::Find(std::string_view tag) const
{
    for (const Entry& e : _entries)
        if (e.Tag == tag)
            return &e;
    return nullptr;
}

std::string TagRegistry::Names() const
{
    std::string names;
    for (const Entry& e : _entries)
        names += (names.empty() ? "" : ", ") + e.Tag;
    return names;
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
