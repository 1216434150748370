#include "platform/core/scene.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace platform
{
namespace
{
// The scene component code runs in. Set by the constructor and MakeCurrent, cleared when that scene
// goes; one scene plays at a time.
Scene* g_current = nullptr;

class PhaseTimer
{
public:
    explicit PhaseTimer(double& out) : _out(out), _start(std::chrono::steady_clock::now()) {}
    ~PhaseTimer()
    {
        _out = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - _start).count();
    }

private:
    double& _out;
    std::chrono::steady_clock::time_point _start;
};
} // namespace

Scene::Scene()
{
    g_current = this;
}

Scene::~Scene()
{
    // Components may reach the scene while they go; keep it current until the objects are gone.
    Scene* previous = g_current;
    g_current = this;
    _routines.clear();
    for (Transform* root : std::vector<Transform*>(_roots.begin(), _roots.end()))
    {
        GameObject& go = root->GetGameObject();
        go._live = false;
        go.RefreshActiveInHierarchy();
    }
    for (auto& object : _objects)
        for (auto& c : object->_components)
            if (c->_awoken)
                c->OnDestroy();
    _objects.clear();
    g_current = previous == this ? nullptr : previous;
}

Scene& Scene::Current()
{
    assert(g_current && "no scene is current: make a Scene before running component code");
    return *g_current;
}

bool Scene::HasCurrent()
{
    return g_current != nullptr;
}

void Scene::MakeCurrent()
{
    g_current = this;
}

// The frame. Each phase is one line; nothing else decides what runs when.
void Scene::Tick(float unscaledDelta)
{
    // A frame inside a frame would run every phase again under the walkers of the outer one.
    assert(!_ticking && "Scene::Tick was called from inside a frame; only the loop (FrameRunner) may tick");
    if (_ticking)
    {
        Log::Error("Scene::Tick was called from inside a frame; the call is ignored");
        return;
    }
    MakeCurrent();
    _ticking = true;
    _clock.Advance(unscaledDelta); // advance time
    _input.Apply(_queuedPointer);  // read input
    const float dt = _clock.DeltaTime;
    {
        PhaseTimer t(_phaseTimes.Triggers);
        RunSystems(FramePhase::Triggers, dt); // trigger contacts: enter, exit
    }
    {
        PhaseTimer t(_phaseTimes.Starts);
        RunPendingStarts(); // Start of everything enabled since the last frame
    }
    {
        PhaseTimer t(_phaseTimes.Update);
        RunUpdates(false); // Update
    }
    {
        PhaseTimer t(_phaseTimes.Coroutines);
        ResumeCoroutines(); // routines that waited a frame
    }
    {
        PhaseTimer t(_phaseTimes.Animation);
        RunSystems(FramePhase::Animation, dt); // clips, animator and IK, particles, navigation
    }
    {
        PhaseTimer t(_phaseTimes.LateUpdate);
        RunUpdates(true); // LateUpdate
    }
    {
        PhaseTimer t(_phaseTimes.Destroy);
        SweepDestroyed(); // deferred destroys
    }
    if (_renderingEnabled)
    {
        PhaseTimer t(_phaseTimes.Render);
        RunSystems(FramePhase::Render, dt); // draw (windowed only)
    }
    _ticking = false;
}

GameObject& Scene::MakeObject(std::string name, Transform* parent, bool live)
{
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& go = *owned;
    _objects.push_back(std::move(owned));
    go._live = live;
    go._transform._parent = parent;
    go._transform.JoinSiblingList();
    go.RefreshActiveInHierarchy();
    return go;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent)
{
    return MakeObject(std::move(name), parent, true);
}

GameObject& Scene::CreateDormant(std::string name, Transform* parent)
{
    return MakeObject(std::move(name), parent, false);
}

void Scene::GoLive(GameObject& root)
{
    // Mark the whole hierarchy first so that activation sees every descendant as live.
    auto mark = [](GameObject& go) { go._live = true; };
    VisitDepthFirst(root._transform, mark);
    root.RefreshActiveInHierarchy();
}

void Scene::Destroy(GameObject& object)
{
    if (object._destroyed)
        return;
    auto mark = [this](GameObject& go)
    {
        if (!go._destroyed)
        {
            go._destroyed = true;
            _destroyQueue.push_back(&go);
        }
    };
    VisitDepthFirst(object._transform, mark);
}

GameObject* Scene::Find(std::string_view path) const
{
    auto all = FindAll(path);
    return all.size() == 1 ? all.front() : nullptr;
}

std::vector<GameObject*> Scene::FindAll(std::string_view path) const
{
    std::vector<GameObject*> out;
    std::vector<std::string_view> names;
    while (!path.empty())
    {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty())
            names.push_back(name);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    if (names.empty())
        return out;
    std::vector<Transform*> level;
    for (Transform* root : _roots)
        if (root->GetGameObject().Name() == names[0] && !root->GetGameObject()._destroyed)
            level.push_back(root);
    for (std::size_t i = 1; i < names.size() && !level.empty(); ++i)
    {
        std::vector<Transform*> next;
        for (Transform* t : level)
            for (Transform* child : t->Children())
                if (child->GetGameObject().Name() == names[i] && !child->GetGameObject()._destroyed)
                    next.push_back(child);
        level = std::move(next);
    }
    for (Transform* t : level)
        out.push_back(&t->GetGameObject());
    return out;
}

void Scene::StartCoroutine(Component& owner, Coroutine routine)
{
    if (routine.Done())
        return;
    _routines.push_back({&owner, std::move(routine), _clock.FrameCount});
}

void Scene::AddSystem(FramePhase phase, int order, std::type_index type, std::unique_ptr<SceneSystem> system)
{
    auto& list = _systems[static_cast<std::size_t>(phase)];
    SceneSystem* raw = system.get();
    _ownedSystems.push_back(std::move(system));
    _systemsByType[type] = raw;
    auto pos = std::upper_bound(list.begin(), list.end(), order,
                                [](int o, const SystemEntry& e) { return o < e.Order; });
    list.insert(pos, {order, raw});
}

void Scene::RunSystems(FramePhase phase, float dt)
{
    auto& list = _systems[static_cast<std::size_t>(phase)];
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].System->Step(dt);
}

void Scene::Register(Component& c, const detail::ComponentTraits& traits)
{
    c._sequence = ++_nextSequence;
    c._executionOrder = traits.ExecutionOrder;
    c._wantsStart = traits.HasStart || traits.HasUpdate || traits.HasLateUpdate;
    if (!c._wantsStart)
        c._started = true;
    if (traits.HasUpdate)
        _updates.Add(c, *traits.Kind, traits.ExecutionOrder, traits.Update);
    if (traits.HasLateUpdate)
        _lateUpdates.Add(c, *traits.Kind, traits.ExecutionOrder, traits.LateUpdate);
}

void Scene::KindIndex::Add(Component& c, std::type_index kind, int order, detail::KindLoop run)
{
    auto it = ByKind.find(kind);
    if (it == ByKind.end())
    {
        auto& kinds = Buckets[order];
        kinds.push_back(std::make_unique<KindList>(KindList{run, {}}));
        it = ByKind.emplace(kind, kinds.back().get()).first;
    }
    it->second->Members.push_back(&c);
}

void Scene::QueueStart(Component& c)
{
    c._startQueued = true;
    _pendingStarts.push_back(&c);
}

void Scene::RunPendingStarts()
{
    if (_pendingStarts.empty())
        return;
    // Starts queued by these Starts wait for the next frame.
    std::vector<Component*> batch;
    batch.swap(_pendingStarts);
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Component* a, const Component* b)
                     {
                         return a->_executionOrder != b->_executionOrder
                                    ? a->_executionOrder < b->_executionOrder
                                    : a->_sequence < b->_sequence;
                     });
    for (Component* c : batch)
    {
        c->_startQueued = false;
        if (c->_destroyed || c->_started)
            continue;
        if (!c->_activeAndEnabled)
            continue; // queued again when it is next enabled
        c->_started = true;
        c->Start();
    }
}

void Scene::RunUpdates(bool late)
{
    // Index loops: a callback may meet a kind not seen before, which joins its order's list.
    for (auto& [order, kinds] : (late ? _lateUpdates : _updates).Buckets)
        for (std::size_t i = 0; i < kinds.size(); ++i)
            kinds[i]->Run(kinds[i]->Members);
}

void Scene::ResumeCoroutines()
{
    // Routines started in this frame (in Update, or by a routine below) wait for the next one.
    const std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Routine& r = _routines[i];
        if (r.Body.Done() || r.StartFrame == _clock.FrameCount)
            continue;
        if (r.Owner->_destroyed || !r.Owner->GetGameObject().ActiveInHierarchy())
        {
            r.Body.Reset();
            continue;
        }
        Coroutine body = std::move(r.Body); // the vector may grow while it runs
        body.Resume();
        _routines[i].Body = std::move(body);
    }
    std::erase_if(_routines, [](const Routine& r) { return r.Body.Done(); });
}

void Scene::SweepDestroyed()
{
    if (_destroyQueue.empty())
        return;
    std::vector<GameObject*> queue;
    queue.swap(_destroyQueue);

    // Callbacks first, while everything still exists.
    for (GameObject* go : queue)
        go->RefreshActiveInHierarchy(); // _destroyed makes it inactive: OnDisable
    for (GameObject* go : queue)
        for (auto& c : go->_components)
        {
            c->_destroyed = true;
            if (c->_awoken)
                c->OnDestroy(); // never-woken components never began, so they do not end
        }

    auto isDead = [](const Component* c) { return c->_destroyed; };
    for (KindIndex* index : {&_updates, &_lateUpdates})
        for (auto& [order, kinds] : index->Buckets)
            for (auto& kind : kinds)
                std::erase_if(kind->Members, isDead);
    std::erase_if(_pendingStarts, isDead);
    std::erase_if(_routines, [](const Routine& r) { return r.Owner->_destroyed; });

    // Unlink from the hierarchy, then free.
    for (GameObject* go : queue)
    {
        go->_transform.LeaveSiblingList();
        go->_transform._parent = nullptr;
        go->_transform._children.Clear();
    }
    std::erase_if(_objects, [](const std::unique_ptr<GameObject>& o) { return o->_destroyed; });
}

} // namespace platform
