#pragma once
// Reuse of scene objects copied from prefabs: items, money, puffs, houses, tables, visitors.
// A returned object is only deactivated and kept; the pool never destroys what it made.

#include "platform/assets/prefab.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <vector>

namespace game
{

class GameObjectPool final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(GameObjectPool)

    bool CreatePrefabsInOrder = false;            ///< copy the templates in turn instead of at random
    std::vector<const platform::Prefab*> Prefabs; ///< what the pool copies [>= 1]

    std::vector<platform::GameObject*> EnabledList;  ///< handed out and active, in hand-out order
    std::vector<platform::GameObject*> DisabledList; ///< returned, in return order; the last is reused first

    /// An active object: the most recently returned one (keeping its parent; `customParent` and
    /// `parent` are then ignored), or a new copy under `parent` (customParent) or the pool's holder.
    platform::GameObject* EnableOrCreateObject(bool customParent = false,
                                               platform::Transform* parent = nullptr);
    /// Takes `obj` back and deactivates it; it keeps its parent, position and state.
    void DisableObject(platform::GameObject* obj);
    /// Takes back every handed-out object, last first.
    void DisableAllObjects();
    void InitializeIfNotInitialized();
    /// A dormant copy of template `index`, made on first use and kept, for measuring the template
    /// (its renderers' bounds). It never wakes or draws and is never handed out.
    platform::GameObject& TemplateObject(std::size_t index = 0);

    void Reflect(platform::FieldVisitor& v) override;
    std::string CheckProvides(std::span<const std::string_view> types) const override;

private:
    bool _initialized = false;
    std::int32_t _prefabCreationIndex = -1; ///< template used for the last new copy
    platform::Transform* _defaultParent = nullptr;
    bool _defaultParentCreated = false;
    std::vector<platform::GameObject*> _templateObjects;

    platform::Transform* DefaultParent();
};

} // namespace game
