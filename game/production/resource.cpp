#include "game/production/resource.h"

#include <algorithm>

#include "game/production/scale_animator.h"
#include "game/services/game_object_pool.h"
#include "platform/core/time.h"
#include "platform/math/conventions.h"
#include "platform/render/mesh_renderer.h"

namespace game
{

void Resource::Reflect(platform::FieldVisitor& v)
{
    Field(v, "ResourceType", ResourceType);
    Field(v, "Pool", Pool);
    Field(v, "MovementCurve", MovementCurve);
    Field(v, "HeightCurve", HeightCurve);
    Field(v, "HeightScale", HeightScale);
    Field(v, "ScaleCurve", ScaleCurve);
    Field(v, "ScaleMagnitude", ScaleMagnitude);
    Field(v, "RendererInstance", RendererInstance);
    Field(v, "ScaleAnimatorInstance", ScaleAnimatorInstance);
    Field(v, "RendererBoundsScale", RendererBoundsScale);

    State(v, "Moving", _moving);
    State(v, "MoveElapsed", _moveElapsed);
    State(v, "MoveDuration", _moveDuration);
}

void Resource::Awake()
{
    if (RendererInstance)
        RendererBoundsScale = RendererInstance->Bounds().Extents * 2.0f;
}

void Resource::StartMoveToTarget(platform::Transform* target, bool doParent, const glm::vec3& positionOffset,
                                 float duration, std::vector<Callback> onFinished)
{
    _moving = false;
    platform::Transform& t = GetTransform();
    if (doParent)
        t.SetParent(nullptr, true);
    _moveElapsed = 0.0f;
    _startPosition = t.Position();
    _startRotation = t.Rotation();
    _moveToTarget = target;
    _onFinished = std::move(onFinished);
    _positionOffset = positionOffset;
    _moveDuration = duration;
    _doParent = doParent;
    _moving = true;
}

void Resource::Recycle()
{
    Pool->DisableObject(&GetGameObject());
}

void Resource::Update()
{
    if (!_moving)
        return;
    _moveElapsed += platform::Time::DeltaTime();
    const float t = _moveElapsed / _moveDuration;

    // The target may move (the player's stack pivot): the end point is worked out every frame. The
    // offset goes through the target's whole chain of rotations and scales, as a child's local
    // position does, so the last flying frame and the parented rest are the same point.
    const glm::vec3 end = _moveToTarget->TransformPoint(_positionOffset);
    const float a = std::clamp(MovementCurve.Evaluate(t), 0.0f, 1.0f);
    const float h = HeightCurve.Evaluate(t) * HeightScale;
    glm::vec3 position = _startPosition + (end - _startPosition) * a;
    position.y += h;
    const glm::quat rotation =
        platform::NLerp(_startRotation, _moveToTarget->Rotation(), std::clamp(t, 0.0f, 1.0f));

    platform::Transform& self = GetTransform();
    self.SetPositionAndRotation(position, rotation);
    const float s = 1.0f + ScaleCurve.Evaluate(t) * ScaleMagnitude;
    self.SetLocalScale(glm::vec3(s));

    if (_moveElapsed > _moveDuration)
    {
        if (_doParent)
        {
            self.SetParent(_moveToTarget, true);
            self.SetLocalPosition(_positionOffset);
        }
        else
        {
            self.SetPosition(_moveToTarget->Position() + _positionOffset);
        }
        // A callback may recycle the item or start its next flight: run a copy of this flight's list.
        const std::vector<Callback> callbacks = std::move(_onFinished);
        _onFinished.clear();
        _moving = false;
        for (const Callback& callback : callbacks)
            if (callback)
                callback();
    }
}

} // namespace game
