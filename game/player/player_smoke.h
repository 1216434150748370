#pragma once
// A run smoke puff: rises, shrinks along its curve and goes back to its pool.

#include "platform/core/game_object.h"
#include "platform/math/curve.h"

#include <glm/vec3.hpp>

namespace game
{

class GameObjectPool;

class PlayerSmoke final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(PlayerSmoke)

    GameObjectPool* Pool = nullptr;               ///< where the puff goes back; set by whoever took it
    platform::AnimationCurve ScaleAnimationCurve; ///< shrink over the normalised lifetime, 0..1

    void Reflect(platform::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

private:
    float _lifetime = 1.0f;
    float _lifetimeElapsed = 0.0f;
    glm::vec3 _startScale{1.0f};
};

/// Relays the animator's IK pass to the player; sits on the object that carries the animator.
class PlayerAnimatorIK final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(PlayerAnimatorIK)

    class Player* PlayerInstance = nullptr;

    void Reflect(platform::FieldVisitor& v) override;
    void OnAnimatorIK(int layer) override;
};

} // namespace game
