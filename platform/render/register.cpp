/*
 * Registers the render component types and the material asset type with the registries passed in,
 * and the main camera's tag with the process-wide tag registry.
 */
#include "platform/render/register.h"

#include "platform/assets/registry.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/directional_light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace platform
{

void RegisterRenderComponents(ComponentRegistry& components, AssetRegistry& assets)
{
    components.Add<MeshRenderer>();
    components.Add<Camera>();
    components.Add<BlobShadow>();
    components.Add<DirectionalLight>();
    assets.Add<Material>();
    // The tag goes to the global registry whichever registries the caller passes.
    TagRegistry::Global().Add(Camera::MainCameraTag);
}

void RegisterRenderComponents(ComponentRegistry& components)
{
    RegisterRenderComponents(components, AssetRegistry::Global());
}

} // namespace platform
