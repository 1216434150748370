#pragma once
// Steering: the bot's finger on the joystick. It plans a walk on the navigation mesh from where the
// player stands to a goal and drags the stick along it the way a thumb does: a press where no
// button is, then the pointer held off that point in the direction of the next corner of the path.
// It only reads the scene (the player's position, the mesh); what moves the player is the stick.

#include "platform/core/input.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace platform
{
class Scene;
}

namespace game::autoplay
{

class Steering
{
public:
    /// `screen`: the window pixels the UI lays out for; the press point and drag length follow it.
    explicit Steering(glm::vec2 screen);

    /// A new goal (world position) to reach within `radius`; the path is planned on the next Steer.
    void SetGoal(glm::vec3 goal, float radius);
    const glm::vec3& Goal() const { return _goal; }
    bool HasGoal() const { return _hasGoal; }
    /// Forgets the goal; the next Steer lets go of the stick.
    void Clear();
    /// The finger was lifted by someone else (a tap, a pause): the next drag starts with a press.
    void Released() { _pressed = false; }

    /// This frame's pointer, for a player standing at `player` with `dt` seconds per frame. Lets go
    /// (and reports `arrived`) once the player is within the radius of the goal.
    platform::PointerSample Steer(platform::Scene& scene, glm::vec3 player, float dt, bool& arrived);

    /// Where the finger goes down for a drag: clear of every button of the HUD.
    glm::vec2 PressPoint() const { return _pressPoint; }

private:
    void Plan(platform::Scene& scene, glm::vec3 player);

    glm::vec2 _pressPoint;
    float _dragPixels;
    glm::vec3 _goal{0.0f};
    float _radius = 0.4f;
    bool _hasGoal = false;
    bool _planned = false;
    bool _pressed = false;
    std::vector<glm::vec3> _corners;
    std::size_t _next = 0;
    // A player held up (by a visitor, a helper, a corner) for a while gets a fresh plan and, if
    // that does not help, a sideways step.
    glm::vec3 _lastPosition{0.0f};
    float _stuckTime = 0.0f;
    int _unstickCount = 0;
};

} // namespace game::autoplay
