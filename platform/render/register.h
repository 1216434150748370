#pragma once

#include "platform/assets/registry.h"

namespace platform
{

/// Adds MeshRenderer, Camera, BlobShadow and DirectionalLight, and the Material asset type
/// (to AssetRegistry::Global()).
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace platform
