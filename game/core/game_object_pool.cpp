/*
 * Hands out scene objects from a stack of returned ones and copies a prefab only when that stack
 * is empty. EnableOrCreateObject and DisableObject move pointers between the two lists and switch
 * the object active or inactive to match; both first run the one-time setup, which clears the
 * lists. Copies made for measuring sit in a separate list and share only the holder object with
 * the pooled ones.
 */
#include "game/core/game_object_pool.h"

#include "platform/core/random.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <cassert>

namespace game
{

void GameObjectPool::InitializeIfNotInitialized()
{
    if (_initialized)
        return;
    EnabledList.clear();
    DisabledList.clear();
    // The next in-order index is this plus one, so -1 makes the first copy use template 0.
    _prefabCreationIndex = -1;
    _initialized = true;
}

platform::GameObject* GameObjectPool::EnableOrCreateObject(bool customParent, platform::Transform* parent)
{
    InitializeIfNotInitialized();
    platform::GameObject* obj = nullptr;
    if (!DisabledList.empty())
    {
        obj = DisabledList.back();
        DisabledList.pop_back();
    }
    else
    {
        assert(!Prefabs.empty() && "a GameObjectPool needs at least one prefab in Prefabs");
        const auto count = static_cast<std::int32_t>(Prefabs.size());
        std::int32_t index = 0;
        // With three prefabs in order, new copies use 0, 1, 2, then 0 again; a reused object does
        // not advance the turn.
        if (count == 1)
            index = 0;
        else if (CreatePrefabsInOrder)
            index = _prefabCreationIndex + 1 == count ? 0 : _prefabCreationIndex + 1;
        else
            index = platform::Random::Range(0, count);
        _prefabCreationIndex = index;

        platform::Transform* holder = customParent ? parent : DefaultParent();
        obj = &platform::Instantiate(*Prefabs[static_cast<std::size_t>(index)], holder);
    }
    EnabledList.push_back(obj);
    obj->SetActive(true);
    return obj;
}

platform::Transform* GameObjectPool::DefaultParent()
{
    if (!_defaultParentCreated)
    {
        _defaultParent = &GetScene().CreateObject(GetGameObject().Name() + "_objects").GetTransform();
        _defaultParentCreated = true;
    }
    return _defaultParent;
}

platform::GameObject& GameObjectPool::TemplateObject(std::size_t index)
{
    if (_templateObjects.size() < Prefabs.size())
        _templateObjects.resize(Prefabs.size(), nullptr);
    // A reference to the slot, so the copy made below is kept for later calls; at() throws for an
    // index out of range.
    platform::GameObject*& copy = _templateObjects.at(index);
    if (!copy)
        copy = &platform::InstantiateDormant(*Prefabs.at(index), DefaultParent());
    return *copy;
}

void GameObjectPool::DisableObject(platform::GameObject* obj)
{
    InitializeIfNotInitialized();
    auto it = std::find(EnabledList.begin(), EnabledList.end(), obj);
    if (it != EnabledList.end())
        EnabledList.erase(it);
    DisabledList.push_back(obj);
    obj->SetActive(false);
}

void GameObjectPool::DisableAllObjects()
{
    // Goes from the back because DisableObject erases from EnabledList, which leaves the lower
    // indices valid. Handed out as a, b, c, the objects return as c, b, a, so a is reused first.
    for (std::size_t i = EnabledList.size(); i-- > 0;)
        DisableObject(EnabledList[i]);
}

void GameObjectPool::Reflect(platform::FieldVisitor& v)
{
    Field(v, "CreatePrefabsInOrder", CreatePrefabsInOrder);
    Field(v, "Prefabs", Prefabs, platform::AtLeast(1), platform::Required);

    State(v, "EnabledCount", static_cast<std::uint32_t>(EnabledList.size()));
    State(v, "DisabledCount", static_cast<std::uint32_t>(DisabledList.size()));
}

std::string GameObjectPool::CheckProvides(std::span<const std::string_view> types) const
{
    // A user of the pool works with the copies, never with the pool's own object.
    if (Prefabs.empty())
        return GetGameObject().Path() + " holds no prefabs";
    // Null entries are passed over; the first prefab whose root lacks one of the types is
    // reported.
    for (const platform::Prefab* prefab : Prefabs)
        for (std::string_view type : types)
            if (prefab && !prefab->RootHas(type))
                return GetGameObject().Path() + " holds " + prefab->AssetPath() + ", whose root has no " +
                       std::string(type) + " component";
    return {};
}

} // namespace game
