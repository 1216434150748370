#include "platform/render/register.h"

#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/directional_light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace platform
{

void RegisterRenderComponents(ComponentRegistry& registry)
{
    registry.Add<MeshRenderer>();
    registry.Add<Camera>();
    registry.Add<BlobShadow>();
    registry.Add<DirectionalLight>();
    AssetRegistry::Global().Add<Material>();
}

} // namespace platform
