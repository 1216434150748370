#pragma once
// An image filled from its left edge to a fraction of its width: upgrade levels, progress.
// The fill is set at once (`SetFill`) or moves linearly to a target over a time (`AnimateFill`).
// The unfilled part shows `BackgroundColor`.

#include "platform/ui/image.h"

namespace platform
{

class FillBar final : public Image
{
public:
    TIDEWOOD_COMPONENT(FillBar)

    glm::vec4 BackgroundColor{0.0f}; ///< behind the unfilled part, r, g, b, a [0, 1]; transparent by default

    void Reflect(FieldVisitor& v) override;
    void OnValidate() override;

    /// The filled fraction now [0, 1].
    float Fill() const { return _fill; }
    /// Sets the fill at once and stops any animation. Clamped to [0, 1]; a NaN counts as 0.
    void SetFill(float fill);
    /// Moves the fill linearly from where it is to `target` (clamped like SetFill) over `duration`
    /// seconds, of real time when `ignoreTimeScale`. A duration of 0, or a bar that is not active and
    /// enabled, takes the target at once. A new call restarts from the present fill.
    void AnimateFill(float target, float duration, bool ignoreTimeScale = false);
    bool FillAnimating() const { return _fillTween.Running; }
    /// Where the fill is headed (the fill itself when not animating).
    float FillTarget() const { return _fillTween.Running ? _fillTween.To : _fill; }

    bool AdvanceTweens(const Clock& clock) override;

protected:
    void FinishTweens() override;

private:
    float _fill = 0.0f;
    LinearTween _fillTween;
};

} // namespace platform
