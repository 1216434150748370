#pragma once
// Registers every game component and data-asset type; call once before loading content.

namespace platform
{
class ComponentRegistry;
class AssetRegistry;
} // namespace platform

namespace game
{

/// Connects the listeners of the gameplay events (presentation, the save record) for the process;
/// the registration calls it, and so does every test scene. Later calls do nothing.
void ConnectGameplayListeners();
void RegisterGameComponents(platform::ComponentRegistry& components, platform::AssetRegistry& assets);
/// The same, into the process-wide registries.
void RegisterGameComponents();

} // namespace game
