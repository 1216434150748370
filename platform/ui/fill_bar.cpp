/*
 * Keeps a bar's fill within [0, 1] and moves it over time beside the alpha fade inherited from
 * Graphic. Values from content, code or an animation target pass through Sanitize, and the tween
 * writes `_fill` on each advance until it ends or SetFill stops it.
 */
#include "platform/ui/fill_bar.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{
float Sanitize(float fill)
{
    // NaN needs its own test because std::clamp would return it unchanged.
    return std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}
} // namespace

void FillBar::Reflect(FieldVisitor& v)
{
    Image::Reflect(v);
    Field(v, "Fill", _fill);
    Field(v, "BackgroundColor", BackgroundColor);
}

void FillBar::OnValidate()
{
    _fill = Sanitize(_fill);
}

void FillBar::SetFill(float fill)
{
    _fillTween.Running = false;
    _fill = Sanitize(fill);
}

void FillBar::AnimateFill(float target, float duration, bool ignoreTimeScale)
{
    target = Sanitize(target);
    if (duration <= 0.0f || !IsActiveAndEnabled())
    {
        SetFill(target);
        return;
    }
    _fillTween.Begin(_fill, target, duration, ignoreTimeScale, GetScene().GetClock().FrameCount);
    StartTweening();
}

bool FillBar::AdvanceTweens(const Clock& clock)
{
    // Stored first, not called inside the `||` below, where a running fade would short-circuit
    // past the fill.
    const bool fading = Image::AdvanceTweens(clock);
    if (_fillTween.Running)
        _fill = _fillTween.Advance(clock);
    return fading || _fillTween.Running;
}

void FillBar::FinishTweens()
{
    Image::FinishTweens();
    if (_fillTween.Running)
        SetFill(_fillTween.To);
}

} // namespace platform
