#pragma once
// Prefabs: a parsed hierarchy file that can be copied into the live scene any number of times.

#include "platform/assets/registry.h"
#include "platform/core/scene.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class AssetDatabase;

class Prefab final : public Asset
{
public:
    TIDEWOOD_ASSET(Prefab)

    Prefab(AssetDatabase& database, std::shared_ptr<const nlohmann::json> root);
    const nlohmann::json& Root() const { return *_root; }
    AssetDatabase& Database() const { return *_database; }
    /// Whether a copy's root object carries a component of `typeName`, as the prefab was built when
    /// it loaded: what a user that needs a kind of prefab (a pool of visitors) checks.
    bool RootHas(std::string_view typeName) const;
    /// The text of a text or enumeration field of the root's `typeName` component as the prefab
    /// was built ("HouseForest"), or "" when there is no such component or field: for users that
    /// need a particular kind (a house pool, houses of its own zone).
    std::string RootFieldText(std::string_view typeName, std::string_view field) const;
    /// The number of elements of a list field of the root's `typeName` component as the prefab was
    /// built (a table's seats), or 0 when there is no such component or field.
    std::size_t RootFieldCount(std::string_view typeName, std::string_view field) const;
    /// The first scene-only component (ComponentRegistry::Add) anywhere in a copy, as "VisitorQueue
    /// at /Body", or "": a user that copies the prefab in play refuses one that has any.
    const std::string& SceneOnlyPart() const { return _sceneOnlyPart; }

private:
    friend class AssetDatabase;
    AssetDatabase* _database;
    std::shared_ptr<const nlohmann::json> _root;
    std::vector<std::string> _rootComponents; ///< type names on the root, set when the prefab loads
    std::vector<std::vector<std::pair<std::string, std::string>>>
        _rootTexts; ///< per root component: text fields
    std::vector<std::vector<std::pair<std::string, std::size_t>>>
        _rootCounts;            ///< per root component: list lengths
    std::string _sceneOnlyPart; ///< set when the prefab loads
};

/// Builds a copy of `prefab` under `parent` (null: the scene root) in the current scene, resolves
/// the references inside it to the new objects, and wakes it if it is active in the hierarchy.
/// The prefab was validated when it was loaded, so this cannot fail.
GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);

/// The same copy, but left dormant: it never wakes, updates or draws. For measuring a template
/// (its renderers' bounds) without putting a live object into play.
GameObject& InstantiateDormant(const Prefab& prefab, Transform* parent = nullptr);

} // namespace platform
