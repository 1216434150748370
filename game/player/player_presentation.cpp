/*
 * Drives how the carrying and running player looks. The animator's IK callback on PlayerAnimatorIK
 * calls into Player, which pulls hands and gaze towards the stack while _hasStack is set and eases
 * them off once it is cleared. CreateRunSmoke takes puffs from PlayerSmokePool and scatters them
 * around the player; each puff then rises and shrinks by itself until its lifetime is over and it
 * returns to the pool.
 */
#include "game/core/game_object_pool.h"
#include "game/player/player.h"
#include "game/player/player_smoke.h"
#include "platform/animation/animator.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/math/conventions.h"

#include <algorithm>

namespace game
{

void Player::ProcessAnimatorIK()
{
    const float dt = platform::Time::DeltaTime();
    AnimatorInstance->SetIKPosition(platform::IKGoal::LeftHand, LeftHandIKTarget->Position());
    AnimatorInstance->SetIKPosition(platform::IKGoal::RightHand, RightHandIKTarget->Position());
    float armTarget = 0.0f;
    if (_hasStack)
    {
        // Unclamped: a tall stack pulls the gaze harder than a full weight.
        _targetLookAtWeight = static_cast<float>(CollectedResources.Count()) / 5.0f;
        // Five items aim for a weight of 1, ten for 2. The velocity is kept between frames and
        // shared with the other branch, so a stack lost in mid-blend turns the gaze back without a
        // jolt.
        _currentLookAtWeight =
            platform::SmoothDamp(_currentLookAtWeight, _targetLookAtWeight, _lookAtWeightVelocity, 0.5f, dt);
        AnimatorInstance->SetLookAtPosition(StackLookatIKTarget->Position());
        AnimatorInstance->SetLookAtWeight(_currentLookAtWeight, _currentLookAtWeight, 0.0f);
        armTarget = 1.0f;
    }
    else
    {
        _targetLookAtWeight = 0.0f;
        _currentLookAtWeight =
            platform::SmoothDamp(_currentLookAtWeight, 0.0f, _lookAtWeightVelocity, 0.1f, dt);
        // Only the overall weight fades; the body and head shares stay as the stack left them, so the
        // gaze eases off instead of jumping from the body to the head.
        const platform::LookAtState& lookAt = AnimatorInstance->LookAt();
        AnimatorInstance->SetLookAtWeight(_currentLookAtWeight, lookAt.BodyWeight, lookAt.HeadWeight,
                                          lookAt.EyesWeight, lookAt.ClampWeight);
    }
    _currentArmWeight = platform::SmoothDamp(_currentArmWeight, armTarget, _armWeightVelocity, 0.1f, dt);
    AnimatorInstance->SetIKPositionWeight(platform::IKGoal::LeftHand, _currentArmWeight);
    AnimatorInstance->SetIKPositionWeight(platform::IKGoal::RightHand, _currentArmWeight);
}

void Player::CreateRunSmoke(std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        platform::GameObject* puff = PlayerSmokePool->EnableOrCreateObject();
        glm::vec3 p = GetTransform().Position();
        p.x += platform::Random::Range(-0.15f, 0.15f);
        p.z += platform::Random::Range(-0.15f, 0.15f);
        // Nothing in PlayerSmoke sets an absolute position, so a reused puff has to be placed here
        // each time.
        puff->GetTransform().SetPosition(p);
        puff->GetComponent<PlayerSmoke>()->Pool = PlayerSmokePool;
    }
}

void PlayerSmoke::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Pool", Pool);
    Field(v, "ScaleAnimationCurve", ScaleAnimationCurve);

    State(v, "Lifetime", _lifetime);
    State(v, "LifetimeElapsed", _lifetimeElapsed);
}

void PlayerSmoke::OnEnable()
{
    // A new draw and a clock set back to zero keep a reused puff from starting out expired. The
    // lifetime is at least 0.75, so the division in Update never meets zero.
    const float s = platform::Random::Range(0.25f, 1.0f);
    _startScale = glm::vec3(s);
    GetTransform().SetLocalScale(_startScale);
    _lifetimeElapsed = 0.0f;
    _lifetime = platform::Random::Range(0.75f, 1.5f);
}

void PlayerSmoke::Update()
{
    const float dt = platform::Time::DeltaTime();
    _lifetimeElapsed += dt;
    platform::Transform& t = GetTransform();
    t.SetPosition(t.Position() + glm::vec3(0.0f, dt, 0.0f));
    // The curve gives the share of size lost: a start scale of 0.8 at a curve value of 0.25 leaves
    // 0.6. The clamp stops an overshooting curve from growing the puff or turning its scale
    // negative.
    const float k = std::clamp(ScaleAnimationCurve.Evaluate(_lifetimeElapsed / _lifetime), 0.0f, 1.0f);
    t.SetLocalScale(_startScale * (1.0f - k));
    if (!(_lifetimeElapsed > _lifetime))
        return;
    if (Pool)
        Pool->DisableObject(&GetGameObject());
    else
        GetGameObject().SetActive(false); // a puff placed in content by hand has no pool to go back to
}

void PlayerAnimatorIK::Reflect(platform::FieldVisitor& v)
{
    Field(v, "PlayerInstance", PlayerInstance);
}

void PlayerAnimatorIK::OnAnimatorIK(int)
{
    PlayerInstance->ProcessAnimatorIK();
}

} // namespace game
