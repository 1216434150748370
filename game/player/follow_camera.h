#pragma once
// Keeps the game camera at a fixed offset from the player, following with a short smooth lag.
// The camera's rotation is authored in the scene and never changed here.

#include "platform/core/game_object.h"

#include <glm/vec3.hpp>

namespace game
{

class FollowCamera final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(FollowCamera)

    static constexpr float SmoothTime = 0.1f; ///< seconds to about reach the goal

    platform::Transform* FollowTarget = nullptr; ///< what the camera follows: the player
    glm::vec3 Offset{0.0f, 12.0f, -9.0f};        ///< camera position relative to the target, world axes

    /// Puts the camera on its goal at once, with no velocity left (after a teleport).
    void SetPositionInstant();

    void Reflect(platform::FieldVisitor& v) override;
    void LateUpdate() override;

private:
    glm::vec3 _currentVelocity{0.0f};
};

} // namespace game
