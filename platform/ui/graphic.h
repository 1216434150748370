#pragma once
// The base of everything a canvas draws (Image, FillBar, Text): a colour, whether it catches the
// pointer, an alpha cross-fade and the tint a Button puts on it.
//
// Drawn colour = Color x Tint, its alpha also x FadeAlpha. The fade multiplier is separate from
// Color so that fading a widget out and in again gives back its authored colour. A graphic draws
// and catches the pointer only while it is active and enabled under a canvas; its rectangle is its
// object's UiRect (or its parent's rectangle, see ui_rect.h).

#include "platform/core/component.h"
#include "platform/ui/ui_animation_system.h"

#include <glm/vec4.hpp>
#include <string_view>

namespace platform
{

class Graphic : public Component, public UiTweened
{
public:
    /// For reference fields of type Graphic* in files; Graphic itself is never added to an object.
    static constexpr std::string_view TypeName = "Graphic";

    glm::vec4 Color{1.0f};     ///< linear r, g, b, a [0, 1]
    bool RaycastTarget = true; ///< catches the pointer (blocks what is below, counts as over UI)

    void Reflect(FieldVisitor& v) override;
    void OnDisable() override;

    /// Moves FadeAlpha to `alpha` over `duration` seconds, of real time when `ignoreTimeScale`.
    /// A duration of 0, or a graphic that is not active and enabled, takes the value at once.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    /// The cross-fade multiplier of the drawn alpha; starts at 1.
    float FadeAlpha() const { return _fadeAlpha; }
    bool Fading() const { return _fade.Running; }

    /// Set by a Button to show its state; white when no button drives this graphic.
    void SetTint(const glm::vec4& tint) { _tint = tint; }
    const glm::vec4& Tint() const { return _tint; }

    /// What the drawing uses: Color x Tint, alpha x FadeAlpha.
    glm::vec4 DrawColor() const;

    bool AdvanceTweens(const Clock& clock) override;

protected:
    /// Makes the scene's animation system advance this graphic's tweens from the next frame on.
    void StartTweening();
    /// Ends every tween at its target (the graphic is being disabled). Extend in types with more.
    virtual void FinishTweens();

private:
    LinearTween _fade;
    float _fadeAlpha = 1.0f;
    glm::vec4 _tint{1.0f};
};

} // namespace platform
