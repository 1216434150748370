#pragma once
// Full-screen passes, for OnRenderImage overrides:
//
//   void OnRenderImage(platform::RenderTexture& source, platform::RenderTexture& destination) override
//   {
//       _material->SetFloat(platform::Shader::CutoffId, Cutoff);
//       platform::Graphics::Blit(source, destination, _material.get());
//   }
//
// Valid only while the renderer runs a camera's passes (inside OnRenderImage); elsewhere it logs an
// error and does nothing. A pass that does not write its destination gets the source copied there.

namespace platform
{

class Material;
class RenderTexture;

class Graphics
{
public:
    /// Draws `source` into `destination` through `material`'s full-screen shader
    /// (ShaderKind::ScreenTransition); a null material, or one of another kind, copies.
    static void Blit(RenderTexture& source, RenderTexture& destination, const Material* material = nullptr);
};

} // namespace platform
