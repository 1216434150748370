#pragma once
// A scene object: name, tag, active flag, one Transform and an ordered list of components.
// Objects are made by a Scene (Scene::CreateObject, Instantiate, the loaders) and owned by it.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform
{

class Scene;

template <class T>
concept ComponentType = std::is_base_of_v<Component, T> && requires
{
    T::TypeName;
};

namespace detail
{
using KindLoop = void (*)(std::vector<Component*>&);

struct ComponentTraits
{
    int ExecutionOrder;
    bool HasStart;
    bool HasUpdate;
    bool HasLateUpdate;
    bool HasRenderImage;
    const std::type_info* Kind = nullptr;
    KindLoop Update = nullptr;     ///< the kind's Update loop, when it has one
    KindLoop LateUpdate = nullptr; ///< the kind's LateUpdate loop, when it has one
};

template <class T> constexpr ComponentTraits TraitsOf()
{
    constexpr bool hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    constexpr bool hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    KindLoop update = nullptr;
    KindLoop lateUpdate = nullptr;
    if constexpr (hasUpdate)
        update = &RunKind<T, false>;
    if constexpr (hasLateUpdate)
        lateUpdate = &RunKind<T, true>;
    return {T::ExecutionOrder,
            !std::is_same_v<decltype(&T::Start), void (Component::*)()>,
            hasUpdate,
            hasLateUpdate,
            !std::is_same_v<decltype(&T::OnRenderImage), void (Component::*)(RenderTexture&, RenderTexture&)>,
            &typeid(T),
            update,
            lateUpdate};
}
} // namespace detail

class GameObject final : public Object
{
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }

    bool ActiveSelf() const { return _activeSelf; }
    /// Own flag and every ancestor's, and the object is part of the live scene.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Runs Awake (first time) and OnEnable, or OnDisable, for this object and its descendants.
    void SetActive(bool active);

    /// Adds a component; on an active object its Awake and OnEnable run at once.
    template <ComponentType T> T& AddComponent()
    {
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        Attach(std::move(owned), detail::TraitsOf<T>());
        return ref;
    }

    /// The first component of type T (or derived from it), or null.
    template <class T> T* GetComponent() const
    {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    /// Depth first, this object first; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !_activeInHierarchy)
            return nullptr;
        if (auto* t = GetComponent<T>())
            return t;
        for (Transform* child : _transform.Children())
            if (auto* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !_activeInHierarchy)
            return;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (Transform* child : _transform.Children())
            child->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    /// Slash-separated path from the scene root: "/World/Forest/Woodcutter".
    std::string Path() const;
    bool Destroyed() const { return _destroyed; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void Attach(std::unique_ptr<Component> component, const detail::ComponentTraits& traits);
    /// Recomputes the hierarchy flag from the parent and runs the callbacks of what changed.
    void RefreshActiveInHierarchy();
    void SetActiveInHierarchy(bool active);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);

    Scene* _scene;
    std::string _name;
    std::string _tag;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _live = false; ///< part of the live scene; false while a loader is still building it
    bool _destroyed = false;
};

namespace detail
{
template <class C> C* FindComponent(GameObject& object)
{
    return object.GetComponent<C>();
}
} // namespace detail

} // namespace platform
