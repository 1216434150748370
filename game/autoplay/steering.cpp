#include "game/autoplay/steering.h"

#include "platform/core/scene.h"
#include "platform/nav/navigation_system.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace game::autoplay
{
namespace
{

constexpr float CornerReached = 0.35f;   ///< metres from a corner of the path before the next one
constexpr float SnapExtent = 3.0f;       ///< how far off the mesh a goal may lie (a pad inside a trigger)
constexpr float StuckWindow = 1.0f;      ///< seconds over which a held-up player is noticed
constexpr float StuckDistance = 0.25f;   ///< metres moved in that window that count as held up
constexpr float SidestepDistance = 1.2f; ///< metres of the step aside a held-up player takes

glm::vec2 Flat(glm::vec3 v)
{
    return {v.x, v.z};
}

} // namespace

Steering::Steering(glm::vec2 screen)
    : _pressPoint(screen.x * (150.0f / 540.0f), screen.y * (620.0f / 960.0f)),
      _dragPixels(60.0f * screen.x / 540.0f)
{
}

void Steering::SetGoal(glm::vec3 goal, float radius)
{
    if (_hasGoal && glm::length(Flat(goal - _goal)) < 1e-3f && radius == _radius)
        return;
    _goal = goal;
    _radius = radius;
    _hasGoal = true;
    _planned = false;
    _stuckTime = 0.0f;
    _unstickCount = 0;
}

void Steering::Clear()
{
    _hasGoal = false;
    _planned = false;
}

void Steering::Plan(platform::Scene& scene, glm::vec3 player)
{
    _corners.clear();
    _next = 0;
    if (!scene.System<platform::NavigationSystem>().TryFindPath(player, _goal, SnapExtent, _corners))
        _corners.clear();
    _corners.push_back(_goal); // the last stretch goes straight to the goal itself

    _planned = true;
    _lastPosition = player;
    _stuckTime = 0.0f;
}

platform::PointerSample Steering::Steer(platform::Scene& scene, glm::vec3 player, float dt, bool& arrived)
{
    arrived = false;
    const platform::PointerSample lifted{false, _pressPoint};
    if (!_hasGoal)
    {
        _pressed = false;
        return lifted;
    }
    if (glm::length(Flat(_goal - player)) < _radius)
    {
        arrived = true;
        _pressed = false;
        return lifted;
    }
    if (!_planned)
        Plan(scene, player);

    // Held up: plan again; every second time, step aside first.
    _stuckTime += dt;
    if (_stuckTime >= StuckWindow)
    {
        const bool heldUp = glm::length(Flat(player - _lastPosition)) < StuckDistance;
        _lastPosition = player;
        _stuckTime = 0.0f;
        if (heldUp)
        {
            ++_unstickCount;
            Plan(scene, player);
            if (_unstickCount % 2 == 0)
            {
                const glm::vec2 ahead = Flat(_corners.front() - player);
                const float length = glm::length(ahead);
                const glm::vec2 side =
                    length > 1e-4f ? glm::vec2(-ahead.y, ahead.x) / length : glm::vec2(1.0f, 0.0f);
                const float sign = (_unstickCount / 2) % 2 == 0 ? 1.0f : -1.0f;
                _corners.insert(_corners.begin(),
                                player + glm::vec3(side.x, 0.0f, side.y) * SidestepDistance * sign);
            }
        }
    }

    while (_next + 1 < _corners.size() && glm::length(Flat(_corners[_next] - player)) < CornerReached)
        ++_next;
    if (!_pressed)
    {
        // A fresh press: the stick measures from where the finger went down.
        _pressed = true;
        return {true, _pressPoint};
    }
    glm::vec2 d = Flat(_corners[_next] - player);
    const float distance = glm::length(d);
    if (distance < 1e-4f)
        return {true, _pressPoint};
    const bool last = _next + 1 == _corners.size();
    // Ease off near the goal so the last frame does not overshoot the radius.
    const float reach = last ? _dragPixels * std::min(1.0f, distance / 1.5f + 0.2f) : _dragPixels;
    d = d / distance * reach;
    return {true, {_pressPoint.x + d.x, _pressPoint.y - d.y}}; // screen y grows downwards
}

} // namespace game::autoplay
