#pragma once
// Scene builders and recording components shared by the physics tests.

#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/kinematic_body.h"
#include "platform/physics/physics_world.h"
#include "support/scene_fixture.h"

#include <fmt/format.h>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace tidewood::test
{

/// Writes every trigger callback its object hears as "frame: Receiver enter Other".
class TriggerRecorder final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(TriggerRecorder)

    std::vector<std::string>* Lines = nullptr;

    void OnTriggerEnter(platform::Collider& other) override { Write("enter", other); }
    void OnTriggerExit(platform::Collider& other) override { Write("exit", other); }

private:
    void Write(const char* what, platform::Collider& other)
    {
        Lines->push_back(fmt::format("{}: {} {} {}", platform::Time::FrameCount(), GetGameObject().Name(),
                                     what, other.GetGameObject().Name()));
    }
};

/// Moves its object's mover by a constant velocity every frame.
class Walk final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Walk)

    glm::vec3 Velocity{0.0f}; ///< metres per second

    void Update() override
    {
        GetGameObject().GetComponent<platform::CharacterMover>()->Move(Velocity *
                                                                       platform::Time::DeltaTime());
    }
};

class PhysicsFixture : public SceneFixture
{
protected:
    platform::PhysicsWorld& World() { return GetScene().System<platform::PhysicsWorld>(); }

    /// An object at `position`; its trigger callbacks go to `Lines`.
    platform::GameObject& MakeRecorded(const std::string& name, glm::vec3 position,
                                       platform::GameObject* parent = nullptr)
    {
        auto& go = Make(name, parent);
        go.GetTransform().SetPosition(position);
        go.AddComponent<TriggerRecorder>().Lines = &Lines;
        return go;
    }

    platform::BoxCollider& MakeBox(const std::string& name, glm::vec3 position, glm::vec3 size, bool trigger,
                                   platform::GameObject* parent = nullptr)
    {
        auto& box = MakeRecorded(name, position, parent).AddComponent<platform::BoxCollider>();
        box.Size = size;
        box.IsTrigger = trigger;
        return box;
    }

    platform::BoxCollider& MakeZone(const std::string& name, glm::vec3 position,
                                    glm::vec3 size = glm::vec3{2.0f})
    {
        return MakeBox(name, position, size, true);
    }

    /// A walker: a mover of radius 0.5 and height 2 standing on `position`, driven by Walk.
    platform::CharacterMover& MakeWalker(const std::string& name, glm::vec3 position,
                                         glm::vec3 velocity = glm::vec3{0.0f})
    {
        auto& go = MakeRecorded(name, position);
        auto& mover = go.AddComponent<platform::CharacterMover>();
        mover.Radius = 0.5f;
        mover.Height = 2.0f;
        mover.Center = {0.0f, 1.0f, 0.0f};
        mover.SkinWidth = 0.08f;
        go.AddComponent<Walk>().Velocity = velocity;
        return mover;
    }

    std::vector<std::string> Lines;
};

} // namespace tidewood::test
