#pragma once
// Steering the player the way a finger does, for tests that play the shipped scene by pointer
// alone: press where no button is, drag toward the goal, let go.

#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/world/locator.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <initializer_list>

namespace tidewood::test
{

class StickWalkFixture : public GameFixture
{
protected:
    static constexpr float Dt = 1.0f / 32.0f;
    static constexpr glm::vec2 DragOrigin{150.0f, 620.0f}; ///< window pixels, clear of every button
    static constexpr float DragPixels = 60.0f;             ///< a near-full stick at the default window

    game::Player& ThePlayer() { return *game::Locator::Instance()->PlayerInstance; }

    /// Lets go of the stick and runs frames until `done` holds; false after `limit` seconds.
    bool WaitUntil(const std::function<bool()>& done, float limit)
    {
        for (float t = 0.0f; t < limit; t += Dt)
        {
            if (done())
                return true;
            Pointer(false, DragOrigin.x, DragOrigin.y);
            Step(1, Dt);
        }
        return done();
    }

    /// Drags the stick toward each waypoint in turn until the player stands within `radius` of it.
    bool WalkTo(std::initializer_list<glm::vec3> waypoints, float radius = 0.4f)
    {
        // A fresh press each walk: the stick measures from where the finger went down.
        Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        Pointer(true, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        glm::vec2 lastStick{0.0f};
        for (const glm::vec3& target : waypoints)
        {
            bool reached = false;
            for (float t = 0.0f; t < 30.0f && !reached; t += Dt)
            {
                const glm::vec3 p = ThePlayer().GetTransform().Position();
                glm::vec2 d{target.x - p.x, target.z - p.z};
                const float distance = glm::length(d);
                if (distance < radius)
                {
                    reached = true;
                    break;
                }
                // Ease off near the goal so the last frame does not overshoot the radius.
                const float reach = DragPixels * std::min(1.0f, distance / 1.5f + 0.2f);
                d = d / distance * reach;
                Pointer(true, DragOrigin.x + d.x, DragOrigin.y - d.y); // screen y grows downwards
                Step(1, Dt);
                lastStick = ThePlayer().JoystickInstance->Value;
            }
            if (!reached)
            {
                const glm::vec3 p = ThePlayer().GetTransform().Position();
                ADD_FAILURE() << "stuck at (" << p.x << ", " << p.z << ") on the way to (" << target.x << ", "
                              << target.z << "), stick (" << lastStick.x << ", " << lastStick.y << ")";
                return false;
            }
        }
        Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        return true;
    }
};

} // namespace tidewood::test
