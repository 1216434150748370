#pragma once
// Registers the animation area's types; call once before loading content.

namespace platform
{

class ComponentRegistry;
class AssetRegistry;

/// ClipAnimation, Animator, CharacterRig, ParticleSystem.
void RegisterAnimationComponents(ComponentRegistry& components);
/// The Clip asset type ("type": "Clip" in `assets/clips/*.clip.json`).
void RegisterAnimationAssets(AssetRegistry& assets);

} // namespace platform
