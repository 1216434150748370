#pragma once
// A bar drawn in the world (over a building site, an upgrade zone, the teleporter, the trash can).
// The fill shows by sliding the bar's texture sideways: half the texture's width is empty to full.

#include "platform/core/game_object.h"

namespace platform
{
class MeshRenderer;
}

namespace game
{

class ProgressBar final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(ProgressBar)

    platform::MeshRenderer* RendererInstance = nullptr; ///< the bar's mesh

    float Value() const { return _value; }
    /// Stores the fill, 0 (empty) to 1 (full), and shows it.
    void SetValue(float value);
    /// Writes the fill into the bar's own material: texture offset (0.5 x value, 0).
    void RefreshMaterial();

    void Reflect(platform::FieldVisitor& v) override;

private:
    float _value = 0.0f;
};

} // namespace game
