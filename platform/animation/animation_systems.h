#pragma once
// The animation phase of the frame, in its fixed order:
//   Order  0  ClipAnimationSystem      advance clip states, write sampled values, fire clip events
//   Order 10  AnimatorSystem           rig pose, OnAnimatorIK per IK layer, IK goals and look-at
//   Order 20  ParticleSimulationSystem emit and move particles
// (navigation agents follow at Order 100). Components join their system when enabled and leave it
// when disabled; each system walks its members in creation order.

#include "platform/core/scene.h"

#include <algorithm>
#include <vector>

namespace platform
{

class ClipAnimation;
class Animator;
class ParticleSystem;

/// The enabled components a system steps. Members may join and leave while the system walks them
/// (a clip event that enables an object, say): the walk uses a copy, and a member that left during
/// the walk is skipped by its `IsActiveAndEnabled` check.
template <class T> class ComponentSet
{
public:
    void Add(T& member)
    {
        if (std::find(_members.begin(), _members.end(), &member) == _members.end())
        {
            _members.push_back(&member);
            _sorted = false;
        }
    }
    void Remove(T& member) { std::erase(_members, &member); }
    std::size_t Size() const { return _members.size(); }

    /// The members in creation order, copied: valid until the next call.
    const std::vector<T*>& Snapshot()
    {
        if (!_sorted)
        {
            std::stable_sort(_members.begin(), _members.end(),
                             [](const T* a, const T* b) { return a->InstanceId() < b->InstanceId(); });
            _sorted = true;
        }
        _snapshot = _members;
        return _snapshot;
    }

private:
    std::vector<T*> _members;
    std::vector<T*> _snapshot;
    bool _sorted = true;
};

class ClipAnimationSystem final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Animation;
    static constexpr int Order = 0;

    explicit ClipAnimationSystem(Scene&) {}
    void Step(float dt) override;

    ComponentSet<ClipAnimation> Members;
};

class AnimatorSystem final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Animation;
    static constexpr int Order = 10;

    explicit AnimatorSystem(Scene&) {}
    void Step(float dt) override;

    ComponentSet<Animator> Members;
};

class ParticleSimulationSystem final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Animation;
    static constexpr int Order = 20;

    explicit ParticleSimulationSystem(Scene&) {}
    void Step(float dt) override;

    ComponentSet<ParticleSystem> Members;
};

} // namespace platform
