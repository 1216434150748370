#pragma once
// A small walking ground for the navigation tests: a square ground, boxes on it, walkers.

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/box_collider.h"
#include "support/scene_fixture.h"

#include <functional>
#include <glm/vec3.hpp>
#include <string>

namespace tidewood::test
{

class NavFixture : public SceneFixture
{
protected:
    /// A `size` x `size` ground centred on the origin at height 0.
    platform::NavMeshSurface& MakeGround(float size = 20.0f, int maxAgents = 64)
    {
        auto& surface = Make("Ground").AddComponent<platform::NavMeshSurface>();
        surface.Size = {size, size};
        surface.MaxAgents = maxAgents;
        return surface;
    }

    /// An upright box standing on the ground, `size` its edge lengths.
    platform::BoxCollider& MakeBox(const std::string& name, glm::vec3 center, glm::vec3 size)
    {
        auto& go = Make(name);
        go.GetTransform().SetPosition({center.x, size.y * 0.5f, center.z});
        auto& box = go.AddComponent<platform::BoxCollider>();
        box.Size = size;
        return box;
    }

    platform::NavMeshAgent& MakeAgent(const std::string& name, glm::vec3 position)
    {
        auto& go = Make(name);
        go.GetTransform().SetPosition(position);
        return go.AddComponent<platform::NavMeshAgent>();
    }

    platform::NavigationSystem& Navigation() { return GetScene().System<platform::NavigationSystem>(); }

    /// Steps until `done` holds after a frame; the number of frames taken, or -1 after `maxFrames`.
    int StepUntil(const std::function<bool()>& done, int maxFrames, float dt = DefaultDt)
    {
        for (int frame = 1; frame <= maxFrames; ++frame)
        {
            Step(1, dt);
            if (done())
                return frame;
        }
        return -1;
    }
};

} // namespace tidewood::test
