#pragma once
// The scene: owns every object, runs the frame. `Tick` is the whole frame order; nothing else
// decides what runs when.
//
// Set-up order: make a Scene (it becomes current), build or load objects, then Tick every frame.
// Per frame: time -> input -> trigger systems -> pending Starts -> Update -> coroutines ->
// animation systems (clips, animator and IK, particles, navigation) -> LateUpdate ->
// deferred destroys -> render systems (the cameras, then the UI over them).
// The app's frame around Tick (input, record, screenshot, swap) is FrameRunner's
// (platform/app/frame_runner.h).

#include "platform/core/coroutine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform
{

/// Engine systems that run in fixed phases of the frame (collision, animation, navigation, drawing).
enum class FramePhase
{
    Triggers = 0,  ///< before Start and Update: contacts found, enter and exit sent
    Animation = 1, ///< after Update and coroutines: clips, animator, particles, agents
    Render = 2,    ///< last, windowed only: the cameras, then the UI over them
};

class SceneSystem
{
public:
    virtual ~SceneSystem() = default;
    /// Called once per frame in the system's phase. `dt` is the scaled frame time.
    virtual void Step(float dt) = 0;
};

class Scene
{
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene component code runs in: the most recently made (or made current) live scene.
    static Scene& Current();
    static bool HasCurrent();
    void MakeCurrent();

    /// Runs one frame of `unscaledDelta` seconds. Callable from a platform callback, never from
    /// inside a frame (asserts; a release build logs an error and ignores the call).
    void Tick(float unscaledDelta);

    // --- Objects -------------------------------------------------------------------------------
    /// A new, active, live object (its components wake as they are added).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// A new object that stays dormant (no callbacks) until `GoLive` is called on its root; for
    /// loaders that must set fields and resolve references first.
    GameObject& CreateDormant(std::string name, Transform* parent = nullptr);
    /// Makes a dormant hierarchy live: activation runs depth first where the flags allow.
    void GoLive(GameObject& root);
    /// Marks the object and its descendants; they are removed at the end of the frame.
    void Destroy(GameObject& object);

    const TransformList& Roots() const { return _roots; }
    /// By absolute path, "/World/Forest/Woodcutter"; null when nothing or more than one matches.
    GameObject* Find(std::string_view path) const;
    /// Every object whose absolute path is `path` (for ambiguity checks).
    std::vector<GameObject*> FindAll(std::string_view path) const;

    template <class T> T* FindObjectOfType(bool includeInactive = false) const
    {
        for (Transform* root : _roots)
            if (T* t = root->GetGameObject().GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const
    {
        std::vector<T*> out;
        for (Transform* root : _roots)
            root->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    /// Visits every object in hierarchy order (roots in order, depth first).
    template <class F> void ForEachObject(F&& f) const
    {
        for (Transform* root : _roots)
            VisitDepthFirst(*root, f);
    }
    std::size_t ObjectCount() const { return _objects.size(); }

    // --- Time, randomness, input ---------------------------------------------------------------
    Clock& GetClock() { return _clock; }
    RandomSource& GetRandom() { return _random; }
    InputState& GetInput() { return _input; }
    /// The pointer state for the next frame's input phase.
    void QueuePointer(const PointerSample& sample) { _queuedPointer = sample; }
    const PointerSample& QueuedPointer() const { return _queuedPointer; }

    // --- Coroutines ----------------------------------------------------------------------------
    void StartCoroutine(Component& owner, Coroutine routine);

    // --- Systems -------------------------------------------------------------------------------
    /// The scene's system of type T, made on first use. T needs `static constexpr FramePhase Phase`,
    /// `static constexpr int Order` and a constructor taking `Scene&`.
    template <class T> T& System()
    {
        auto it = _systemsByType.find(std::type_index(typeid(T)));
        if (it != _systemsByType.end())
            return *static_cast<T*>(it->second);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        AddSystem(T::Phase, T::Order, std::type_index(typeid(T)), std::move(owned));
        return ref;
    }
    template <class T> T* FindSystem() const
    {
        auto it = _systemsByType.find(std::type_index(typeid(T)));
        return it == _systemsByType.end() ? nullptr : static_cast<T*>(it->second);
    }
    /// Whether render systems run in Tick (false headless).
    void SetRenderingEnabled(bool enabled) { _renderingEnabled = enabled; }

    /// Opaque pointer to whatever loaded this scene's content (the asset database), for Instantiate.
    void SetContentSource(void* source) { _contentSource = source; }
    void* ContentSource() const { return _contentSource; }

    /// True while Tick runs; for asserts in code that must not run mid-frame.
    bool Ticking() const { return _ticking; }

    /// Time spent in each phase of the last frame, microseconds (debug overlay).
    struct PhaseTimes
    {
        double Triggers = 0, Starts = 0, Update = 0, Coroutines = 0, Animation = 0, LateUpdate = 0,
               Destroy = 0, Render = 0;
    };
    const PhaseTimes& LastPhaseTimes() const { return _phaseTimes; }

private:
    friend class GameObject;
    friend class Transform;

    template <class F> static void VisitDepthFirst(Transform& t, F& f)
    {
        f(t.GetGameObject());
        for (Transform* child : t.Children())
            VisitDepthFirst(*child, f);
    }

    GameObject& MakeObject(std::string name, Transform* parent, bool live);
    void AddSystem(FramePhase phase, int order, std::type_index type, std::unique_ptr<SceneSystem> system);
    void RunSystems(FramePhase phase, float dt);
    void RunPendingStarts();
    void RunUpdates(bool late);
    void ResumeCoroutines();
    void SweepDestroyed();

    // Called by GameObject.
    void Register(Component& c, const detail::ComponentTraits& traits);
    void QueueStart(Component& c);

    /// One kind's components with Update (or LateUpdate), in creation order, and its loop.
    struct KindList
    {
        detail::KindLoop Run;
        std::vector<Component*> Members;
    };
    /// Execution order -> the kinds of that order, in the order the scene first met them. The
    /// lists stay where they are while kinds are added, as a loop may add one.
    using KindBuckets = std::map<int, std::vector<std::unique_ptr<KindList>>>;
    struct KindIndex
    {
        KindBuckets Buckets;
        std::unordered_map<std::type_index, KindList*> ByKind;
        void Add(Component& c, std::type_index kind, int order, detail::KindLoop run);
    };

    std::vector<std::unique_ptr<GameObject>> _objects;
    TransformList _roots;
    KindIndex _updates;
    KindIndex _lateUpdates;
    std::vector<Component*> _pendingStarts;
    std::vector<GameObject*> _destroyQueue;

    struct Routine
    {
        Component* Owner;
        Coroutine Body;
        std::int64_t StartFrame; ///< frame count when started; the routine first resumes in a later frame
    };
    std::vector<Routine> _routines;

    struct SystemEntry
    {
        int Order;
        SceneSystem* System;
    };
    std::array<std::vector<SystemEntry>, 3> _systems;
    std::vector<std::unique_ptr<SceneSystem>> _ownedSystems;
    std::unordered_map<std::type_index, SceneSystem*> _systemsByType;

    Clock _clock;
    RandomSource _random;
    InputState _input;
    PointerSample _queuedPointer;
    PhaseTimes _phaseTimes;
    void* _contentSource = nullptr;
    std::uint64_t _nextSequence = 0;
    bool _ticking = false;
    bool _renderingEnabled = false;
    bool _destroying = false;
};

} // namespace platform
