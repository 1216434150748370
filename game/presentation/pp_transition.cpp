/*
 * Runs the camera's picture through a private material copy. OnRenderImage gets the copy from
 * PassMaterial, writes the current cutoff into it and then blits, so the order matters.
 */
#include "game/presentation/pp_transition.h"

#include "platform/render/camera.h"
#include "platform/render/graphics.h"

namespace game
{

void PPTransition::Reflect(platform::FieldVisitor& v)
{
    Field(v, "CameraInstance", CameraInstance);
    Field(v, "Material", Material, platform::Required);
    Field(v, "cutoff", cutoff);
}

platform::ContentProblem PPTransition::CheckContent() const
{
    if (Material && Material->GetShader() != platform::ShaderKind::ScreenTransition)
        return {"Material", "must use the ScreenTransition shader (another one would only copy the picture)"};
    if (!GetGameObject().GetComponent<platform::Camera>())
        return {"", "must sit on a camera's object: the pass runs after that camera has drawn"};
    return {};
}

platform::Material& PPTransition::PassMaterial()
{
    // The copy is remade when Material points to another asset; changing values inside the same
    // asset does not renew it.
    if (!_material || _materialOf != Material)
    {
        // With no Material set, a default ScreenTransition material takes its place, so the
        // reference returned is always valid.
        _material = Material ? std::make_unique<platform::Material>(*Material)
                             : std::make_unique<platform::Material>(platform::ShaderKind::ScreenTransition);
        _materialOf = Material;
    }
    return *_material;
}

void PPTransition::OnRenderImage(platform::RenderTexture& source, platform::RenderTexture& destination)
{
    platform::Material& material = PassMaterial();
    // Written on each pass because cutoff is animated between frames.
    material.SetFloat(CutoffID, cutoff);
    platform::Graphics::Blit(source, destination, &material);
}

} // namespace game
