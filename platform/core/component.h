#pragma once
// The component base and its lifecycle contract.
//
// Lifecycle, as the scene runs it (see Scene::Tick for the frame order):
//  1. Awake       once, when the owning object is first active in the hierarchy (after a scene or
//                 prefab is fully built and its references resolved), even if the component is
//                 disabled. May look up other objects; may create objects.
//  2. OnEnable    each time the component becomes active and enabled (right after Awake the first
//                 time). Subscribe to events here and hand the connections to KeepWhileEnabled.
//  3. Start       once, at the start phase of the first frame after the component was first enabled,
//                 before its first Update. Runs in execution order; objects made inside start next frame.
//  4. Update      every frame while active and enabled and started.
//  5. LateUpdate  every frame after animation and navigation, same rules as Update.
//  6. OnDisable   each time the component stops being active and enabled (deactivation of any
//                 ancestor, SetEnabled(false), destroy). Right after it returns the runtime drops
//                 the connections kept by KeepWhileEnabled: handlers still run during OnDisable.
//  7. OnDestroy   once, at the end of the frame in which the object was destroyed.
//  Trigger callbacks come in the trigger phase, before Start and Update, to active components of
//  both objects. OnAnimatorIK comes in the animation phase. OnValidate runs after a file set fields.
//
// Inside any callback it is safe to create, activate, deactivate, reparent and destroy objects:
// created objects start next frame, destroyed ones go at the end of the frame.
//
// A component type declares `TIDEWOOD_COMPONENT(Name)` and, to run before or after others in every
// phase, `static constexpr int ExecutionOrder = N;` (default 0; lower runs first).
// Ties in execution order: Starts go by creation. Update and LateUpdate go by kind, then by
// creation: each kind's components run as one loop, and kinds of one order run in the order the
// scene first met them. Code that needs one component's Update before another's of another kind
// says so with ExecutionOrder, never by which was made first.

#include "platform/core/component_arena.h"
#include "platform/core/event.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class Collider;
class GameObject;
class Transform;
class Scene;
class RenderTexture;

namespace detail
{
/// One kind's per-frame loop: Update (or LateUpdate) of every member that may run, called straight,
/// not through the virtual table. Members added by the loop itself land at the end, unstarted.
template <class T, bool Late> void RunKind(std::vector<Component*>& members);
} // namespace detail

#define TIDEWOOD_COMPONENT(Name)                                                                             \
    static constexpr std::string_view TypeName = #Name;                                                      \
    std::string_view GetTypeName() const override                                                            \
    {                                                                                                        \
        return TypeName;                                                                                     \
    }                                                                                                        \
    /* Each kind lies in its own blocks of the component arena, in the order its components were made. */    \
    static inline constinit ::platform::detail::ComponentPool KindPool{};                                    \
    static void* operator new(std::size_t size)                                                              \
    {                                                                                                        \
        return ::platform::detail::AllocateComponent(size, KindPool);                                        \
    }                                                                                                        \
    static void operator delete(void* memory, std::size_t size) noexcept                                     \
    {                                                                                                        \
        ::platform::detail::FreeComponent(memory, size, KindPool);                                           \
    }                                                                                                        \
    static void* operator new(std::size_t size, std::align_val_t align)                                      \
    {                                                                                                        \
        return ::operator new(size, align);                                                                  \
    }                                                                                                        \
    static void operator delete(void* memory, std::size_t size, std::align_val_t align) noexcept             \
    {                                                                                                        \
        ::operator delete(memory, size, align);                                                              \
    }

class Component : public Object
{
public:
    static constexpr int ExecutionOrder = 0;

    // Components come from the component arena (component_arena.h): those of one kind lie side by
    // side, in the order they were made, so a kind's loop reads memory in order. TIDEWOOD_COMPONENT
    // gives each kind its own; these serve a type derived from a kind without declaring its own.
    static void* operator new(std::size_t size) { return detail::AllocateComponent(size); }
    static void operator delete(void* memory, std::size_t size) noexcept
    {
        detail::FreeComponent(memory, size);
    }
    // Over-aligned components (none today) keep to the heap, which knows their alignment.
    static void* operator new(std::size_t size, std::align_val_t align)
    {
        return ::operator new(size, align);
    }
    static void operator delete(void* memory, std::size_t size, std::align_val_t align) noexcept
    {
        ::operator delete(memory, size, align);
    }

    ~Component() override = default;

    virtual std::string_view GetTypeName() const = 0;
    /// Declares the component's fields; see fields.h.
    virtual void Reflect(FieldVisitor&) {}
    /// Rules the designer-set values must keep beyond their types, checked after a file set them
    /// (and after OnValidate). A problem stops the load as bad content.
    virtual ContentProblem CheckContent() const { return {}; }
    /// For a reference declared to need `types` of this component (fields.h, FieldNeeds): "" when
    /// it provides them, else what is missing. By default they are looked for on this component's
    /// own object; a component that makes objects (a pool) answers for what it makes.
    virtual std::string CheckProvides(std::span<const std::string_view> types) const;
    /// Runs the operation named `method` that Reflect declares (bound in content: button calls,
    /// clip events). Returns false when the component declares no such operation.
    bool InvokeMethod(std::string_view method);
    /// Whether Reflect declares an operation named `method`; what the loader checks bindings by.
    bool HasOperation(std::string_view method) const;

    // Lifecycle callbacks: see the contract above. Public so the scene can tell which a type overrides.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnValidate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAnimatorIK(int /*layer*/) {}
    virtual void OnRenderImage(RenderTexture& /*source*/, RenderTexture& /*destination*/) {}

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return _enabled; }
    /// Enabling or disabling runs OnEnable or OnDisable at once when the object is active.
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy: the state in which callbacks run.
    bool IsActiveAndEnabled() const { return _activeAndEnabled; }
    bool Started() const { return _started; }
    /// The type overrides OnRenderImage: the renderer runs it as a post pass of its object's camera.
    bool HasRenderImage() const { return _hasRenderImage; }

protected:
    /// Keeps `connection` until this component is next disabled: subscribe in OnEnable and the
    /// handler stops with the component, with no OnDisable code. Only while active and enabled
    /// (a connection made at any other time would outlive the state it serves: it is dropped).
    void KeepWhileEnabled(Connection connection);

private:
    friend class GameObject;
    friend class Scene;
    template <class T, bool Late> friend void detail::RunKind(std::vector<Component*>& members);

    /// Active, enabled, started and not destroyed: the frame callbacks run.
    bool RunsEachFrame() const { return _activeAndEnabled && _started && !_destroyed; }

    GameObject* _gameObject = nullptr;
    std::uint64_t _sequence = 0; ///< creation order, for ties in execution order
    int _executionOrder = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _activeAndEnabled = false;
    bool _started = false;
    bool _startQueued = false;
    bool _wantsStart = false;
    bool _destroyed = false;
    bool _hasRenderImage = false;
    Connections _whileEnabled; ///< dropped by the runtime right after OnDisable
};

namespace detail
{
template <class T, bool Late> void RunKind(std::vector<Component*>& members)
{
    // How far ahead the loop asks for members: far enough to cover a miss to memory. A kind's
    // members mostly lie in order in the component arena, but a slot given back is taken again by
    // a later member.
    constexpr std::size_t PrefetchDistance = 16;
    // Index loop: a callback may add members (at the end, not started) but never removes any.
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        if (i + PrefetchDistance < members.size())
            __builtin_prefetch(members[i + PrefetchDistance]);
        T* c = static_cast<T*>(members[i]);
        if (!c->RunsEachFrame())
            continue;
        if constexpr (Late)
            c->T::LateUpdate();
        else
            c->T::Update();
    }
}
} // namespace detail

} // namespace platform
