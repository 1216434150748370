#pragma once

namespace platform
{

class ComponentRegistry;
class AssetRegistry;

/// Adds MeshRenderer, Camera, BlobShadow and DirectionalLight to `components`, and the Material
/// asset type to `assets`.
void RegisterRenderComponents(ComponentRegistry& components, AssetRegistry& assets);
/// The same, with the process-wide asset registry.
void RegisterRenderComponents(ComponentRegistry& components);

} // namespace platform
