/*
 * Turns changes to an object's own flag, its parent or its components into Awake, OnEnable and
 * OnDisable calls. SetActive recomputes a cached hierarchy flag; when that flag flips, the
 * object's components are handled first, then its children recompute theirs from it. Attach and
 * SetEnabled join the same path at EnableComponent and DisableComponent, whose guard on
 * _activeAndEnabled keeps the two callbacks paired however they are reached. Callbacks may
 * re-enter this code, so state is written before they run and checked again after.
 */
#include "platform/core/game_object.h"

#include "platform/core/scene.h"

#include <cassert>

namespace platform
{

GameObject::GameObject(Scene& scene, std::string name)
    : _scene(&scene), _name(std::move(name)), _transform(*this)
{
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active)
{
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy()
{
    const Transform* parent = _transform.Parent();
    // A root counts as having an active parent. The parent's cached flag is read, not recomputed,
    // so a parent must be updated before its children.
    const bool parentActive = parent ? parent->GetGameObject()._activeInHierarchy : true;
    SetActiveInHierarchy(_live && !_destroyed && _activeSelf && parentActive);
}

void GameObject::SetActiveInHierarchy(bool active)
{
    if (_activeInHierarchy == active)
        return;
    // Set before any callback: a component added from inside one is then enabled by Attach, and
    // the loop below finds it already done.
    _activeInHierarchy = active;

    // Callbacks may add components or children: walk by index and over a copy of the children.
    for (std::size_t i = 0; i < _components.size(); ++i)
    {
        if (_activeInHierarchy != active)
            return; // a callback flipped us back; the inner call finished the job
        Component& c = *_components[i];
        if (active)
        {
            if (!c._awoken)
            {
                c._awoken = true;
                c.Awake();
            }
            // Awake may have disabled the component or deactivated the object, so both flags are
            // read again.
            if (c._enabled && _activeInHierarchy)
                EnableComponent(c);
        }
        else
        {
            DisableComponent(c);
        }
    }
    const std::vector<Transform*> children(_transform.Children().begin(), _transform.Children().end());
    for (Transform* child : children)
    {
        GameObject& go = child->GetGameObject();
        // A callback may have moved this child under another parent since the copy was made.
        if (child->Parent() == &_transform)
            go.RefreshActiveInHierarchy();
    }
}

void GameObject::EnableComponent(Component& c)
{
    if (c._activeAndEnabled || c._destroyed)
        return;
    c._activeAndEnabled = true;
    // Switching off and on again before Start has run must not queue it twice.
    if (c._wantsStart && !c._started && !c._startQueued)
        _scene->QueueStart(c);
    c.OnEnable();
}

void GameObject::DisableComponent(Component& c)
{
    if (!c._activeAndEnabled)
        return;
    c._activeAndEnabled = false;
    // Taken before OnDisable so that its handlers still run inside it, and so that an OnEnable run
    // from inside it (a component that re-enables itself) keeps its own new connections.
    Connections kept = std::move(c._whileEnabled);
    c.OnDisable();
    kept.Clear();
}

void GameObject::Attach(std::unique_ptr<Component> component, const detail::ComponentTraits& traits)
{
    Component& c = *component;
    c._gameObject = this;
    c._hasRenderImage = traits.HasRenderImage;
    _components.push_back(std::move(component));
    // Registered before Awake, so callbacks run on a component that already has its owner and is
    // known to the scene.
    _scene->Register(c, traits);
    if (_activeInHierarchy)
    {
        c._awoken = true;
        c.Awake();
        if (c._enabled && _activeInHierarchy)
            EnableComponent(c);
    }
}

std::string GameObject::Path() const
{
    std::string path;
    for (const Transform* t = &_transform; t; t = t->Parent())
        path.insert(0, "/" + t->GetGameObject().Name());
    return path;
}

Transform& Component::GetTransform() const
{
    return _gameObject->GetTransform();
}

Scene& Component::GetScene() const
{
    return _gameObject->GetScene();
}

void Component::KeepWhileEnabled(Connection connection)
{
    assert(_activeAndEnabled && "KeepWhileEnabled outside the enabled period: subscribe in OnEnable");
    if (_activeAndEnabled)
        _whileEnabled.Add(std::move(connection));
}

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    // Kept even while the object is inactive; the next activation reads it.
    _enabled = enabled;
    if (!_gameObject->ActiveInHierarchy())
        return;
    if (enabled)
        _gameObject->EnableComponent(*this);
    else
        _gameObject->DisableComponent(*this);
}

namespace detail
{
GameObject* OwnerOf(const Component& component)
{
    return &component.GetGameObject();
}

std::function<bool(GameObject*)> AssignTransform(Transform*& field)
{
    // Holds a reference to the field, so the returned function must not outlive it.
    return [&field](GameObject* o)
    {
        field = o ? &o->GetTransform() : nullptr;
        return true;
    };
}

std::function<GameObject*()> CurrentOfTransform(Transform*& field)
{
    return [&field]() -> GameObject* { return field ? &field->GetGameObject() : nullptr; };
}
} // namespace detail

} // namespace platform
