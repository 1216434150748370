/*
 * Combines a graphic's colour, tint and fade, and drives the fade through the scene's animation
 * system. CrossFadeAlpha starts a tween, AdvanceTweens steps it and reports whether it still runs,
 * and disabling ends it at its target.
 */
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace platform
{

void Graphic::Reflect(FieldVisitor& v)
{
    Field(v, "Color", Color);
    Field(v, "RaycastTarget", RaycastTarget);
}

void Graphic::OnDisable()
{
    // A hidden widget keeps no half-done fade: when it shows again it shows where it was headed.
    FinishTweens();
    if (auto* system = GetScene().FindSystem<UiAnimationSystem>())
        system->Remove(*this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    if (duration <= 0.0f || !IsActiveAndEnabled())
    {
        _fade.Running = false;
        _fadeAlpha = alpha;
        return;
    }
    // Starts from the present multiplier, so a fade that interrupts another does not jump.
    _fade.Begin(_fadeAlpha, alpha, duration, ignoreTimeScale, GetScene().GetClock().FrameCount);
    StartTweening();
}

glm::vec4 Graphic::DrawColor() const
{
    glm::vec4 c = Color * _tint;
    // Alphas multiply: colour 0.8, tint 0.5 and fade 0.5 draw at 0.2.
    c.a *= _fadeAlpha;
    return c;
}

bool Graphic::AdvanceTweens(const Clock& clock)
{
    if (_fade.Running)
        _fadeAlpha = _fade.Advance(clock);
    return _fade.Running;
}

void Graphic::StartTweening()
{
    GetScene().System<UiAnimationSystem>().Add(*this);
}

void Graphic::FinishTweens()
{
    if (_fade.Running)
    {
        _fade.Running = false;
        _fadeAlpha = _fade.To;
    }
}

} // namespace platform
