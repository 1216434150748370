#include "game/production/scale_animator.h"

#include "platform/core/time.h"

#include <algorithm>

namespace game
{

void ScaleAnimator::Reflect(platform::FieldVisitor& v)
{
    Field(v, "ScaleSize", ScaleSize);
    Field(v, "ScaleCurve", ScaleCurve);
    Field(v, "Duration", Duration, platform::Above(0)); // the curve is read at elapsed / Duration

    State(v, "Scaling", _scaling);
    State(v, "Elapsed", _elapsed);
}

void ScaleAnimator::Start()
{
    _initialScale = GetTransform().LocalScale();
    _initialScaleTaken = true;
}

void ScaleAnimator::PlayScaleAnimation()
{
    _elapsed = 0.0f;
    _scaling = true;
}

void ScaleAnimator::Update()
{
    if (!_scaling)
        return;
    _elapsed += platform::Time::DeltaTime();
    const float c = std::clamp(ScaleCurve.Evaluate(_elapsed / Duration), 0.0f, 1.0f);
    GetTransform().SetLocalScale(_initialScale + (_initialScale * ScaleSize - _initialScale) * c);
    if (_elapsed > Duration)
    {
        GetTransform().SetLocalScale(_initialScale);
        _scaling = false;
    }
}

void ScaleAnimator::OnDisable()
{
    // A punch cut short leaves no trace; before Start there is nothing to restore.
    if (_initialScaleTaken)
        GetTransform().SetLocalScale(_initialScale);
}

} // namespace game
