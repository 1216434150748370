#pragma once
// A short scale punch on demand, shaped by a curve (banknotes punch when money is added).

#include "platform/core/game_object.h"
#include "platform/math/curve.h"

#include <glm/vec3.hpp>

namespace game
{

class ScaleAnimator final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(ScaleAnimator)

    float ScaleSize = 1.2f;              ///< scale at the peak, relative to the initial scale
    platform::AnimationCurve ScaleCurve; ///< shape over normalised time, clamped to [0, 1]
    float Duration = 0.25f;              ///< seconds [> 0]

    /// Starts the punch, or restarts it from the beginning.
    void PlayScaleAnimation();
    bool Scaling() const { return _scaling; }

    void Reflect(platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    glm::vec3 _initialScale{1.0f};
    bool _initialScaleTaken = false;
    bool _scaling = false;
    float _elapsed = 0.0f;
};

} // namespace game
