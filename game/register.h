#pragma once
// Registers every game component and data-asset type; call once before loading content.

namespace platform
{
class ComponentRegistry;
class AssetRegistry;
} // namespace platform

namespace game
{

void RegisterGameComponents(platform::ComponentRegistry& components, platform::AssetRegistry& assets);
/// The same, into the process-wide registries.
void RegisterGameComponents();

} // namespace game
