#include "game/production/resource.h"

#include "game/core/game_object_pool.h"
#include "game/production/scale_animator.h"
#include "platform/core/time.h"
#include "platform/math/conventions.h"
#include "platform/render/mesh_renderer.h"

#include <algorithm>

namespace game
{

Resource::FinishList::FinishList(std::initializer_list<Callback> callbacks)
{
    for (const Callback& callback : callbacks)
    {
        if (_count < InlineCount)
            _first[_count++] = callback;
        else
            _more.push_back(callback);
    }
}

Resource::FinishList::FinishList(FinishList&& other) noexcept
    : _first(std::move(other._first)), _count(other._count), _more(std::move(other._more))
{
    other.Clear();
}

Resource::FinishList& Resource::FinishList::operator=(FinishList&& other) noexcept
{
    if (this != &other)
    {
        for (std::size_t i = 0; i < InlineCount; ++i)
            _first[i] = std::move(other._first[i]);
        _count = other._count;
        _more = std::move(other._more);
        other.Clear();
    }
    return *this;
}

void Resource::FinishList::Run() const
{
    for (std::size_t i = 0; i < _count; ++i)
        if (_first[i])
            _first[i]();
    for (const Callback& callback : _more)
        if (callback)
            callback();
}

void Resource::FinishList::Clear()
{
    for (std::size_t i = 0; i < _count; ++i)
        _first[i] = nullptr;
    _count = 0;
    _more.clear();
}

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
                                 float duration, FinishList onFinished)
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
    // The curves may have been tuned since the last flight.
    _movementSegment = _heightSegment = _scaleSegment = {};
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
    glm::vec3 end;
    glm::quat targetRotation;
    _moveToTarget->WorldPointAndRotation(_positionOffset, end, targetRotation);
    const float a = std::clamp(MovementCurve.Evaluate(t, _movementSegment), 0.0f, 1.0f);
    const float h = HeightCurve.Evaluate(t, _heightSegment) * HeightScale;
    glm::vec3 position = _startPosition + (end - _startPosition) * a;
    position.y += h;
    const glm::quat rotation = platform::NLerp(_startRotation, targetRotation, std::clamp(t, 0.0f, 1.0f));

    platform::Transform& self = GetTransform();
    self.SetPositionAndRotation(position, rotation);
    const float s = 1.0f + ScaleCurve.Evaluate(t, _scaleSegment) * ScaleMagnitude;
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
        // A callback may recycle the item or start its next flight: run this flight's list from
        // outside the item, where the next flight's list cannot overwrite it.
        const FinishList callbacks = std::move(_onFinished);
        _moving = false;
        callbacks.Run();
    }
}

} // namespace game
