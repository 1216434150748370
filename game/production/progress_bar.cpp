/*
 * Turns a stored fill into a sideways texture shift: 0.6 becomes an offset of 0.3. Nothing clamps
 * the value, so callers must keep it within range.
 */
#include "game/production/progress_bar.h"

#include "platform/render/mesh_renderer.h"

namespace game
{

void ProgressBar::Reflect(platform::FieldVisitor& v)
{
    Field(v, "RendererInstance", RendererInstance, platform::Required); // the fill slides on its material

    State(v, "Value", _value);
}

void ProgressBar::SetValue(float value)
{
    _value = value;
    RefreshMaterial();
}

void ProgressBar::RefreshMaterial()
{
    RendererInstance->GetMaterial().SetMainTextureOffset({0.5f * _value, 0.0f});
}

} // namespace game
