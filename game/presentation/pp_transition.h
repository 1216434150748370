#pragma once
// The teleporter's full-screen pass: after its camera has drawn, the picture goes through the
// transition material with "_Cutoff" set to `cutoff`, which the transition's clip animates (0 shows
// the picture, 1 covers it). It sits on the transition object's own camera, so the pass costs
// nothing while the transition is hidden.

#include "platform/core/game_object.h"
#include "platform/render/material.h"

#include <memory>

namespace platform
{
class Camera;
}

namespace game
{

class PPTransition final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(PPTransition)

    /// "_Cutoff", the one property the pass writes.
    static inline const int CutoffID = platform::Shader::CutoffId;

    platform::Camera* CameraInstance = nullptr;   ///< the camera it sits on (for readers of the scene)
    const platform::Material* Material = nullptr; ///< a ScreenTransition material [set]
    float cutoff = 0.0f;                          ///< how far the wipe has closed [0, 1]; animated

    /// The material the pass draws with: this component's own copy of `Material`, made on first
    /// use, so the shared asset is never written.
    platform::Material& PassMaterial();

    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void OnRenderImage(platform::RenderTexture& source, platform::RenderTexture& destination) override;

private:
    std::unique_ptr<platform::Material> _material;
    const platform::Material* _materialOf = nullptr;
};

} // namespace game
